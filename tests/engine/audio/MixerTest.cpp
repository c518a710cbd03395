#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/audio/MusicLoop.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/SpscQueue.h"

namespace pinfall::test {
namespace {

constexpr int kRate = 48000;

// A full-scale square wave, as loud as a clip can be.
std::vector<float> Square(int samples, int period) {
    std::vector<float> clip(samples);
    for (int i = 0; i < samples; ++i) {
        // Each half period keeps one sign: with period 96, samples 0 to 47 are 1 and 48 to 95 are
        // -1. A period below 2 would divide by zero.
        clip[i] = (i / (period / 2)) % 2 == 0 ? 1.0f : -1.0f;
    }
    return clip;
}

TEST(MixerTest, SixteenFullScaleVoicesAtFullVolumeStayUnderTheCeilingAndKeepTheirSign) {
    SoundBank bank(kRate);
    // The periods differ so that the voices agree and disagree in turn: in frames 0 to 29 both
    // waves are at 1 and all voices add, in frames 30 to 47 the second is at -1 and the odd voices
    // pull against the even ones.
    bank.SetClip(SoundEffect::PinClatter, Square(4800, 96));
    bank.SetClip(SoundEffect::StrikeCheer, Square(4800, 60));
    Mixer mixer(bank);
    // Pans across the field, so that some samples sum high and some cancel.
    for (int v = 0; v < Mixer::kVoices; ++v) {
        // The check below repeats this formula and the choice of clip by even or odd v, so the two
        // places must change together.
        const float pan = -1.0f + 2.0f * static_cast<float>(v) / (Mixer::kVoices - 1);
        ASSERT_TRUE(mixer.Start(v % 2 == 0 ? SoundEffect::PinClatter : SoundEffect::StrikeCheer,
                                1.0f, pan));
    }
    std::vector<float> out(2 * 1024);
    // 1024 frames are fewer than the 4800 samples of either clip, so no voice may end in this
    // block.
    mixer.Mix(out.data(), 1024);
    EXPECT_EQ(mixer.ActiveVoices(), Mixer::kVoices);

    const auto& a = bank.Clip(SoundEffect::PinClatter);
    const auto& b = bank.Clip(SoundEffect::StrikeCheer);
    int limited = 0;
    for (int i = 0; i < 1024; ++i) {
        double expected[2] = {0.0, 0.0};
        for (int v = 0; v < Mixer::kVoices; ++v) {
            const float pan = -1.0f + 2.0f * static_cast<float>(v) / (Mixer::kVoices - 1);
            const auto gains = Mixer::Gains(1.0f, pan);
            const float s = v % 2 == 0 ? a[i] : b[i];
            expected[0] += s * gains[0];
            expected[1] += s * gains[1];
        }
        for (int c = 0; c < 2; ++c) {
            const float got = out[2 * i + c];
            ASSERT_LE(std::fabs(got), Mixer::kCeiling) << "sample " << i;
            if (limited == 0 && std::fabs(expected[c]) <= Mixer::kCeiling) {
                EXPECT_NEAR(got, expected[c], 1e-4) << "untouched until the first loud sample";
            }
            // A sum this near zero could take its sign from rounding, so only clearer ones are
            // compared. Limiting may shrink a sample but must not flip it.
            if (std::fabs(expected[c]) > 1e-3) {
                EXPECT_EQ(got > 0.0f, expected[c] > 0.0) << "sample " << i;
            }
            limited += std::fabs(expected[c]) > Mixer::kCeiling ? 1 : 0;
        }
    }
    EXPECT_GT(limited, 0) << "the test must drive the sum past the ceiling";
    EXPECT_LT(mixer.LimiterGain(), 1.0f);
}

TEST(MixerTest, AfterALoudMomentTheLimiterLetsGoAndAQuietSoundPassesUntouched) {
    SoundBank bank(kRate);
    bank.SetClip(SoundEffect::PinClatter, std::vector<float>(480, 1.0f));
    bank.SetClip(SoundEffect::PickUp, std::vector<float>(3 * kRate, 0.25f));
    Mixer mixer(bank);
    // Four centred voices sum to 4 * 0.7071, about 2.83, on each side. Their clips are as long as
    // one block, so they are over before the quiet sound starts.
    for (int v = 0; v < 4; ++v) {
        mixer.Start(SoundEffect::PinClatter, 1.0f, 0.0f);
    }
    std::vector<float> out(2 * 480);
    mixer.Mix(out.data(), 480);
    EXPECT_NEAR(out[0], Mixer::kCeiling, 1e-5f) << "four full voices are held at the ceiling";
    mixer.Start(SoundEffect::PickUp, 1.0f, 0.0f);
    mixer.Mix(out.data(), 480);
    const float centre = 0.25f * std::sqrt(0.5f);
    EXPECT_LT(out[0], centre) << "just after, the gain is still down";
    // A few release times later it is back at full.
    for (int block = 0; block < 240; ++block) {
        // 240 blocks of 480 are 2.4 seconds; with the block before them they still fit in the 3
        // second clip, so the quiet voice is sounding when the output is read.
        mixer.Mix(out.data(), 480);
    }
    // Compared exactly: the release has to arrive at 1, not just creep towards it.
    EXPECT_EQ(mixer.LimiterGain(), 1.0f);
    EXPECT_NEAR(out[0], centre, 1e-6f);
}

TEST(MixerTest, MasterGainScalesAndVoicesEndWithTheirClips) {
    SoundBank bank(kRate);
    bank.SetClip(SoundEffect::PickUp, std::vector<float>(300, 0.5f));
    Mixer mixer(bank);
    mixer.SetMasterGain(0.5f);
    mixer.Start(SoundEffect::PickUp, 1.0f, -1.0f);  // hard left
    std::vector<float> out(2 * 256);
    mixer.Mix(out.data(), 256);
    EXPECT_NEAR(out[0], 0.25f, 1e-6f);
    EXPECT_NEAR(out[1], 0.0f, 1e-6f);
    EXPECT_EQ(mixer.ActiveVoices(), 1);
    // The first block used 256 of the 300 samples, so 44 are left for frames 0 to 43 of this one.
    mixer.Mix(out.data(), 256);
    EXPECT_NEAR(out[2 * 43], 0.25f, 1e-6f);  // the last of the 300 samples
    EXPECT_EQ(out[2 * 44], 0.0f);
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(MixerTest, AFullHouseGivesTheVoiceNearestItsEndToTheNewSoundAndStopAllEndsAll) {
    SoundBank bank(kRate);
    bank.SetClip(SoundEffect::StrikeCheer, std::vector<float>(10000, 0.01f));
    bank.SetClip(SoundEffect::CashChing, std::vector<float>(1000, 0.01f));
    Mixer mixer(bank);
    std::vector<float> out(2 * 500);
    // Fifteen long sounds and one short one, half played.
    for (int v = 0; v < Mixer::kVoices - 1; ++v) {
        mixer.Start(SoundEffect::StrikeCheer, 1.0f, 0.0f);
    }
    mixer.Start(SoundEffect::CashChing, 1.0f, 0.0f);
    mixer.Mix(out.data(), 500);
    ASSERT_EQ(mixer.ActiveVoices(), Mixer::kVoices);
    // The newcomer takes the half-done short sound's voice: after 500 more frames that
    // sound would have ended, but the newcomer (a long one) still plays.
    mixer.Start(SoundEffect::StrikeCheer, 1.0f, 0.0f);
    // Had a long sound lost its voice instead, the short one would run out in this block and only
    // 15 voices would be left.
    mixer.Mix(out.data(), 500);
    EXPECT_EQ(mixer.ActiveVoices(), Mixer::kVoices);
    mixer.StopAll();
    // The buffer still holds the last block's sound, so the zeros below show that Mix writes
    // silence over it even with no voice playing.
    mixer.Mix(out.data(), 500);
    EXPECT_EQ(mixer.ActiveVoices(), 0);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
}

TEST(MixerTest, PanIsEqualPower) {
    for (float pan : {-1.0f, -0.5f, 0.0f, 0.3f, 1.0f}) {
        // 0.8 squared is the 0.64 that both sides must add up to at every pan; in the centre each
        // side gets about 0.57.
        const auto g = Mixer::Gains(0.8f, pan);
        EXPECT_NEAR(g[0] * g[0] + g[1] * g[1], 0.64f, 1e-5f) << pan;
    }
    EXPECT_NEAR(Mixer::Gains(1.0f, -1.0f)[1], 0.0f, 1e-6f);
    EXPECT_NEAR(Mixer::Gains(1.0f, 1.0f)[0], 0.0f, 1e-6f);
    EXPECT_NEAR(Mixer::Gains(2.0f, 5.0f)[1], 1.0f, 1e-6f);  // both clamped
}

TEST(MixerTest, EverySynthesisedEffectIsShortPeaksAtTheBanksPeakAndEndsInSilence) {
    const SoundBank bank = SoundBank::Synthesised(kRate);
    for (int i = 0; i < kSoundEffectCount; ++i) {
        const auto effect = static_cast<SoundEffect>(i);
        for (int variant = 0; variant < bank.Variants(effect); ++variant) {
            const auto& clip = bank.Clip(effect, variant);
            ASSERT_FALSE(clip.empty()) << SoundEffectName(effect);
            EXPECT_LE(bank.Seconds(effect), 1.5) << SoundEffectName(effect);
            float peak = 0.0f;
            for (float s : clip) {
                ASSERT_TRUE(std::isfinite(s));
                peak = std::max(peak, std::fabs(s));
            }
            EXPECT_NEAR(peak, SoundBank::kPeak, 1e-4f) << SoundEffectName(effect);
            EXPECT_LT(std::fabs(clip.back()), 0.01f)
                << SoundEffectName(effect) << " ends in a click";
        }
    }
    EXPECT_NEAR(bank.Seconds(SoundEffect::PinClatter), SoundBank::kClatterSeconds, 1e-3);
}

// The loudest the game can be: every effect, each twice across the field, over the music,
// all at full volume. The peak stays below -1 dBFS; muted, or at volume 0, it is silence.
TEST(MixerTest, EverythingAtOnceOverTheMusicPeaksBelowMinusOneDbfsAndMuteOrVolumeZeroIsSilent) {
    const SoundBank bank = SoundBank::Synthesised(kRate);
    auto render = [&](auto setUp) {
        Mixer mixer(bank);
        mixer.SetMusicGain(1.0f);
        setUp(mixer);
        for (int v = 0; v < Mixer::kVoices; ++v) {
            const auto effect = static_cast<SoundEffect>(v % kSoundEffectCount);
            mixer.Start(effect, 1.0f, v % 2 == 0 ? -0.4f : 0.4f);
        }
        std::vector<float> out(2 * 2 * kRate);  // two seconds: the longest effect and more
        for (std::size_t at = 0; at < out.size(); at += 2 * 480) {
            mixer.Mix(out.data() + at, 480);
        }
        float peak = 0.0f;
        for (float s : out) {
            peak = std::max(peak, std::fabs(s));
        }
        return peak;
    };
    const float loudest = render([](Mixer&) {});
    EXPECT_LT(20.0f * std::log10(loudest), -1.0f);
    EXPECT_GT(loudest, 0.5f) << "the test must be loud to mean anything";
    EXPECT_EQ(render([](Mixer& m) { m.SetMuted(true); }), 0.0f);
    EXPECT_EQ(render([](Mixer& m) { m.SetMasterGain(0.0f); }), 0.0f);
}

// The music alone loops from its last sample straight to its first, at its gain, centred,
// and quiet enough that the limiter leaves it alone.
TEST(MixerTest, TheMusicLoopsSeamlesslyAtItsGainAndPassesTheLimiterUntouched) {
    SoundBank bank(kRate);
    std::vector<float> loop(1000);
    for (std::size_t i = 0; i < loop.size(); ++i) {
        loop[i] = 0.5f * std::sin(2.0f * 3.14159265f * 3.0f * static_cast<float>(i) / 1000.0f);
    }
    bank.SetMusic(loop);
    Mixer mixer(bank);
    mixer.SetMusicGain(0.5f);
    std::vector<float> out(2 * 700);
    std::vector<float> heard;
    for (int block = 0; block < 4; ++block) {
        mixer.Mix(out.data(), 700);
        heard.insert(heard.end(), out.begin(), out.end());
    }
    const float centre = 0.5f * std::sqrt(0.5f);
    for (std::size_t i = 0; i < heard.size() / 2; ++i) {
        ASSERT_NEAR(heard[2 * i], centre * loop[i % loop.size()], 1e-6f) << "sample " << i;
        ASSERT_EQ(heard[2 * i], heard[2 * i + 1]);
    }
    EXPECT_EQ(mixer.LimiterGain(), 1.0f);
}

// The shipped music: one pass lasts the loop's four bars, it peaks at the bank's music peak,
// well under the effects, and its end runs on into its start with no jump: the notes that
// ring past the last bar carry on at the start of the first.
TEST(MixerTest, TheSynthesisedMusicIsQuietAndItsEndRunsOnIntoItsStart) {
    const SoundBank bank = SoundBank::Synthesised(kRate);
    const auto& music = bank.Music();
    ASSERT_EQ(music.size(), static_cast<std::size_t>(std::llround(MusicLoop::kSeconds * kRate)));
    float peak = 0.0f;
    float largestStep = 0.0f;
    double energy = 0.0;
    for (std::size_t i = 0; i < music.size(); ++i) {
        ASSERT_TRUE(std::isfinite(music[i]));
        peak = std::max(peak, std::fabs(music[i]));
        energy += static_cast<double>(music[i]) * music[i];
        if (i > 0) {
            largestStep = std::max(largestStep, std::fabs(music[i] - music[i - 1]));
        }
    }
    EXPECT_NEAR(peak, SoundBank::kMusicPeak, 1e-4f);
    EXPECT_LE(SoundBank::kMusicPeak, SoundBank::kPeak / 3.0f) << "under the effects";
    const double rms = std::sqrt(energy / static_cast<double>(music.size()));
    EXPECT_LT(20.0 * std::log10(rms), -25.0) << "background, not foreground";
    EXPECT_GT(20.0 * std::log10(rms), -45.0) << "but to be heard";
    // The seam is no larger a step than the music takes anywhere, and far smaller than a
    // held chord cut off would make.
    EXPECT_LT(std::fabs(music.front() - music.back()), 0.2f * largestStep);
}

TEST(MixerTest, EffectNamesRoundTrip) {
    for (int i = 0; i < kSoundEffectCount; ++i) {
        const auto effect = static_cast<SoundEffect>(i);
        EXPECT_EQ(FindSoundEffect(SoundEffectName(effect)), effect);
    }
    EXPECT_FALSE(FindSoundEffect("kazoo").has_value());
}

TEST(SpscQueueTest, OneProducerAndOneConsumerSeeEveryItemOnceInOrder) {
    SpscQueue<int, 64> queue;
    constexpr int kItems = 200000;
    std::thread producer([&] {
        for (int i = 0; i < kItems; ++i) {
            // Push refuses while the queue is full, so the same item is offered until it fits;
            // moving on would lose it. With 200000 items and 64 slots, the slots are reused
            // thousands of times.
            while (!queue.Push(i)) {
                std::this_thread::yield();
            }
        }
    });
    int expected = 0;
    while (expected < kItems) {
        int item = -1;
        if (queue.Pop(item)) {
            ASSERT_EQ(item, expected);
            ++expected;
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
    int leftover = 0;
    EXPECT_FALSE(queue.Pop(leftover));
}

TEST(SpscQueueTest, AFullQueueRefusesAndKeepsWhatItHolds) {
    // A queue of size 4 takes three items. The refused Push leaves 1 at the front, and a single
    // Pop makes room for the 4.
    SpscQueue<int, 4> queue;
    EXPECT_TRUE(queue.Push(1));
    EXPECT_TRUE(queue.Push(2));
    EXPECT_TRUE(queue.Push(3));
    EXPECT_FALSE(queue.Push(4));
    int item = 0;
    ASSERT_TRUE(queue.Pop(item));
    EXPECT_EQ(item, 1);
    EXPECT_TRUE(queue.Push(4));
}

}  // namespace
}  // namespace pinfall::test
