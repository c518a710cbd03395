#pragma once

#include <vector>

namespace pinfall {

// The alley's background music: four bars of a gentle chord progression (C major seven, A
// minor seven, F major seven, G six) on a soft pad, with a bass on the first and third beats,
// a quiet electric-piano arpeggio and a light beat. Synthesised once at start-up into one
// mono buffer that loops without a seam: every note that rings past the end of the fourth
// bar carries on from the start of the first.
class MusicLoop {
  public:
    static constexpr double kBeatsPerMinute = 80.0;
    static constexpr int kBars = 4;
    static constexpr int kBeatsPerBar = 4;
    // How long one pass of the loop lasts.
    static constexpr double kSeconds = kBars * kBeatsPerBar * 60.0 / kBeatsPerMinute;

    // The loop at `sampleRate`, its loudest sample at 1 (the bank scales it down).
    static std::vector<float> Synthesised(int sampleRate);
};

}  // namespace pinfall
