#include "game/customers/CustomerCafe.h"

#include "game/customers/Customer.h"
#include "game/customers/CustomerFree.h"

namespace pinfall {

CustomerCafe::CustomerCafe(Customer& customer, float foodTime)
    : CustomerMode(customer), _foodTime(foodTime) {}

void CustomerCafe::Init() {
    _cafe = Ref<Cafe>();
    // The game has no cafes yet, so no seat is ever free: back to choosing, where the
    // customer waits and draws again.
    _customer.SwitchMode<CustomerFree>();
}

}  // namespace pinfall
