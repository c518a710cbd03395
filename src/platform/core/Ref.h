#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace pinfall {

// Throws MissingTarget (platform/core/MissingTarget.h) for a Ref to a `target` that is
// absent; `destroyed` tells a target that went from one never set. Out of line and cold, so
// that reaching through a Ref costs one test where the target is there.
[[noreturn]] void ThrowMissingTarget(const std::type_info& target, bool destroyed);

// The shared liveness record of one scene object or component. The owner holds one count
// while it lives; every Ref holds one more. Once the owner is gone `alive` is false and the
// record stays until the last Ref lets go, so a Ref never points at freed memory.
struct Lifeline {
    std::uint32_t count = 1;
    bool alive = true;

    // From the small blocks (SmallBlocks.h), so that objects and components made in play
    // reuse the records of those that went.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    void Retain() { ++count; }
    void Release() {
        if (--count == 0) {
            delete this;
        }
    }
};

// A checked reference to a scene object, transform or component: it reads as absent (null)
// once its target has been destroyed. `Get()` and the test as a bool say whether it is
// there; `->` and `*` on an absent target throw MissingTarget rather than reach freed
// memory or null. T provides `Lifeline* GetLifeline() const`.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) { Reset(other.Get()); }
    Ref(const Ref& other) { Reset(other.Get()); }
    Ref(Ref&& other) noexcept
        : target_(std::exchange(other.target_, nullptr)),
          life_(std::exchange(other.life_, nullptr)) {}
    Ref& operator=(const Ref& other) {
        if (this != &other) {
            Reset(other.Get());
        }
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            Drop();
            target_ = std::exchange(other.target_, nullptr);
            life_ = std::exchange(other.life_, nullptr);
        }
        return *this;
    }
    Ref& operator=(T* target) {
        Reset(target);
        return *this;
    }
    ~Ref() { Drop(); }

    // The target, or null once it has been destroyed.
    T* Get() const { return life_ != nullptr && life_->alive ? target_ : nullptr; }
    // The target, which must be there (else MissingTarget).
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

  private:
    T* Checked() const {
        if (life_ == nullptr || !life_->alive) [[unlikely]] {
            ThrowMissingTarget(typeid(T), life_ != nullptr);
        }
        return target_;
    }
    void Reset(T* target) {
        Drop();
        if (target != nullptr) {
            target_ = target;
            life_ = target->GetLifeline();
            life_->Retain();
        }
    }
    void Drop() {
        if (life_ != nullptr) {
            life_->Release();
        }
        target_ = nullptr;
        life_ = nullptr;
    }

    T* target_ = nullptr;
    Lifeline* life_ = nullptr;
};

}  // namespace pinfall
