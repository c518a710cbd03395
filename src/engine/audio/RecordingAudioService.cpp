/*
 * Sorts each request into heard or dropped using the mute, pause and volume state at the moment of
 * the call; a later change of master volume does not alter what is already written down.
 */
#include "engine/audio/RecordingAudioService.h"

#include <algorithm>

namespace pinfall {

RecordingAudioService::RecordingAudioService(float masterVolume) {
    SetMasterVolume(masterVolume);
    played_.reserve(kHistoryLimit);  // so that hearing a sound never touches the heap
}

void RecordingAudioService::Play(SoundEffect effect, float volume, float pan) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (!IsAudible() || volume <= 0.0f) {
        ++dropped_;
        return;
    }
    ++counts_[static_cast<int>(effect)];
    if (played_.size() < kHistoryLimit) {
        played_.push_back({effect, volume * master_, std::clamp(pan, -1.0f, 1.0f)});
    }
}

void RecordingAudioService::SetMasterVolume(float volume) {
    master_ = std::clamp(volume, 0.0f, 1.0f);
}

// Settings such as master volume and mute stay as they are, and the vector keeps its reserved
// capacity.
void RecordingAudioService::Clear() {
    played_.clear();
    counts_.fill(0);
    dropped_ = 0;
}

}  // namespace pinfall
