/*
 * Ties a mode to its owner, from which it takes the animator, the scene and the frame time, and
 * keeps the mode's memory in small blocks.
 */
#include "game/customers/CustomerMode.h"

#include "game/customers/Customer.h"
#include "platform/core/Scene.h"
#include "platform/core/SmallBlocks.h"

namespace pinfall {

CustomerMode::CustomerMode(Customer& customer)
    : _customer(customer), _anim(customer.GetObject().GetComponent<Animator>()) {}

CustomerMode::~CustomerMode() = default;

void* CustomerMode::operator new(std::size_t size) {
    return AllocateSmallBlock(size);
}

// The virtual destructor makes `size` that of the derived mode, matching the size the block was
// taken with.
void CustomerMode::operator delete(void* block, std::size_t size) noexcept {
    FreeSmallBlock(block, size);
}

Scene& CustomerMode::GetScene() const {
    return _customer.GetScene();
}

float CustomerMode::DeltaTime() const {
    return _customer.GetScene().GetTime().deltaTime;
}

}  // namespace pinfall
