/*
 * Keeps an object's place in the scene hierarchy and turns its local position, rotation and scale
 * into world ones. World values are worked out when first read and kept until a setter or a change
 * of parent drops them for the transform and its descendants. World setters convert to local
 * values through the parent and then go through the local setters, which refuse non-finite input.
 * A transform without a parent is listed in its scene's roots instead of a parent's children, so
 * reparenting has to keep those lists in step with the parent pointer.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/NonFinite.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace pinfall {

Lifeline* Transform::GetLifeline() const {
    return object_.GetLifeline();
}

// Scales, rotates, then moves, and repeats this up the chain from the local values. Unrotated,
// with scale 2 and position x = 10, local x = 1 gives 12.
Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 p = localRotation_ * Scale(localScale_, local) + localPosition_;
    return parent_ != nullptr ? parent_->TransformPoint(p) : p;
}

// Undoes the outermost parent first. A zero scale has no inverse, so that axis comes out as 0
// instead of infinity or NaN.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ != nullptr ? parent_->InverseTransformPoint(world) : world;
    p = localRotation_.Inverse() * (p - localPosition_);
    auto divide = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
    return {divide(p.x, localScale_.x), divide(p.y, localScale_.y), divide(p.z, localScale_.z)};
}

void Transform::UpdateWorld() const {
    if (parent_ == nullptr) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    } else {
        // Filling in the parent first keeps the rule ForgetWorld relies on: a known transform has
        // only known ancestors.
        if (!parent_->worldKnown_) {
            parent_->UpdateWorld();
        }
        worldPosition_ = parent_->TransformPoint(localPosition_);
        worldRotation_ = (parent_->worldRotation_ * localRotation_).Normalized();
        // Multiplied axis by axis, so the skew that a rotated child gets under an unevenly scaled
        // parent is not represented.
        worldScale_ = Scale(parent_->worldScale_, localScale_);
    }
    worldKnown_ = true;
}

// Call after a local value or the parent changes. The watcher is told only when a known pose is
// dropped, so several changes with no read between them notify it once.
void Transform::ForgetWorld() {
    if (!worldKnown_) {
        return;  // nothing under it is known either
    }
    worldKnown_ = false;
    if (watcher_ != nullptr) {
        watcher_->WorldPoseMayHaveChanged(*this);
    }
    for (Transform* child : children_) {
        child->ForgetWorld();
    }
}

Vec3 Transform::Position() const {
    if (!worldKnown_) {
        UpdateWorld();
    }
    return worldPosition_;
}

Quat Transform::Rotation() const {
    if (!worldKnown_) {
        UpdateWorld();
    }
    return worldRotation_;
}

Vec3 Transform::LossyScale() const {
    if (!worldKnown_) {
        UpdateWorld();
    }
    return worldScale_;
}

Mat4 Transform::LocalToWorld() const {
    Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ != nullptr ? parent_->LocalToWorld() * local : local;
}

void Transform::SetLocalPosition(Vec3 p) {
    // Has to precede the clamp, which would pass NaN through and turn infinity into the bound.
    if (!NonFinite::IsFinite(p)) {
        NonFinite::Report(object_, "position");
        return;
    }
    // Whatever moves an object in play (a copy made at a far point, a camera or figure
    // following another, a layout off the screen), its position stays one a level and a
    // dump of it may hold; the physics stops bodies well inside this.
    const auto most = static_cast<float>(bounds::kPosition);
    p = {std::clamp(p.x, -most, most), std::clamp(p.y, -most, most), std::clamp(p.z, -most, most)};
    localPosition_ = p;
    ForgetWorld();
}

void Transform::SetLocalRotation(Quat r) {
    // Normalizing first lets the check also catch a result that became non-finite in that step.
    r = r.Normalized();
    if (!NonFinite::IsFinite(r)) {
        NonFinite::Report(object_, "rotation");
        return;
    }
    localRotation_ = r;
    ForgetWorld();
}

void Transform::SetLocalScale(Vec3 s) {
    if (!NonFinite::IsFinite(s)) {
        NonFinite::Report(object_, "scale");
        return;
    }
    localScale_ = s;
    ForgetWorld();
}

void Transform::SetPosition(Vec3 world) {
    // The position limit therefore applies to the converted local value, not to the world one.
    SetLocalPosition(parent_ != nullptr ? parent_->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(Quat world) {
    world = world.Normalized();
    SetLocalRotation(parent_ != nullptr ? parent_->Rotation().Inverse() * world : world);
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
    Vec3 direction = target - Position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it was.
    if (direction.SquaredLength() < 1e-12f) {
        return;
    }
    SetRotation(Quat::LookRotation(direction, worldUp));
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_ != nullptr) {
        t = t->parent_;
    }
    return *t;
}

std::size_t Transform::SiblingIndex() const {
    if (parent_ == nullptr) {
        return 0;
    }
    auto& siblings = parent_->children_;
    return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), this) -
                                    siblings.begin());
}

void Transform::SetAsFirstSibling() {
    if (parent_ == nullptr) {
        return;
    }
    auto& siblings = parent_->children_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    // Rotating keeps the others in order: C in A, B, C gives C, A, B.
    std::rotate(siblings.begin(), it, it + 1);
}

void Transform::SetAsLastSibling() {
    if (parent_ == nullptr) {
        return;
    }
    auto& siblings = parent_->children_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    std::rotate(it, it + 1, siblings.end());
}

// A transform counts as its own child here, which is how SetParent also refuses itself as parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == &ancestor) {
            return true;
        }
    }
    return false;
}

// Leaves the transform in no list, so the caller must add it to one.
void Transform::DetachFromParent() {
    if (parent_ != nullptr) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
        parent_ = nullptr;
    } else {
        auto& roots = object_.GetScene().roots_;
        auto it = std::find(roots.begin(), roots.end(), &object_);
        if (it != roots.end()) {
            roots.erase(it);
        }
    }
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) {
        return;
    }
    if (parent != nullptr && parent->IsChildOf(*this)) {
        throw std::invalid_argument("SetParent: '" + object_.Name() +
                                    "' cannot be placed under itself or its own child");
    }
    if (parent != nullptr && &parent->object_.GetScene() != &object_.GetScene()) {
        throw std::invalid_argument("SetParent: the parent belongs to another scene");
    }
    // Read while the old parent is still linked; afterwards these values could not be recovered.
    Vec3 worldPosition = Position();
    Quat worldRotation = Rotation();
    Vec3 worldScale = LossyScale();

    DetachFromParent();
    parent_ = parent;
    ForgetWorld();
    if (parent != nullptr) {
        parent->children_.push_back(this);
    } else {
        object_.GetScene().roots_.push_back(&object_);
    }

    // Without `keepWorld` the local values stay, so the object moves along with its new parent.
    // With it, a world scale of 6 under a parent scale of 2 becomes a local 3.
    if (keepWorld) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        Vec3 parentScale = parent != nullptr ? parent->LossyScale() : Vec3::One();
        auto divide = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
        SetLocalScale({divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                       divide(worldScale.z, parentScale.z)});
    }
    object_.GetScene().RefreshActivation(object_);
}

}  // namespace pinfall
