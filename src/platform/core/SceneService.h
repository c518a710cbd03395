#pragma once

namespace pinfall {

class Scene;
struct Time;

// An engine service that lives with a scene (physics, navigation, animation) and takes part
// in the frame at its fixed stages. The frame's order itself lives in FrameLoop.
class SceneService {
  public:
    virtual ~SceneService() = default;
    // Once, after the scene's objects have been loaded, before their creation hooks run.
    virtual void OnSceneStarted() {}
    // Physics stage: before the first-frame hooks.
    virtual void StepPhysics(const Time&) {}
    // After the frame hooks, delayed calls and routines.
    virtual void StepNavigation(const Time&) {}
    // After navigation, before the late-frame hooks.
    virtual void StepAnimation(const Time&) {}
    // Where the scene starts and copies objects (frames that allocate anyway): the room that
    // play until the next copy may need is taken now, not in a frame that copies nothing.
    virtual void KeepRoomAhead() {}
};

}  // namespace pinfall
