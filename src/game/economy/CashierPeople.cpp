#include "game/economy/CashierPeople.h"

#include "platform/core/Object.h"

namespace pinfall {

const ComponentType& CashierPeople::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<CashierPeople>("CashierPeople", &Cashier::StaticType())
            .PINFALL_FIELD(_anim)
            .PINFALL_FIELD(_isHandWave)
            .PINFALL_FIELD(_customer)
            .Needs<Animator>()
            .Build();
    return type;
}

void CashierPeople::OnFirstFrame() {
    _anim = GetObject().GetComponent<Animator>();
}

void CashierPeople::OnLateFrame() {
    Cashier::OnLateFrame();
    if (_isHandWave && _customer) {
        GetTransform().LookAt(_customer->Position());
    }
}

void CashierPeople::AddCash(Transform& customer, float money) {
    Cashier::AddCash(customer, money);
    if (_anim) {
        _anim->SetTrigger("Cash");
    }
    _customer = &customer;
    _isHandWave = true;
}

}  // namespace pinfall
