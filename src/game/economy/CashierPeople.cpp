/*
 * Adds a figure to the plain till that reacts to payments. A payment first runs through the plain
 * till's own handling, then triggers the animator and stores the payer. Each late frame, after the
 * till's collecting, the figure turns to that stored payer, so the payment itself rotates nothing.
 */
#include "game/economy/CashierPeople.h"

#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace pinfall {

const ComponentType& CashierPeople::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<CashierPeople>("CashierPeople", &Cashier::StaticType())
            .PINFALL_FIELD(_anim)
            .PINFALL_FIELD(_isHandWave)
            .PINFALL_FIELD(_customer)
            .Needs<Animator>()
            .Validate([](const CashierPeople& till, std::vector<std::string>& problems) {
                // The figure turns toward every customer who pays: whatever hangs below it
                // would swing round with it.
                const auto check = [&](const Transform* place, const char* field,
                                       const char* what) {
                    // An unset place passes this check; only one that is set and hangs on the
                    // figure is reported.
                    if (place != nullptr && place->IsChildOf(till.GetTransform())) {
                        problems.push_back("CashierPeople on '" + till.GetObject().Name() + "': " +
                                           field + " (" + what + ") '" + place->GetObject().Name() +
                                           "' must not be the figure or below it, the figure "
                                           "turns toward customers");
                    }
                };
                check(till.CashPlace(), "_cashPlace", "where the piles lie");
                check(till.Point(), "_point", "where a paying customer stands");
            })
            .Build();
    return type;
}

void CashierPeople::OnResume() {
    Cashier::OnResume();
    // Only the animator is looked up again; the wave flag and the customer are fields, so they
    // keep their loaded values.
    OnFirstFrame();
}

void CashierPeople::OnFirstFrame() {
    _anim = GetObject().GetComponent<Animator>();
}

void CashierPeople::OnLateFrame() {
    Cashier::OnLateFrame();
    // With an empty customer reference the figure keeps its last rotation.
    if (_isHandWave && _customer) {
        GetTransform().LookAt(_customer->Position());
    }
}

void CashierPeople::AddCash(Transform& customer, float money) {
    Cashier::AddCash(customer, money);
    // Without an animator the payment still counts and the figure still turns.
    if (_anim) {
        _anim->SetTrigger("Cash");
    }
    _customer = &customer;
    _isHandWave = true;
}

}  // namespace pinfall
