#include "platform/tone.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QMediaDevices>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumo::platform {

std::vector<std::int16_t> tonesamples(int hertz, int milliseconds, int samplerate) {
  if (hertz <= 0 || milliseconds <= 0 || samplerate <= 0) return {};
  const auto n = static_cast<std::size_t>(static_cast<long long>(samplerate) * milliseconds / 1000);
  // Loud enough to hear, well below clipping; 5 ms of fade is short against the 130 ms tone yet
  // long enough to take the click out of its edges.
  const double amplitude = 0.4 * 32767.0;
  const std::size_t fade = std::min<std::size_t>(static_cast<std::size_t>(samplerate) * 5 / 1000, n / 2);
  std::vector<std::int16_t> out(n);
  const double step = 2.0 * std::numbers::pi * hertz / samplerate;
  for (std::size_t i = 0; i < n; ++i) {
    double gain = 1.0;
    if (fade > 0) {
      if (i < fade)
        gain = static_cast<double>(i) / fade;
      else if (n - 1 - i < fade)
        gain = static_cast<double>(n - 1 - i) / fade;
    }
    out[i] =
        static_cast<std::int16_t>(std::lround(amplitude * gain * std::sin(step * static_cast<double>(i))));
  }
  return out;
}

namespace {

// Plays through the default audio output. The sink reads the samples from a buffer of its own, so
// play returns at once; a new tone stops the one before.
class audioplayer final : public toneplayer {
public:
  void play(int hertz, int milliseconds) override {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return;
    QAudioFormat format = device.preferredFormat();
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (format.sampleRate() <= 0) format.setSampleRate(44100);
    if (!device.isFormatSupported(format)) return;
    stop();
    const std::vector<std::int16_t> samples = tonesamples(hertz, milliseconds, format.sampleRate());
    if (samples.empty()) return;
    data_ = QByteArray(reinterpret_cast<const char*>(samples.data()),
                       static_cast<qsizetype>(samples.size() * sizeof(std::int16_t)));
    buffer_ = std::make_unique<QBuffer>(&data_);
    buffer_->open(QIODevice::ReadOnly);
    sink_ = std::make_unique<QAudioSink>(device, format);
    sink_->start(buffer_.get());  // a device that fails only sets the sink's error, which is ignored
  }
  ~audioplayer() override { stop(); }

private:
  void stop() {
    if (sink_) sink_->stop();
    sink_.reset();
    buffer_.reset();
  }
  QByteArray data_;
  std::unique_ptr<QBuffer> buffer_;
  std::unique_ptr<QAudioSink> sink_;
};

std::unique_ptr<toneplayer>& current() {
  static std::unique_ptr<toneplayer> player;
  return player;
}

}  // namespace

std::unique_ptr<toneplayer> settoneplayer(std::unique_ptr<toneplayer> player) {
  std::unique_ptr<toneplayer> previous = std::move(current());
  current() = std::move(player);
  return previous;
}

void beep(int hertz, int milliseconds) {
  if (!current()) {
    // No output device (a machine without sound, a build machine): nothing to play through.
    if (QMediaDevices::audioOutputs().isEmpty()) return;
    current() = std::make_unique<audioplayer>();
    // The sink must go while the application object still exists.
    static const bool registered = [] {
      qAddPostRoutine([] {
        if (dynamic_cast<audioplayer*>(current().get())) current().reset();
      });
      return true;
    }();
    (void)registered;
  }
  current()->play(hertz, milliseconds);
}

}  // namespace lumo::platform
