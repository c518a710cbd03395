#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"

namespace pinfall {

class Text;

// The screen's cash display: a cash icon with a text label beside it that shows the
// player's money. Also asks the engine for the game's frame rate.
class UI : public Component {
    PINFALL_COMPONENT(UI)
  public:
    // The cash icon, toward which collected cash flies.
    RectTransform* Cash() const { return _cash.Get(); }
    // The amount shown.
    float TotalCash() const { return _totalCash; }

    // Shows `value` as the new total.
    void SetCash(float value);
    // Adds `value` to the total shown.
    void ModifyCash(float value);

    // The amount in its general decimal form: 120 as "120", 9.5 as "9.5".
    static std::string FormatAmount(float value);

  protected:
    // Asks for 60 frames per second.
    void OnCreate() override;

  private:
    void ShowTotal();
    Text* FindLabel() const;

    Ref<RectTransform> _cash;  // the cash icon; the label is found from its parent
    float _totalCash = 0.0f;
};

}  // namespace pinfall
