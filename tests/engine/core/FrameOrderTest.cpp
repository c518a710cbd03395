#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/ComponentType.h"
#include "platform/core/SceneService.h"
#include "support/TestWorld.h"

namespace pinfall::test {
namespace {

using StageLog = std::vector<std::string>;

// Takes part in every stage of a frame that a component can, writing each into the log.
class StageWitness : public Component {
    PINFALL_COMPONENT(StageWitness)
  public:
    StageLog* log = nullptr;

    void DelayedCall() { Write("delayed call"); }
    Routine StepOnceNextFrame() {
        co_await NextFrame{};
        Write("routine");
    }

  protected:
    void OnFirstFrame() override { Write("first-frame hook"); }
    void OnFrame() override { Write("frame hook"); }
    void OnLateFrame() override { Write("late-frame hook"); }
    void OnDestroy() override { Write("destruction"); }

  private:
    void Write(const char* stage) {
        if (log != nullptr) {
            log->push_back(stage);
        }
    }
};

const ComponentType& StageWitness::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<StageWitness>("StageWitness")
                                          .Operation("DelayedCall", &StageWitness::DelayedCall)
                                          .Build();
    return type;
}

// The engine's side of the frame: the service stages and the pointer's input.
class StageService : public SceneService, public PointerSource {
  public:
    explicit StageService(StageLog& log) : log_(log) {}
    void Poll(double, Pointer&) override { log_.push_back("input"); }
    void StepPhysics(const Time&) override { log_.push_back("physics"); }
    void StepNavigation(const Time&) override { log_.push_back("navigation"); }
    void StepAnimation(const Time&) override { log_.push_back("animation"); }

  private:
    StageLog& log_;
};

// One frame in which every stage has work, so that any two stages run out of their order
// (routines before the due delayed calls, animation before navigation, destruction before
// the late-frame hooks...) write a different log.
TEST(FrameOrder, OneFrameRunsEveryStageInItsPlace) {
    StageLog log;
    TestWorld world;
    StageService& engine = world.AddService<StageService>(log);
    world.loop.SetPointerSource(&engine);
    Object& object = world.scene.CreateObject("witness");
    StageWitness& witness = object.AddComponent<StageWitness>();
    witness.log = &log;
    world.Start();
    witness.Invoke(&StageWitness::DelayedCall, 0.0f);
    witness.StartRoutine(witness.StepOnceNextFrame());
    world.scene.Destroy(object);  // at the end of the frame; its hooks still run in it
    ASSERT_TRUE(log.empty()) << "nothing runs before the frame";

    world.Step();
    EXPECT_EQ(log,
              (StageLog{"input", "physics", "first-frame hook", "frame hook", "delayed call",
                        "routine", "navigation", "animation", "late-frame hook", "destruction"}));
}

}  // namespace
}  // namespace pinfall::test
