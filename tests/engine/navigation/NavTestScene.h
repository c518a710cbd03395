#pragma once

#include <string>

#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavObstacle.h"
#include "platform/navigation/NavSurface.h"
#include "platform/navigation/NavigationWorld.h"
#include "support/TestWorld.h"

namespace pinfall::test {

// A test world with navigation and small builders for floors, obstacles and agents.
class NavTestScene : public TestWorld {
  public:
    NavTestScene() : nav(AddService<NavigationWorld>(scene)) {}

    // A floor slab whose top face is at `top.y`, centred on `top` in x and z.
    Object& Floor(Vec3 top, float sizeX, float sizeZ, std::string name = "floor") {
        Object& object = scene.CreateObject(std::move(name));
        object.GetTransform().SetPosition({top.x, top.y - 0.1f, top.z});
        NavSurface& surface = object.AddComponent<NavSurface>();
        surface.SetSize({sizeX, 0.2f, sizeZ});
        return object;
    }
    // A box standing on the floor (y = 0), centred on (x, z).
    Object& Box(float x, float z, float sizeX, float sizeZ, std::string name = "box") {
        Object& object = scene.CreateObject(std::move(name));
        object.GetTransform().SetPosition({x, 1.0f, z});
        NavObstacle& obstacle = object.AddComponent<NavObstacle>();
        obstacle.SetSize({sizeX, 2.0f, sizeZ});
        return object;
    }
    NavAgent& Agent(Vec3 position, std::string name = "figure") {
        Object& object = scene.CreateObject(std::move(name));
        object.GetTransform().SetPosition(position);
        return object.AddComponent<NavAgent>();
    }
    // Steps until the mesh has taken in every change (at most `frames` frames).
    StepOutcome SettleMesh(int frames = 120) {
        return StepUntil([&] { return nav.IsUpToDate(); }, frames);
    }
    // Steps until the agent is within `distance` of its destination, at most `seconds`.
    StepOutcome WalkUntilArrived(NavAgent& agent, float distance, double seconds) {
        return StepUntil(
            [&] {
                return Distance(agent.GetTransform().Position(), agent.Destination()) < distance;
            },
            static_cast<int>(seconds * 60.0));
    }

    NavigationWorld& nav;
};

}  // namespace pinfall::test
