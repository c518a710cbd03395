#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/SoundMap.h"
#include "scene/EmbeddedAssetStore.h"

namespace pinfall::test {

// The game's own map of event sounds, as the program reads it from the embedded assets.
inline const SoundMap& ShippedSounds() {
    static const SoundMap sounds = [] {
        SoundMap map;
        std::string error;
        EXPECT_TRUE(SoundMap::Read(EmbeddedAssetStore(), map, error)) << error;
        return map;
    }();
    return sounds;
}

}  // namespace pinfall::test
