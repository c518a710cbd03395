#pragma once

#include <cstddef>

namespace pinfall {

// Memory for the small things the game makes and drops in play (components, their
// liveness records, a customer's behaviour modes, routines' frames): blocks that earlier ones gave
// back are handed out again, so that steady play does not touch the heap. A class routes its
// operator new and delete here; `size` on freeing is the one the block was asked with. Under
// AddressSanitizer every block comes from the heap and goes back to it.
void* AllocateSmallBlock(std::size_t size);
void FreeSmallBlock(void* block, std::size_t size) noexcept;

}  // namespace pinfall
