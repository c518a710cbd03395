#pragma once

#include "game/economy/Cashier.h"
#include "platform/animation/Animator.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace pinfall {

// The staffed till where bowling customers pay: its figure plays a cash gesture on every
// payment and from the first payment on keeps facing the customer who paid last.
class CashierPeople : public Cashier {
    PINFALL_COMPONENT(CashierPeople)
  public:
    // The customer the figure faces, or null.
    Transform* LastCustomer() const { return _customer.Get(); }
    bool IsHandWave() const { return _isHandWave; }

    void AddCash(Transform& customer, float money) override;
    bool IsStaffed() const override { return true; }

  protected:
    void OnFirstFrame() override;
    // The till's flights as any till's, then the figure's animator found again.
    void OnResume() override;
    void OnLateFrame() override;

  private:
    Ref<Animator> _anim;  // found at the first frame
    bool _isHandWave = false;
    Ref<Transform> _customer;  // the customer who paid last
};

}  // namespace pinfall
