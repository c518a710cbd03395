#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Probe.h"
#include "engine/core/Scheduler.h"
#include "support/TestWorld.h"

namespace pinfall::test {
namespace {

class SchedulerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        object = &world.scene.CreateObject("door");
        probe = &AddProbe(*object, "door");
        world.Start();
        world.Step();
    }
    // Frames until the probe's log shows `entry`, or -1 within `limit` frames.
    int FramesUntil(const std::string& entry, int limit = 600) {
        log.Take();
        const StepOutcome seen = world.StepUntil(
            [&] {
                const std::vector<std::string> taken = log.Take();
                return std::find(taken.begin(), taken.end(), entry) != taken.end();
            },
            limit);
        return seen ? seen.frames : -1;
    }

    ProbeLog log;
    TestWorld world;
    Object* object = nullptr;
    Probe* probe = nullptr;
};

TEST_F(SchedulerTest, DelayedCallRunsOnceAfterItsDelay) {
    probe->Invoke("Ping", 0.5f);
    EXPECT_TRUE(probe->IsInvoking("Ping"));
    EXPECT_EQ(FramesUntil("door:Ping"), 30);
    EXPECT_FALSE(probe->IsInvoking("Ping"));
    world.Step(60);
    EXPECT_EQ(probe->pings, 1);
}

TEST_F(SchedulerTest, CancelAndRescheduleByNamePushesTheCallBack) {
    // The door: open, schedule the close in 1.5 s; opened again after 1 s, the old close is
    // cancelled and a new one scheduled, so the door closes 2.5 s after the first opening.
    probe->Invoke("Close", 1.5f);
    world.RunSeconds(1.0);
    probe->CancelInvoke("Close");
    probe->Invoke("Close", 1.5f);
    EXPECT_EQ(FramesUntil("door:Close"), 90);
    EXPECT_FALSE(probe->IsInvoking("Close"));
}

TEST_F(SchedulerTest, CancelByNameLeavesOtherNamesAlone) {
    probe->Invoke("Close", 0.2f);
    probe->Invoke("Ping", 0.2f);
    probe->CancelInvoke("Close");
    world.RunSeconds(0.5);
    EXPECT_EQ(probe->pings, 1);
    EXPECT_FALSE(probe->IsInvoking("Close"));
}

TEST_F(SchedulerTest, RepeatingCallRunsAtItsIntervalUntilCancelled) {
    probe->InvokeRepeating("Ping", 0.0f, 0.25f);
    world.RunSeconds(1.0);
    // At 0 (first frame after scheduling), 0.25, 0.5, 0.75 and 1.0.
    EXPECT_EQ(probe->pings, 5);
    probe->CancelInvoke("Ping");
    world.RunSeconds(1.0);
    EXPECT_EQ(probe->pings, 5);
}

TEST_F(SchedulerTest, RepeatingCallShorterThanAFrameRunsAsOftenAsItsIntervalPassed) {
    // A tick of 0.01 s at 60 frames a second: 500 ticks take 5 s, not 500 frames.
    probe->InvokeRepeating("Ping", 0.01f, 0.01f);
    world.Step();
    EXPECT_EQ(probe->pings, 1);  // 1/60 s passed: the tick at 0.01 only
    world.RunSeconds(5.0 - kHeadlessFrameSeconds);
    EXPECT_NEAR(probe->pings, 500, 1);
    // A call that cancels its own repetition stops within the frame.
    probe->CancelInvoke("Ping");
    world.Step();
    EXPECT_NEAR(probe->pings, 500, 1);
}

TEST_F(SchedulerTest, CallsDueInOneFrameRunInTimeOrderAcrossComponents) {
    Probe& fast = AddProbe(*object, "fast");
    // Fast ticks at 0.005, 0.010, 0.015; the slow call at 0.012 runs between them.
    fast.InvokeRepeating("Ping", 0.005f, 0.005f);
    probe->Invoke("Close", 0.012f);
    log.Take();
    world.Step();
    std::vector<std::string> calls;
    for (const std::string& entry : log.Take()) {
        if (entry == "fast:Ping" || entry == "door:Close") {
            calls.push_back(entry);
        }
    }
    EXPECT_EQ(calls,
              (std::vector<std::string>{"fast:Ping", "fast:Ping", "door:Close", "fast:Ping"}));
}

TEST_F(SchedulerTest, ManyCallsWithSomeCancelledRunInTheirTurnsAndTheRestNever) {
    // Eight components, 240 calls at seeded delays; every "Close" of the odd ones is
    // cancelled, from the middle of the queue as well as its front. What runs must be the
    // rest, each once, in order of due time (reused nodes must not keep old calls).
    std::vector<Probe*> probes;
    for (int i = 0; i < 8; ++i) {
        probes.push_back(&AddProbe(*object, "p" + std::to_string(i)));
    }
    std::mt19937 random(11u);
    std::uniform_real_distribution<float> delay(0.01f, 2.0f);
    struct Expected {
        float delay;
        int order;
        std::string entry;
    };
    std::vector<Expected> expected;
    for (int i = 0; i < 240; ++i) {
        const int who = i % 8;
        const bool close = (i / 8) % 2 == 1;
        const float d = delay(random);
        probes[static_cast<std::size_t>(who)]->Invoke(close ? "Close" : "Ping", d);
        if (!(close && who % 2 == 1)) {
            expected.push_back({d, i, "p" + std::to_string(who) + (close ? ":Close" : ":Ping")});
        }
    }
    for (int who = 1; who < 8; who += 2) {
        probes[static_cast<std::size_t>(who)]->CancelInvoke("Close");
        EXPECT_FALSE(probes[static_cast<std::size_t>(who)]->IsInvoking("Close"));
        EXPECT_TRUE(probes[static_cast<std::size_t>(who)]->IsInvoking("Ping"));
    }
    std::sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) {
        return a.delay < b.delay || (a.delay == b.delay && a.order < b.order);
    });
    log.Take();
    world.RunSeconds(2.5);
    std::vector<std::string> ran;
    for (const std::string& entry : log.Take()) {
        const bool call = entry.ends_with(":Ping") || entry.ends_with(":Close");
        if (entry.starts_with("p") && call) {
            ran.push_back(entry);
        }
    }
    std::vector<std::string> want;
    for (const Expected& e : expected) {
        want.push_back(e.entry);
    }
    EXPECT_EQ(ran, want);
    EXPECT_EQ(world.scene.GetScheduler().PendingCount(), 0u);
}

TEST_F(SchedulerTest, DelayedCallsKeepRunningWhileTheObjectIsInactive) {
    probe->Invoke("Ping", 0.1f);
    object->SetActive(false);
    world.RunSeconds(0.2);
    EXPECT_EQ(probe->pings, 1);
}

TEST_F(SchedulerTest, DelayedCallsEndWithTheirComponent) {
    probe->Invoke("Ping", 0.1f);
    world.scene.Destroy(*object);
    world.Step();
    EXPECT_EQ(world.scene.GetScheduler().PendingCount(), 0u);
    world.RunSeconds(0.2);  // would touch freed memory under the sanitizer if it fired
}

TEST_F(SchedulerTest, UnknownOperationNameIsAnError) {
    EXPECT_THROW(probe->Invoke("Pnig", 1.0f), std::invalid_argument);
    EXPECT_THROW(probe->CallOperation("Nothing"), std::invalid_argument);
    EXPECT_THROW(probe->InvokeRepeating("Ping", 0.0f, 0.0f), std::invalid_argument);
}

TEST_F(SchedulerTest, ZeroDelayScheduledFromACallWaitsForTheNextFrame) {
    // A call that reschedules itself with no delay must not loop within one frame.
    probe->Invoke("Ping", 0.0f);
    world.Step();
    EXPECT_EQ(probe->pings, 1);
}

}  // namespace
}  // namespace pinfall::test
