/*
 * Keeps a money total and writes it into the text label near the cash icon. SetCash and ModifyCash
 * both change _totalCash first and then go through ShowTotal, which looks the label up anew each
 * time. Without a label the amount is still kept and only the display is skipped. The load check
 * uses the same lookup, so it reports the scenes in which ShowTotal would find nothing.
 */
#include "game/player/UI.h"

#include <charconv>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/IndicatorRule.h"
#include "platform/ui/Text.h"

namespace pinfall {

namespace {
constexpr int kFrameRate = 60;
}

const ComponentType& UI::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<UI>("UI")
            .PINFALL_FIELD(_cash, Required("the cash icon") | Indicator())
            .PINFALL_FIELD(_totalCash, MoneyRange())
            .Singleton()
            .Lasting()
            .Validate([](const UI& ui, std::vector<std::string>& problems) {
                const std::string who = "UI on '" + ui.GetObject().Name() + "'";
                // The icon is tested first because FindLabel also returns null without one, and
                // the message below reads the icon's name.
                if (ui._cash && ui.FindLabel() == nullptr) {
                    problems.push_back(who + ": the parent of the cash icon '" +
                                       ui._cash->GetObject().Name() +
                                       "' has no active Text among its objects to show "
                                       "the amount");
                }
            })
            .Build();
    return type;
}

void UI::OnCreate() {
    GetScene().GetTime().targetFrameRate = kFrameRate;
}

void UI::SetCash(float value) {
    _totalCash = value;
    ShowTotal();
}

void UI::ModifyCash(float value) {
    _totalCash += value;
    ShowTotal();
}

std::string UI::FormatAmount(float value) {
    // The shortest digits that read back as the same float, never in exponent form: no
    // trailing zeros, no point for whole amounts, and a million shows as 1000000.
    char buffer[64];  // room for the widest float written out in full
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    (void)error;
    // std::to_chars writes no terminating zero, so `end` sets the length: 9.5 fills three
    // characters.
    return std::string(buffer, end);
}

Text* UI::FindLabel() const {
    if (!_cash) {
        return nullptr;
    }
    const Transform* parent = _cash->GetTransform().Parent();
    if (parent == nullptr) {
        return nullptr;
    }
    // Searching from the parent finds a label that is the icon's sibling.
    return parent->GetObject().GetComponentInChildren<Text>();
}

void UI::ShowTotal() {
    if (Text* label = FindLabel()) {
        label->SetText(FormatAmount(_totalCash));
    }
}

}  // namespace pinfall
