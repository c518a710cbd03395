#include "game/economy/Ledger.h"

#include <algorithm>

#include "game/player/Player.h"
#include "platform/core/Scene.h"

namespace pinfall {

namespace {
// The balance books and a test or two: room for them from the start, so that subscribing
// in play allocates nothing.
constexpr std::size_t kObserverRoom = 4;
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
    player->AddCash(amount);
    Enter(flow, amount, source, player->Cash());
}

bool Ledger::Debit(Flow flow, float cost, const Component& sink) {
    Player* player = scene_.FindFirst<Player>();
    if (player == nullptr || !player->UseCash(cost)) {
        return false;
    }
    Enter(flow, cost, sink, player->Cash());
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

void Ledger::Enter(Flow flow, float amount, const Component& party, float wallet) {
    totals_[static_cast<std::size_t>(flow)] += amount;
    const Entry entry{flow, amount, &party, wallet};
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
