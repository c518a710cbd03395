#include "game/customers/CustomerFree.h"

#include <array>
#include <typeinfo>

#include "game/customers/Customer.h"
#include "game/customers/CustomerBowling.h"
#include "game/customers/CustomerCafe.h"
#include "game/customers/CustomerExit.h"
#include "platform/core/Scene.h"

namespace pinfall {

void CustomerFree::Init() {
    if (_drawing) {
        // The activity just drawn had nothing to offer and handed the customer back: wait
        // here and draw again next frame instead of drawing on inside this call. It stands
        // where it is meanwhile; the activity it draws sets it walking again.
        _drawAgain = true;
        _anim->SetFloat("Move", 0.0f);
        return;
    }
    Draw();
}

void CustomerFree::Execute() {
    if (_drawAgain) {
        Draw();
    }
}

void CustomerFree::Draw() {
    std::array<const std::type_info*, 3> candidates{&typeid(CustomerBowling),
                                                    &typeid(CustomerCafe)};
    int count = 2;
    // Leaving is offered only once some activity has been recorded.
    if (!_customer.EventsDone().empty()) {
        candidates[count++] = &typeid(CustomerExit);
    }
    const int drawn = GetScene().GetRandom().Range(0, count);
    _drawAgain = false;
    ++_draws;
    _drawing = true;
    _customer.SwitchMode(*candidates[drawn]);
    _drawing = false;
    _lastDraw = candidates[drawn];
}

}  // namespace pinfall
