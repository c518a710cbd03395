#pragma once

// Private to the physics engine.

namespace pinfall {

// Hands Bullet's memory out of size-class free lists that keep every block Bullet gives
// back. Contacts between bodies that come and go in play (pairs of pins, a ball rolling
// onto the next pin) make and drop Bullet's pair algorithms and arrays all the time; with
// this their blocks are reused, so steady play does not touch the heap. Installed once,
// before the first world is made; a no-op under AddressSanitizer, which should see
// Bullet's blocks as they are.
void InstallBulletMemory();

}  // namespace pinfall
