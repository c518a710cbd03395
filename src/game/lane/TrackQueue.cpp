/*
 * Keeps the line of bowlers waiting at a lane and decides who may bowl. GoToOrder appends a
 * bowler, StayInOrder gives its current place, and the front one may take a ball when the rack has
 * one and the pins are ready. The bowler in play stays at the front until PlayerExit removes it,
 * which moves the others up.
 */
#include <algorithm>

#include "game/lane/Track.h"

namespace pinfall {

// Index 0 stands on _order itself; index 2 stands two spacings behind it.
Vec3 Track::PlaceOf(int index) const {
    return _order->Position() - _order->Forward() * (kOrderSpacing * static_cast<float>(index));
}

int Track::IndexOf(const IBowler& customer) const {
    for (std::size_t i = 0; i < _orderCustomers.size(); ++i) {
        if (_orderCustomers[i].Get() == &customer) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

Vec3 Track::GoToOrder(IBowler& customer) {
    const int index = OrderCount();
    _orderCustomers.emplace_back(&customer);
    return PlaceOf(index);
}

Vec3 Track::StayInOrder(const IBowler& customer) const {
    return PlaceOf(IndexOf(customer));
}

bool Track::IsCanTakeBall(const IBowler& customer) const {
    return !_orderCustomers.empty() && _orderCustomers.front().Get() == &customer &&
           BallCount() > 0 && _readyPinsCount == PinCount();
}

void Track::LookAtPins(IBowler& customer) const {
    Transform& figure = customer.Figure();
    const Vec3 pins = _pinsStack->Position();
    const Vec3 at = figure.Position();
    // Aiming at the figure's own height turns it without tilting; a target practically underfoot
    // gives no direction and is skipped.
    const Vec3 target{pins.x, at.y, pins.z};
    if ((target - at).SquaredLength() > 1e-10f) {
        figure.LookAt(target, Vec3::Up());
    }
}

void Track::Forget(IBowler& customer) {
    const int index = IndexOf(customer);
    if (index < 0) {
        return;
    }
    if (index == 0 && _isPlay) {
        // A score still owed is delivered first, because PlayEnd refuses to run once PlayerExit
        // has cleared _isPlay.
        if (_customerPlayer) {
            PlayEnd();
        }
        PlayerExit();
        return;
    }
    _orderCustomers.erase(_orderCustomers.begin() + index);
}

void Track::PlayerExit() {
    _isPlay = false;
    if (!_orderCustomers.empty()) {
        _orderCustomers.erase(_orderCustomers.begin());
    }
    if (_isUpgraded) {
        for (Pin& pin : _pins) {
            RefreshPin(pin);
        }
    }
}

}  // namespace pinfall
