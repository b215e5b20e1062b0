// Short tones, as a tally counter sounds them. A tone is a sine made here and handed to the audio
// output without blocking the UI thread; with no output device nothing plays and nothing is shown.
// Tests put a recording player in place of the real one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace lumo::platform {

// The samples of a tone: 16-bit mono PCM at samplerate, a sine of hertz lasting milliseconds, faded
// in and out over a few milliseconds so that it starts and stops without a click.
std::vector<std::int16_t> tonesamples(int hertz, int milliseconds, int samplerate);

class toneplayer {
public:
  virtual ~toneplayer() = default;
  // A tone asked for while the previous one still plays replaces it.
  virtual void play(int hertz, int milliseconds) = 0;
};

// The player in force; the previous one is returned so that a test can put it back. Null puts the
// real player back.
std::unique_ptr<toneplayer> settoneplayer(std::unique_ptr<toneplayer> player);

// UI thread only.
void beep(int hertz, int milliseconds);

}  // namespace lumo::platform
