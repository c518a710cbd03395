/*
 * Shows floating messages over a lane and credits the money they announce. Both RewardText
 * routines copy the template text through MakeRewardText, then wait on FloatText while it rises
 * and fades. _floatingTexts tracks the live copies: FloatText removes its own at the end, and
 * FinishFloatingTexts destroys whatever is left.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/lane/Track.h"
#include "platform/core/Scene.h"

namespace pinfall {

namespace {
constexpr const char* kUpgradeMessage = "AUTO REFRESH!";

// "+{0}$" with the amount in its general decimal form: a whole amount prints without a
// decimal point (+5$).
std::string AmountText(float amount) {
    char text[32];
    // %g keeps up to six significant digits: 5 gives "+5$" and 12.5 gives "+12.5$".
    std::snprintf(text, sizeof text, "+%g$", static_cast<double>(amount));
    return text;
}
}  // namespace

// Copies _reward beside the original, under the same parent, and switches the copy on. Null means
// there is nothing to float, which both callers check; the credit in RewardText does not depend on
// it.
Text* Track::MakeRewardText(Vec3 position, std::string message) {
    if (!_reward) {
        return nullptr;
    }
    Object& original = _reward->GetObject();
    Object& copy = GetScene().Copy(original, original.GetTransform().Parent());
    copy.GetTransform().SetPosition(position);
    copy.SetActive(true);
    Text* text = copy.GetComponent<Text>();
    if (text != nullptr) {
        text->SetText(std::move(message));
        _floatingTexts.emplace_back(text);
    }
    return text;
}

Routine Track::RewardText(ICashBook::Flow flow, float amount, Vec3 position, float speed) {
    // The money arrives with the text, not when it has faded.
    if (ICashBook* book = ICashBook::Of(GetScene())) {
        book->Credit(flow, amount, *this);
    }
    Text* text = MakeRewardText(position, AmountText(amount));
    if (text != nullptr) {
        co_await FloatText(Ref<Text>(text), speed);
    }
}

Routine Track::RewardText(Vec3 position, float speed, std::string message) {
    Text* text = MakeRewardText(position, std::move(message));
    if (text != nullptr) {
        co_await FloatText(Ref<Text>(text), speed);
    }
}

Routine Track::FloatText(Ref<Text> text, float speed) {
    Color working = text->GetColor();
    // Tested again after each frame, so the routine ends quietly if the text was destroyed in
    // between.
    while (text) {
        if (!(text->GetColor().a > 0.0f)) {
            ForgetFloatingText(*text);
            GetScene().Destroy(text->GetObject());
            co_return;
        }
        const float dt = GetScene().GetTime().deltaTime;
        Transform& transform = text->GetTransform();
        transform.SetPosition(transform.Position() + Vec3{0.0f, speed * dt, 0.0f});
        // Alpha drops by one per second: a fully opaque text lasts about a second and rises about
        // speed units.
        working.a -= dt;
        Color shown = text->GetColor();
        shown.a = std::max(working.a, 0.0f);  // a colour channel, as a scene file holds it
        text->SetColor(shown);
        co_await NextFrame{};
    }
}

void Track::ForgetFloatingText(const Text& text) {
    for (std::size_t i = 0; i < _floatingTexts.size(); ++i) {
        if (_floatingTexts[i].Get() == &text) {
            _floatingTexts.erase(_floatingTexts.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// Destroys the texts at once instead of letting them fade; their money was credited when they
// started.
void Track::FinishFloatingTexts() {
    for (const Ref<Text>& text : _floatingTexts) {
        if (Text* shown = text.Get()) {
            GetScene().Destroy(shown->GetObject());
        }
    }
    _floatingTexts.clear();
}

void Track::Upgrade(Vec3 position) {
    _isUpgraded = true;
    StartRoutine(RewardText(position, kRewardSpeed, kUpgradeMessage));
}

// Sets the flag without the message that Upgrade shows.
void Track::RestoreUpgrade() {
    _isUpgraded = true;
}

}  // namespace pinfall
