#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace pinfall {

class Object;
class Transform;

// Hears that the world pose of a transform it watches may have changed: the transform or one
// of its parents moved, turned, scaled or changed parents. It is told once, when a pose that
// was known is first forgotten; so a watcher reads the pose when it starts watching and after
// each call (reading arms it again). Told on the game's thread, from inside the setter.
class PoseWatcher {
  public:
    virtual void WorldPoseMayHaveChanged(Transform& transform) = 0;

  protected:
    ~PoseWatcher() = default;
};

// Where an object is: local position, rotation and scale under its parent, and the tree of
// parents and children. World values are computed through every ancestor when first asked
// for and kept until this transform or an ancestor changes (so they are read on the game's
// thread only).
class Transform {
  public:
    explicit Transform(Object& owner) : object_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Object& GetObject() const { return object_; }
    Lifeline* GetLifeline() const;

    Vec3 LocalPosition() const { return localPosition_; }
    Quat LocalRotation() const { return localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    // The setters refuse NaN and infinite values (see NonFinite): the transform keeps its
    // last good value. A local position is held within ±bounds::kPosition on each axis, the
    // range a level and a dump give positions in.
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat r);
    void SetLocalScale(Vec3 s);

    Vec3 Position() const;
    Quat Rotation() const;
    // The product of the local scales up the tree (exact for uniform or unrotated scales).
    Vec3 LossyScale() const;
    void SetPosition(Vec3 world);
    void SetRotation(Quat world);

    // Euler angles of the world rotation in degrees, each in [0, 360).
    Vec3 EulerAngles() const { return Rotation().Euler(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::FromEuler(degrees)); }

    // The object's own axes in world space.
    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }

    // Turns the object so that its forward axis points at `target`, its up toward `worldUp`.
    void LookAt(Vec3 target, Vec3 worldUp = Vec3::Up());

    // Local space of this transform to world space and back.
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Mat4 LocalToWorld() const;

    Transform* Parent() const { return parent_; }
    // Moves this object under `parent` (null: to the scene's top level). With `keepWorld`
    // the world pose stays and the local values change; otherwise the local values stay.
    void SetParent(Transform* parent, bool keepWorld = true);
    Transform& Root();
    std::size_t ChildCount() const { return children_.size(); }
    Transform& Child(std::size_t index) const { return *children_.at(index); }
    const std::vector<Transform*>& Children() const { return children_; }
    // Makes room for `count` children, so that parenting that many later does not touch the
    // heap: the hand point of a figure copied in play takes its first item in a later frame.
    void ReserveChildren(std::size_t count) { children_.reserve(count); }
    std::size_t SiblingIndex() const;
    void SetAsFirstSibling();
    void SetAsLastSibling();
    // True when `ancestor` is this transform or one above it.
    bool IsChildOf(const Transform& ancestor) const;

    // The one watcher of this transform's world pose (the physics world's record of one of
    // its object's fixed colliders, or of its body), or none. Watchers that share a
    // transform chain themselves behind it.
    PoseWatcher* GetPoseWatcher() const { return watcher_; }
    void SetPoseWatcher(PoseWatcher* watcher) { watcher_ = watcher; }

  private:
    friend class Scene;
    void DetachFromParent();
    // Computes the world pose kept below, the parent's first.
    void UpdateWorld() const;
    // Drops the kept world pose of this transform and everything under it.
    void ForgetWorld();

    Object& object_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::One();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    // The world pose as last computed, valid while `worldKnown_`. A transform's pose is known
    // only while its parent's is, so forgetting stops at a transform already forgotten.
    mutable Vec3 worldPosition_;
    mutable Quat worldRotation_;
    mutable Vec3 worldScale_ = Vec3::One();
    mutable bool worldKnown_ = false;
    PoseWatcher* watcher_ = nullptr;
};

}  // namespace pinfall
