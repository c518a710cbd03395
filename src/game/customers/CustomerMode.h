#pragma once

#include <cstddef>
#include <variant>

#include "platform/animation/Animator.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace pinfall {

class Customer;
class Scene;

// What an outside part hands a customer's current mode: a lane the number of fallen pins
// at the end of a play, the barista the transform of the food it serves.
using ModeValue = std::variant<std::monostate, int, Transform*>;

// One behaviour of a customer (entering, choosing, bowling, the cafe, leaving). A plain
// object owned by its customer; exactly one of a customer's modes is current at a time, and
// the customer forwards its frame and the outside calls to that one.
class CustomerMode {
  public:
    explicit CustomerMode(Customer& customer);
    CustomerMode(const CustomerMode&) = delete;
    CustomerMode& operator=(const CustomerMode&) = delete;
    virtual ~CustomerMode();

    // A customer makes its modes at its first frame, in play: their memory is blocks the
    // modes of customers gone before gave back (platform/core/SmallBlocks.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    // The mode has just become current.
    virtual void Init() {}
    // The figure's animation reached a marked moment (Customer::ModeAction()).
    virtual void Action() {}
    // An outside part hands the mode a value (Customer::ModeAction(value)).
    virtual void Action(const ModeValue& value) { (void)value; }
    // Once per frame while the mode is current.
    virtual void Execute() {}
    // The outcome the mode waits for is ready (Customer::ModeReslut()).
    virtual void Result() {}
    // The mode is asked to end (Customer::ModeExit()).
    virtual void Exit() {}
    // The mode was current when the game was dumped and is current again in the loaded game:
    // it takes its step from its customer's fields and starts that step again from its
    // beginning (or finishes it at once). False when those fields do not hold together (a
    // lane or cafe gone, a place not held); the customer then starts free. By default the
    // mode starts again from its Init.
    virtual bool Resume() {
        Init();
        return true;
    }

    Customer& Owner() const { return _customer; }

  protected:
    Scene& GetScene() const;
    // The owner's frame time this frame.
    float DeltaTime() const;

    Customer& _customer;  // the owner, which outlives its modes
    Ref<Animator> _anim;  // the owner's animation controller
};

}  // namespace pinfall
