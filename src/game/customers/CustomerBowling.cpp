#include "game/customers/CustomerBowling.h"

#include "game/customers/Customer.h"
#include "game/customers/CustomerFree.h"

namespace pinfall {

CustomerBowling::CustomerBowling(Customer& customer) : CustomerMode(customer) {}

void CustomerBowling::Init() {
    // The game has no lanes yet, so there is never a lane to join: back to choosing, where
    // the customer waits and draws again.
    _customer.SwitchMode<CustomerFree>();
}

}  // namespace pinfall
