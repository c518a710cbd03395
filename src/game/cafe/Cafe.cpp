#include "game/cafe/Cafe.h"

#include "platform/ui/IndicatorRule.h"

#include <algorithm>
#include <string>

#include "game/cafe/Barista.h"
#include "game/customers/Customer.h"
#include "game/customers/CustomerController.h"
#include "game/customers/ITill.h"
#include "game/player/Player.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace pinfall {

namespace {

// What a level designer needs to hear about one cafe beyond its unset fields: the figure
// that serves, seats with the point the figure serves them from, and food it can name.
void CheckCafe(const Cafe& cafe, const Transform* clientPoints,
               const std::vector<Ref<Transform>>& foods, const Transform* icon,
               std::vector<std::string>& problems) {
    const std::string who = "Cafe on '" + cafe.GetObject().Name() + "'";
    // Past its first frame the barista walks on its own at the top level, named by _barista.
    const Barista* own = cafe.Barista();
    const bool walksOnItsOwn = cafe.IsPastFirstFrame() && own != nullptr && own->GetCafe() == &cafe;
    if (cafe.GetObject().GetComponentInChildren<Barista>(true) == nullptr && !walksOnItsOwn) {
        problems.push_back(who + ": needs a Barista among its children, the figure that serves");
    }
    if (clientPoints != nullptr) {
        if (clientPoints->ChildCount() == 0) {
            problems.push_back(who + ": _clientPoints ('" + clientPoints->GetObject().Name() +
                               "') needs at least one seat as a child");
        }
        for (const Transform* seat : clientPoints->Children()) {
            if (seat->ChildCount() == 0) {
                problems.push_back(who + ": seat '" + seat->GetObject().Name() +
                                   "' needs a child, the point the barista serves it from");
            }
        }
    }
    for (const Ref<Transform>& food : foods) {
        if (food && food->GetObject().Tag().empty()) {
            problems.push_back(who + ": food template '" + food->GetObject().Name() +
                               "' needs a tag, the name of the customers' eating animation");
        }
    }
    // Past its first frame the field names the cafe's own copy, shown while it has no box.
    if (icon != nullptr && icon->GetObject().ActiveSelf() && !cafe.IsPastFirstFrame()) {
        problems.push_back(who + ": _boxIcon ('" + icon->GetObject().Name() +
                           "') must be inactive; the cafe shows its own copy while it has no "
                           "box");
    }
}

}  // namespace

const ComponentType& Cafe::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<Cafe>("Cafe")
            .PINFALL_FIELD(_boxContainer, Required("the box shelf that belongs to this cafe"))
            .PINFALL_FIELD(
                _boxIcon, Required("the screen icon shown while the cafe has no box") | Indicator())
            .PINFALL_FIELD(_boxPlace, Required("the parent the boxes stack on"))
            .PINFALL_FIELD(_boxPoint, Required("where carriers hand over boxes"))
            .PINFALL_FIELD(_clientPoints, Required("the parent of the seats"))
            .PINFALL_FIELD(_foodsTemplates, Required("the food the boxes hold") | StoredTemplate())
            .PINFALL_FIELD(_cashier, Required("the till where the cafe's customers pay"))
            .PINFALL_FIELD(_boxCount, InRange(1.0, 1000.0))
            .PINFALL_FIELD(_barista)
            .PINFALL_FIELD(_player)
            .PINFALL_FIELD(_currentBox, CountRange(1000))
            .PINFALL_FIELD(_getBoxCooldown, PauseFlag())
            .PINFALL_FIELD(_boxItems)
            .PINFALL_FIELD(_boxPortions, CountRange(1000))
            // The landed boxes (_box) and the seat assignments (_customers) are run-time
            // state only: a level starts with an empty counter and free seats.
            .PINFALL_OPERATION(CooldownDone)
            .Validate([](const Cafe& cafe, std::vector<std::string>& problems) {
                CheckCafe(cafe, cafe._clientPoints.Get(), cafe._foodsTemplates, cafe._boxIcon.Get(),
                          problems);
            })
            .Build();
    return type;
}

Cafe::Cafe() = default;
Cafe::~Cafe() = default;

void Cafe::OnResume() {
    Scene& scene = GetScene();
    _physics = &scene.Service<PhysicsWorld>();
    _player = scene.FindFirst<Player>();
    Reserve();
    TakeUpBoxes();
}

void Cafe::Reserve() {
    const auto seats = static_cast<std::size_t>(SeatCount());
    _customers.reserve(seats);
    _freeSeats.reserve(seats);
    _box.reserve(static_cast<std::size_t>(_boxCount));
    _boxItems.reserve(static_cast<std::size_t>(_boxCount));
    _boxPortions.reserve(static_cast<std::size_t>(_boxCount));
    // The counter's boxes, those in flight and the one the barista holds.
    _boxRecords.reserve(static_cast<std::size_t>(_boxCount) + 2);
    _hits.reserve(8);
}

void Cafe::OnFirstFrame() {
    Scene& scene = GetScene();
    _physics = &scene.Service<PhysicsWorld>();
    if (_boxContainer) {
        _boxContainer->SetActive(true);
    }
    // A small level without customers has no spawner to tell.
    if (CustomerController* spawner = scene.FindFirst<CustomerController>()) {
        spawner->AddMaxCustomers(SeatCount());
    }
    _player = scene.FindFirst<Player>();
    _barista = GetObject().GetComponentInChildren<pinfall::Barista>();
    if (_player) {
        _player->IncreaseItemLimit();
    }
    // The barista walks on its own from now on, wherever the cafe's object is moved.
    if (_barista) {
        _barista->GetTransform().SetParent(nullptr, true);
    }
    // Each cafe shows its own copy, so that several cafes can share one icon in the level.
    if (_boxIcon) {
        Object& copy = scene.Copy(_boxIcon->GetObject(), _boxIcon->Parent());
        _boxIcon = &copy.GetTransform();
    }
    Reserve();
}

int Cafe::SeatCount() const {
    return _clientPoints ? static_cast<int>(_clientPoints->ChildCount()) : 0;
}

Vec3 Cafe::GoTopUpBoxes() const {
    return _boxPoint ? _boxPoint->GetTransform().Position() : Vec3::Zero();
}

// ---- seats and orders ----

Transform* Cafe::SeatOf(const Customer& customer) const {
    for (const SeatEntry& entry : _customers) {
        if (entry.customer.Get() == &customer) {
            return entry.seat.Get();
        }
    }
    return nullptr;
}

Transform* Cafe::BaristaFigure() const {
    const pinfall::Barista* barista = _barista.Get();
    return barista != nullptr ? &barista->GetTransform() : nullptr;
}

bool Cafe::IsHaveFreePlace() const {
    return static_cast<int>(_customers.size()) < SeatCount();
}

Transform* Cafe::GetFreePlace(Customer& customer) {
    if (static_cast<int>(_customers.size()) >= SeatCount()) {
        return nullptr;
    }
    _freeSeats.clear();
    for (Transform* seat : _clientPoints->Children()) {
        const bool taken = std::any_of(_customers.begin(), _customers.end(),
                                       [seat](const SeatEntry& e) { return e.seat.Get() == seat; });
        if (!taken) {
            _freeSeats.push_back(seat);
        }
    }
    if (_freeSeats.empty()) {
        return nullptr;
    }
    const int drawn = GetScene().GetRandom().Range(0, static_cast<int>(_freeSeats.size()));
    Transform* seat = _freeSeats[static_cast<std::size_t>(drawn)];
    _customers.push_back({Ref<Transform>(seat), Ref<Customer>(&customer)});
    return seat;
}

bool Cafe::IsCanMakeOrder(Customer& customer) {
    if (!_barista || !_barista->IsFree() || _box.empty()) {
        return false;
    }
    Transform* seat = SeatOf(customer);
    if (seat == nullptr) {
        return false;
    }
    _barista->DeliveryFood(_box.back(), *seat, customer);
    return true;
}

void Cafe::CustomerDone(Customer& customer) {
    const auto it = std::find_if(_customers.begin(), _customers.end(),
                                 [&](const SeatEntry& e) { return e.customer.Get() == &customer; });
    if (it != _customers.end()) {
        _customers.erase(it);
    }
}

}  // namespace pinfall
