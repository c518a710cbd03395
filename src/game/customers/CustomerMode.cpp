#include "game/customers/CustomerMode.h"

#include "game/customers/Customer.h"
#include "platform/core/Scene.h"

namespace pinfall {

CustomerMode::CustomerMode(Customer& customer)
    : _customer(customer), _anim(customer.GetObject().GetComponent<Animator>()) {}

CustomerMode::~CustomerMode() = default;

Scene& CustomerMode::GetScene() const {
    return _customer.GetScene();
}

float CustomerMode::DeltaTime() const {
    return _customer.GetScene().GetTime().deltaTime;
}

}  // namespace pinfall
