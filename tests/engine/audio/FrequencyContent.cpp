/*
 * Transforms a clip once, on construction, into a table of power per frequency bin, which the
 * queries then only read. Both divide by the table's total, so scaling a clip's loudness leaves
 * their answers unchanged.
 */
#include "engine/audio/FrequencyContent.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <utility>

namespace pinfall::test {

FrequencyContent::FrequencyContent(const std::vector<float>& samples, int sampleRate) {
    // Five samples give n = 8; an empty clip gives n = 1, whose single zero bin makes both queries
    // return 0.
    std::size_t n = 1;
    while (n < samples.size()) {
        n *= 2;
    }
    std::vector<std::complex<double>> x(n);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        x[i] = samples[i];
    }
    // Iterative radix-2 transform: bit-reversed order, then butterflies.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        // Adds one to j from its top bit downwards: with n = 8, j becomes 4, 2, 6 as i runs 1, 2,
        // 3.
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        // Each pair comes up twice, so swapping only when i < j keeps it from being swapped back.
        if (i < j) {
            std::swap(x[i], x[j]);
        }
    }
    for (std::size_t length = 2; length <= n; length *= 2) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(length);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t start = 0; start < n; start += length) {
            std::complex<double> w(1.0, 0.0);
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> even = x[start + k];
                const std::complex<double> odd = x[start + k + length / 2] * w;
                x[start + k] = even + odd;
                x[start + k + length / 2] = even - odd;
                w *= step;
            }
        }
    }
    // For real samples the bins above n / 2 mirror those below, so they are dropped.
    power_.resize(n / 2 + 1);
    for (std::size_t k = 0; k < power_.size(); ++k) {
        power_[k] = std::norm(x[k]);
    }
    binHz_ = static_cast<double>(sampleRate) / static_cast<double>(n);
}

double FrequencyContent::ShareBetween(double lowHz, double highHz) const {
    double inside = 0.0;
    double total = 0.0;
    for (std::size_t k = 0; k < power_.size(); ++k) {
        const double hz = static_cast<double>(k) * binHz_;
        total += power_[k];
        // The upper edge is excluded, so bands that meet at a frequency don't both count its bin.
        if (hz >= lowHz && hz < highHz) {
            inside += power_[k];
        }
    }
    return total > 0.0 ? inside / total : 0.0;
}

double FrequencyContent::CentroidHz() const {
    double weighted = 0.0;
    double total = 0.0;
    for (std::size_t k = 0; k < power_.size(); ++k) {
        weighted += power_[k] * static_cast<double>(k) * binHz_;
        total += power_[k];
    }
    return total > 0.0 ? weighted / total : 0.0;
}

}  // namespace pinfall::test
