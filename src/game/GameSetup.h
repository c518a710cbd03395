#pragma once

namespace pinfall {

class Catalog;

// Adds every game component class and the game's requirements on a whole level to
// `catalog`, one subsystem folder at a time (each folder's *Setup.cpp).
void RegisterGameComponents(Catalog& catalog);

// One per subsystem folder; a new Part adds its classes in its own folder's function.
void RegisterPlayerComponents(Catalog& catalog);
void RegisterItemComponents(Catalog& catalog);
void RegisterStartupComponents(Catalog& catalog);
void RegisterCustomerComponents(Catalog& catalog);
void RegisterLaneComponents(Catalog& catalog);
void RegisterEconomyComponents(Catalog& catalog);
void RegisterCafeComponents(Catalog& catalog);
void RegisterHelperComponents(Catalog& catalog);

}  // namespace pinfall
