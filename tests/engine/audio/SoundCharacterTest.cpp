#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/audio/FrequencyContent.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundObserver.h"
#include "support/ShippedSounds.h"

namespace pinfall::test {
namespace {

constexpr int kRate = 48000;

const SoundBank& Bank() {
    static const SoundBank bank = SoundBank::Synthesised(kRate);
    return bank;
}

// The RMS of the loudest 50 ms of a clip: how loud it strikes the ear.
double LoudestRms(const std::vector<float>& clip) {
    constexpr std::size_t kWindow = kRate / 20;
    double window = 0.0;
    double loudest = 0.0;
    for (std::size_t i = 0; i < clip.size(); ++i) {
        window += static_cast<double>(clip[i]) * clip[i];
        if (i >= kWindow) {
            window -= static_cast<double>(clip[i - kWindow]) * clip[i - kWindow];
        }
        loudest = std::max(loudest, window);
    }
    return std::sqrt(loudest / kWindow);
}

// Every variant of the ching keeps its energy below the piercing range: at most a twentieth
// of it above 5 kHz.
TEST(SoundCharacterTest, TheChingIsSoftInEveryVariant) {
    const int variants = Bank().Variants(SoundEffect::CashChing);
    ASSERT_GE(variants, 3);
    for (int v = 0; v < variants; ++v) {
        const FrequencyContent content(Bank().Clip(SoundEffect::CashChing, v), kRate);
        EXPECT_LT(content.ShareAbove(5000.0), 0.05) << "variant " << v;
    }
}

// What a phone's small speaker plays: most of the door's and the rack's energy lies between
// 300 and 800 Hz, and their centre of weight with it.
TEST(SoundCharacterTest, DoorAndRackSoundWhereAPhoneSpeakerPlays) {
    for (SoundEffect effect : {SoundEffect::DoorSwing, SoundEffect::RackClunk}) {
        const FrequencyContent content(Bank().Clip(effect), kRate);
        EXPECT_GT(content.ShareBetween(300.0, 800.0), 0.6) << SoundEffectName(effect);
        EXPECT_GT(content.CentroidHz(), 300.0) << SoundEffectName(effect);
        EXPECT_LT(content.CentroidHz(), 800.0) << SoundEffectName(effect);
    }
}

// Even the softest clatter the observer plays strikes louder than the player's pick-up at
// the shipped map's volume.
TEST(SoundCharacterTest, ThePinsClatterLouderThanAPickUp) {
    const double pickUp = LoudestRms(Bank().Clip(SoundEffect::PickUp)) *
                          ShippedSounds().For(GameEventKind::PlayerTookItem)->volume;
    const double softestClatter =
        LoudestRms(Bank().Clip(SoundEffect::PinClatter)) * SoundObserver::kSoftestClatterVolume;
    EXPECT_GT(softestClatter, pickUp);
}

// Played over and over, the ching comes in more than one variant, told apart here by its
// first samples; the pick is the mixer's own, so the same mixer made again picks the same.
TEST(SoundCharacterTest, RepeatedChingsVaryAndTheMixersPickIsItsOwn) {
    auto picks = [] {
        Mixer mixer(Bank());
        std::vector<int> chosen;
        std::vector<float> out(2 * 64);
        for (int play = 0; play < 12; ++play) {
            mixer.StopAll();
            mixer.Start(SoundEffect::CashChing, 1.0f, -1.0f);  // hard left: the clip itself
            mixer.Mix(out.data(), 64);
            int match = -1;
            for (int v = 0; v < Bank().Variants(SoundEffect::CashChing); ++v) {
                const auto& clip = Bank().Clip(SoundEffect::CashChing, v);
                bool same = true;
                for (int i = 0; i < 64 && same; ++i) {
                    same = std::fabs(out[2 * i] - clip[i]) < 1e-6f;
                }
                match = same ? v : match;
            }
            chosen.push_back(match);
        }
        return chosen;
    };
    const std::vector<int> first = picks();
    EXPECT_EQ(std::count(first.begin(), first.end(), -1), 0) << "every play is a variant";
    EXPECT_GE(std::set<int>(first.begin(), first.end()).size(), 2u);
    EXPECT_EQ(picks(), first);
}

}  // namespace
}  // namespace pinfall::test
