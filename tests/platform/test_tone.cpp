#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/tone.h"

using namespace lumo::platform;

// The counter's first tone: 440 Hz for 130 ms at 44100 Hz is 44100 * 0.13 = 5733 samples.
TEST(tone, samplesareafadedsineofthegivenfrequency) {
  const std::vector<std::int16_t> s = tonesamples(440, 130, 44100);
  ASSERT_EQ(s.size(), 5733u);
  const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
  EXPECT_GT(*hi, 8000);  // audible, not a near-silent buffer
  EXPECT_GE(*lo, std::numeric_limits<std::int16_t>::min());
  // No click: the ends lie near silence.
  EXPECT_LE(std::abs(s.front()), 100);
  EXPECT_LE(std::abs(s.back()), 100);

  // The frequency from the zero crossings: k crossings, first at sample a and last at sample b, span
  // (k - 1) / 2 periods.
  int crossings = 0, first = -1, last = -1, sign = 0;
  for (int i = 0; i < static_cast<int>(s.size()); ++i) {
    const int now = (s[i] > 0) - (s[i] < 0);
    if (now == 0) continue;
    if (sign != 0 && now != sign) {
      ++crossings;
      if (first < 0) first = i;
      last = i;
    }
    sign = now;
  }
  ASSERT_GT(crossings, 10);
  const double hertz = (crossings - 1) / 2.0 / ((last - first) / 44100.0);
  EXPECT_NEAR(hertz, 440.0, 440.0 * 0.02);
}

TEST(tone, nothingformeaninglessrequests) {
  EXPECT_TRUE(tonesamples(0, 130, 44100).empty());
  EXPECT_TRUE(tonesamples(440, 0, 44100).empty());
  EXPECT_TRUE(tonesamples(440, 130, 0).empty());
  // A tone too short for a whole fade still starts and ends at silence.
  const std::vector<std::int16_t> s = tonesamples(880, 2, 8000);
  ASSERT_EQ(s.size(), 16u);
  EXPECT_EQ(s.front(), 0);
}

namespace test_tone {
struct recorder : toneplayer {
  std::vector<std::pair<int, int>>* log;
  explicit recorder(std::vector<std::pair<int, int>>* l) : log(l) {}
  void play(int hertz, int milliseconds) override { log->emplace_back(hertz, milliseconds); }
};

TEST(tone, beepgoestotheplayerinforce) {
  std::vector<std::pair<int, int>> log;
  auto previous = settoneplayer(std::make_unique<recorder>(&log));
  beep(493, 130);
  settoneplayer(std::move(previous));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], std::make_pair(493, 130));
}

}  // namespace test_tone
