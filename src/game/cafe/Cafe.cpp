/*
 * Sets a cafe up in its scene, checks its level data, and hands out seats and orders. A seat
 * passes through three calls: GetFreePlace draws one and records it with its customer,
 * IsCanMakeOrder finds it again and sends the barista, and CustomerDone gives it back. _takenSeats
 * and _seatedCustomers carry this state as two parallel lists, where index i names one seat and
 * its holder, so both must change together. OnFirstFrame makes one-time changes to the scene,
 * while OnResume only redoes the wiring for a cafe that has already made them.
 */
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
    // The link must hold both ways: the cafe names the barista and the barista names this cafe, so
    // one that serves another cafe does not count.
    const bool walksOnItsOwn = cafe.IsPastFirstFrame() && own != nullptr && own->GetCafe() == &cafe;
    if (cafe.GetObject().GetComponentInChildren<Barista>(true) == nullptr && !walksOnItsOwn) {
        problems.push_back(who + ": needs a Barista among its children, the figure that serves");
    }
    // An unset parent is passed over, since the Required rule on the field already covers it.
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

// Seats taken as the cafe gives them: one customer for each, every one of its own seats,
// none twice.
void CheckSeats(const Cafe& cafe, const Transform* clientPoints,
                const std::vector<Ref<Transform>>& seats,
                const std::vector<Ref<Customer>>& customers, std::vector<std::string>& problems) {
    const std::string who = "Cafe on '" + cafe.GetObject().Name() + "': ";
    if (seats.size() != customers.size()) {
        problems.push_back(who + "_takenSeats lists " + std::to_string(seats.size()) +
                           " seats and _seatedCustomers " + std::to_string(customers.size()) +
                           " customers; they go in pairs");
    }
    for (std::size_t i = 0; i < seats.size(); ++i) {
        const Transform* seat = seats[i].Get();
        // Empty references are skipped, so two of them do not count as one seat taken twice.
        if (seat == nullptr) {
            continue;
        }
        if (seat->Parent() != clientPoints) {
            problems.push_back(who + "_takenSeats[" + std::to_string(i) + "] ('" +
                               seat->GetObject().Name() + "') is not one of its seats");
        }
        // Compares only with earlier entries, so a seat listed at 0 and 2 is reported once, when i
        // is 2.
        for (std::size_t j = 0; j < i; ++j) {
            if (seats[j].Get() == seat) {
                problems.push_back(who + "_takenSeats lists '" + seat->GetObject().Name() +
                                   "' twice");
            }
        }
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
            .PINFALL_FIELD(_boxItems, WrittenByTheGame())
            .PINFALL_FIELD(_boxPortions, CountRange(1000) | WrittenByTheGame())
            .PINFALL_FIELD(_takenSeats, WrittenByTheGame())
            .PINFALL_FIELD(_seatedCustomers, WrittenByTheGame())
            // The landed boxes' records (_box) are made again from _boxItems.
            .PINFALL_OPERATION(CooldownDone)
            .Validate([](const Cafe& cafe, std::vector<std::string>& problems) {
                // The private fields are passed in because CheckCafe and CheckSeats are free
                // functions and cannot read them.
                CheckCafe(cafe, cafe._clientPoints.Get(), cafe._foodsTemplates, cafe._boxIcon.Get(),
                          problems);
                CheckSeats(cafe, cafe._clientPoints.Get(), cafe._takenSeats, cafe._seatedCustomers,
                           problems);
            })
            .Build();
    return type;
}

Cafe::Cafe() = default;
Cafe::~Cafe() = default;

// Does not raise the customer maximum or the carry limit again: a cafe with 4 seats would
// otherwise count for 8.
void Cafe::OnResume() {
    Scene& scene = GetScene();
    _physics = &scene.Service<PhysicsWorld>();
    _player = scene.FindFirst<Player>();
    // Room first, then the boxes, so that filling the lists again need not make them grow.
    Reserve();
    TakeUpBoxes();
}

void Cafe::Reserve() {
    const auto seats = static_cast<std::size_t>(SeatCount());
    _takenSeats.reserve(seats);
    _seatedCustomers.reserve(seats);
    _freeSeats.reserve(seats);
    // The field's range rule of 1 to 1000 matters here: a negative count would turn into a huge
    // size in this cast.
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
    // Looked up while the barista still stands under the cafe; once it is detached below, a search
    // among the children would no longer find it.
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
    // Without a seat parent the cafe counts as having no seats, which makes IsHaveFreePlace false
    // and GetFreePlace return null.
    return _clientPoints ? static_cast<int>(_clientPoints->ChildCount()) : 0;
}

Vec3 Cafe::GoTopUpBoxes() const {
    return _boxPoint ? _boxPoint->GetTransform().Position() : Vec3::Zero();
}

// ---- seats and orders ----

Transform* Cafe::SeatOf(const Customer& customer) const {
    // Stops at the shorter list, so that loaded lists of unequal length are not read past their
    // end.
    for (std::size_t i = 0; i < _seatedCustomers.size() && i < _takenSeats.size(); ++i) {
        if (_seatedCustomers[i].Get() == &customer) {
            return _takenSeats[i].Get();
        }
    }
    return nullptr;
}

Transform* Cafe::BaristaFigure() const {
    const pinfall::Barista* barista = _barista.Get();
    return barista != nullptr ? &barista->GetTransform() : nullptr;
}

bool Cafe::IsHaveFreePlace() const {
    return static_cast<int>(_takenSeats.size()) < SeatCount();
}

Transform* Cafe::GetFreePlace(Customer& customer) {
    // Also keeps the loop below from following an unset _clientPoints, because SeatCount is then 0
    // and this test returns first.
    if (static_cast<int>(_takenSeats.size()) >= SeatCount()) {
        return nullptr;
    }
    // The vector is a member only to keep its memory between calls; what it held before has no
    // meaning.
    _freeSeats.clear();
    for (Transform* seat : _clientPoints->Children()) {
        const bool taken =
            std::any_of(_takenSeats.begin(), _takenSeats.end(),
                        [seat](const Ref<Transform>& held) { return held.Get() == seat; });
        if (!taken) {
            _freeSeats.push_back(seat);
        }
    }
    if (_freeSeats.empty()) {
        return nullptr;
    }
    // The draw is used as an index, so it relies on Range leaving out its upper end: 3 free seats
    // must give 0, 1 or 2.
    const int drawn = GetScene().GetRandom().Range(0, static_cast<int>(_freeSeats.size()));
    Transform* seat = _freeSeats[static_cast<std::size_t>(drawn)];
    _takenSeats.emplace_back(seat);
    _seatedCustomers.emplace_back(&customer);
    return seat;
}

bool Cafe::IsCanMakeOrder(Customer& customer) {
    // The empty check must come before back() below, which has no element to give on an empty
    // vector.
    if (!_barista || !_barista->IsFree() || _box.empty()) {
        return false;
    }
    Transform* seat = SeatOf(customer);
    if (seat == nullptr) {
        return false;
    }
    // No portion is set aside here: the box gives the barista a place to walk to, and the food is
    // taken on arrival.
    _barista->DeliveryFood(_box.back(), *seat, customer);
    return true;
}

void Cafe::CustomerDone(Customer& customer) {
    for (std::size_t i = 0; i < _seatedCustomers.size() && i < _takenSeats.size(); ++i) {
        if (_seatedCustomers[i].Get() == &customer) {
            // Erasing the same index keeps the pairs: with customers 1, 2, 3 on seats A, B, C,
            // customer 2 leaving gives 1, 3 on A, C. Returning at once matters, since the entries
            // after i have shifted. A customer without a seat changes nothing.
            _seatedCustomers.erase(_seatedCustomers.begin() + static_cast<std::ptrdiff_t>(i));
            _takenSeats.erase(_takenSeats.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

}  // namespace pinfall
