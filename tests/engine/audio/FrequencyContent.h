#pragma once

#include <vector>

namespace pinfall::test {

// How a clip's energy spreads over frequency: the power of its Fourier transform, so that a
// test can ask how bright a sound is or how much of it a small speaker plays.
class FrequencyContent {
  public:
    // The power content of `samples` at `sampleRate`, zero-padded to a power of two.
    FrequencyContent(const std::vector<float>& samples, int sampleRate);

    // The share (0 to 1) of the energy between `lowHz` and `highHz`.
    double ShareBetween(double lowHz, double highHz) const;
    // The share of the energy above `hz`.
    double ShareAbove(double hz) const { return ShareBetween(hz, 1e9); }
    // The energy-weighted mean frequency, in hertz.
    double CentroidHz() const;

  private:
    std::vector<double> power_;  // bins 0 to N/2
    double binHz_ = 0.0;
};

}  // namespace pinfall::test
