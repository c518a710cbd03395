// An exception out of a hook passes on unchanged, and the run learns where it began: the
// object, the component and the hook, as the fault report prints them.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/HookPlace.h"
#include "platform/core/ComponentType.h"
#include "support/TestWorld.h"

namespace pinfall::test {
namespace {

// A shelf whose frame hook finds a slot missing.
class BrokenShelf : public Component {
    PINFALL_COMPONENT(BrokenShelf)
  protected:
    void OnFrame() override { throw std::out_of_range("no slot 7"); }
};

const ComponentType& BrokenShelf::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<BrokenShelf>("BrokenShelf").Build();
    return type;
}

TEST(HookPlace, AnExceptionFromAHookKeepsItsTypeAndTellsWhereItBegan) {
    TestWorld world;
    Object& shelf = world.scene.CreateObject("Shelf");
    shelf.AddComponent<BrokenShelf>();
    world.Start();
    try {
        world.Step();
        FAIL() << "the frame hook's exception did not come through";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "no slot 7");
        const HookPlace::Place* place = HookPlace::Of(std::current_exception());
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->objectName, "Shelf");
        EXPECT_EQ(place->componentName, "BrokenShelf");
        EXPECT_EQ(place->hook, "frame hook");
    }
    EXPECT_EQ(HookPlace::Of(std::make_exception_ptr(std::runtime_error("elsewhere"))), nullptr);
}

}  // namespace
}  // namespace pinfall::test
