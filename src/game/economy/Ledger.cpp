#include "game/economy/Ledger.h"

#include <algorithm>
#include <cmath>

#include "game/player/Player.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Scene.h"

namespace pinfall {

namespace {
// The balance books and a test or two: room for them from the start, so that subscribing
// in play allocates nothing.
constexpr std::size_t kObserverRoom = 4;

// The largest float at or below `exact` (which is at least 0): what a wallet can hold of it
// without making money from rounding.
float FloatAtOrBelow(double exact) {
    float held = static_cast<float>(exact);
    if (static_cast<double>(held) > exact) {
        held = std::nextafter(held, 0.0f);
    }
    return held;
}

// What the wallet holds after taking `exact`, within the most it may hold.
float WalletAfter(double exact) {
    return FloatAtOrBelow(std::min(exact, bounds::kMoney));
}
}  // namespace

Ledger::Ledger(Scene& scene) : scene_(scene) {
    observers_.reserve(kObserverRoom);
}

std::unique_ptr<SceneService> Ledger::Make(Scene& scene) {
    return std::make_unique<Ledger>(scene);
}

void Ledger::Credit(Flow flow, float amount, const Component& source) {
    // The wallet is the one player's; a scene without one has nowhere to put money.
    Player* player = scene_.FindFirst<Player>();
    if (player == nullptr) {
        return;
    }
    const double before = player->Cash();
    const double exact = before + static_cast<double>(amount);
    player->AddCash(static_cast<float>(static_cast<double>(WalletAfter(exact)) - before));
    // Booked from what the wallet really moved by, so the books hold even where the step's
    // own float arithmetic rounded.
    const double taken = static_cast<double>(player->Cash()) - before;
    Enter(flow, amount, source, player->Cash(), static_cast<double>(amount) - taken);
}

bool Ledger::Debit(Flow flow, float cost, const Component& sink) {
    Player* player = scene_.FindFirst<Player>();
    if (player == nullptr || !(cost <= player->Cash())) {
        return false;
    }
    const double before = player->Cash();
    if (!player->UseCash(static_cast<float>(before - WalletAfter(before - cost)))) {
        return false;
    }
    const double given = before - static_cast<double>(player->Cash());
    Enter(flow, cost, sink, player->Cash(), given - static_cast<double>(cost));
    return true;
}

bool Ledger::OpenWallet(float cash) {
    Player* player = scene_.FindFirst<Player>();
    if (player == nullptr) {
        return false;
    }
    player->OpenWallet(cash);
    return true;
}

void Ledger::Enter(Flow flow, float amount, const Component& party, float wallet, double heldBack) {
    totals_[static_cast<std::size_t>(flow)] += amount;
    heldBack_ += heldBack;
    const Entry entry{flow, amount, &party, wallet, heldBack};
    for (Observer* observer : observers_) {
        observer->OnEntry(entry);
    }
}

void Ledger::Subscribe(Observer& observer) {
    if (std::find(observers_.begin(), observers_.end(), &observer) == observers_.end()) {
        observers_.push_back(&observer);
    }
}

void Ledger::Unsubscribe(Observer& observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), &observer),
                     observers_.end());
}

double Ledger::Credited() const {
    double sum = 0.0;
    for (int flow = 0; flow < kFlowCount; ++flow) {
        sum += IsCredit(static_cast<Flow>(flow)) ? totals_[static_cast<std::size_t>(flow)] : 0.0;
    }
    return sum;
}

double Ledger::Debited() const {
    double sum = 0.0;
    for (int flow = 0; flow < kFlowCount; ++flow) {
        sum += IsCredit(static_cast<Flow>(flow)) ? 0.0 : totals_[static_cast<std::size_t>(flow)];
    }
    return sum;
}

}  // namespace pinfall
