// Costs of finding components by type in a scene of 100, 1,000 and 10,000 objects, and of
// keeping that answer up to date when objects are switched off and on.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/ComponentType.h"
#include "support/TestWorld.h"

namespace pinfall {
namespace {

// Something a crate can be stacked as; found through the interface, as the game finds its
// pick-up sources.
class IStackable {
  public:
    virtual ~IStackable() = default;
    virtual int Height() const = 0;
};

// The component every object carries, standing in for visuals and colliders.
class Scenery : public Component {
    PINFALL_COMPONENT(Scenery)
};
const ComponentType& Scenery::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<Scenery>("Scenery").Build();
    return type;
}

// On every tenth object: the many answers of a FindAll.
class Crate : public Component, public IStackable {
    PINFALL_COMPONENT(Crate)
  public:
    int Height() const override { return 1; }
};
const ComponentType& Crate::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<Crate>("Crate").Build();
    return type;
}

// One in the scene, made last, as the screen UI is found by the player.
class Board : public Component {
    PINFALL_COMPONENT(Board)
};
const ComponentType& Board::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<Board>("Board").Build();
    return type;
}

// A type that no object has: the search that finds nothing.
class Nowhere : public Component {
    PINFALL_COMPONENT(Nowhere)
};
const ComponentType& Nowhere::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<Nowhere>("Nowhere").Build();
    return type;
}

// A started scene of `count` objects in groups of ten under a parent each; one object of
// every group has a crate, and the last object has the board.
struct CrateYard {
    explicit CrateYard(int count) {
        Object* group = nullptr;
        for (int i = 0; i < count; ++i) {
            if (i % 10 == 0) {
                group = &world.scene.CreateObject("group");
                groups.push_back(group);
            }
            Object& o = world.scene.CreateObject("thing", &group->GetTransform());
            o.AddComponent<Scenery>();
            if (i % 10 == 5) {
                o.AddComponent<Crate>();
            }
            if (i == count - 1) {
                o.AddComponent<Board>();
            }
        }
        world.Start();
        world.Step();
    }
    test::TestWorld world;
    std::vector<Object*> groups;
};

void FindFirstSingle(benchmark::State& state) {
    CrateYard yard(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(yard.world.scene.FindFirst<Board>());
    }
}
BENCHMARK(FindFirstSingle)->Arg(100)->Arg(1000)->Arg(10000);

void FindFirstMissing(benchmark::State& state) {
    CrateYard yard(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(yard.world.scene.FindFirst<Nowhere>());
    }
}
BENCHMARK(FindFirstMissing)->Arg(100)->Arg(1000)->Arg(10000);

// Every crate, through the interface: a tenth of the objects are in the answer.
void FindAllByInterface(benchmark::State& state) {
    CrateYard yard(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<IStackable*> found = yard.world.scene.FindAll<IStackable>();
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(FindAllByInterface)->Arg(100)->Arg(1000)->Arg(10000);

// The same into a vector the caller keeps, as a component searching every frame would.
void FindAllIntoCallersVector(benchmark::State& state) {
    CrateYard yard(static_cast<int>(state.range(0)));
    std::vector<IStackable*> found;
    for (auto _ : state) {
        yard.world.scene.FindAll(found);
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(FindAllIntoCallersVector)->Arg(100)->Arg(1000)->Arg(10000);

// Switching a group of ten (one crate) off and on again, after the crates were searched for
// once, so that the search's answer has to follow.
void ToggleGroup(benchmark::State& state) {
    CrateYard yard(static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(yard.world.scene.FindAll<IStackable>());
    Object& group = *yard.groups[yard.groups.size() / 2];
    for (auto _ : state) {
        group.SetActive(false);
        group.SetActive(true);
    }
}
BENCHMARK(ToggleGroup)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace pinfall

BENCHMARK_MAIN();
