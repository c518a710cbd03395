#include "game/customers/Customer.h"

#include "game/customers/CustomerEnter.h"
#include "game/customers/CustomerFree.h"
#include "game/customers/ICafe.h"
#include "game/lane/Track.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace pinfall {

namespace {

// A variants parent the template must fill: at least one child to put on.
void CheckVariants(const Customer& customer, const Transform* parent, const char* field,
                   const char* what, std::vector<std::string>& problems) {
    if (parent != nullptr && parent->ChildCount() == 0) {
        problems.push_back(std::string("Customer on '") + customer.GetObject().Name() +
                           "': " + field + " (\"" + parent->GetObject().Name() +
                           "\") needs at least one " + what + " variant as a child");
    }
}

}  // namespace

const EnumInfo& EnumNames<Customer::ModeName>::Get() {
    static const EnumInfo info{
        {{"None", 0}, {"Enter", 1}, {"Free", 2}, {"Bowling", 3}, {"Cafe", 4}, {"Exit", 5}}};
    return info;
}

const ComponentType& Customer::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<Customer>("Customer", &Character::StaticType())
            .PINFALL_FIELD(_equipPoint, Required("the hand point for served food"))
            .PINFALL_FIELD(_skins, Required("the parent of the body variants"))
            .PINFALL_FIELD(_head, Required("the parent of the head variants"))
            .PINFALL_FIELD(_ball)
            .PINFALL_FIELD(_modeName, WrittenByTheGame())
            .PINFALL_FIELD(_activitiesDone, WrittenByTheGame())
            .PINFALL_FIELD(_bowlingStep, WrittenByTheGame())
            .PINFALL_FIELD(_lane, WrittenByTheGame())
            .PINFALL_FIELD(_pins, CountRange(100) | WrittenByTheGame())
            .PINFALL_FIELD(_cafeStep, WrittenByTheGame())
            .PINFALL_FIELD(_cafe, WrittenByTheGame())
            .PINFALL_FIELD(_cafeTarget, WrittenByTheGame())
            .PINFALL_FIELD(_exitStep, WrittenByTheGame())
            .PINFALL_FIELD(_exitTarget, PositionRange() | WrittenByTheGame())
            .PINFALL_OPERATION(ModeAction)
            .PINFALL_OPERATION(ModeReslut)
            .PINFALL_OPERATION(ModeExit)
            .Validate([](const Customer& customer, std::vector<std::string>& problems) {
                CheckVariants(customer, customer._skins.Get(), "_skins", "body", problems);
                CheckVariants(customer, customer._head.Get(), "_head", "head", problems);
                // Every parameter the modes set, so that a controller missing one is refused
                // at load and not when a customer first needs it.
                using P = AnimatorController::ParameterType;
                CheckAnimatorParameter(customer, "Move", P::Float, problems);
                for (const char* trigger : {"TakeBall", "Play", "Bad", "SoClose", "Strike"}) {
                    CheckAnimatorParameter(customer, trigger, P::Trigger, problems);
                }
            })
            .Build();
    return type;
}

Customer::Customer() = default;
Customer::~Customer() = default;

// Modes() spans only `_modCount` entries, so before the first frame the search finds nothing and
// SwitchMode() throws.
CustomerMode* Customer::FindMode(const std::type_info& type) const {
    for (const auto& mode : Modes()) {
        const CustomerMode& held = *mode;
        // Through the reference typeid yields the object's real class, so a class derived from the
        // wanted one does not match. The static_cast in the header's template relies on this exact
        // match.
        if (typeid(held) == type) {
            return mode.get();
        }
    }
    return nullptr;
}

void Customer::OnCreate() {
    Character::OnCreate();
    // Finishing a mode then allocates nothing: the first finished one grew the list from empty
    // in whatever frame it came, copies or not.
    _eventsDone.reserve(kModeCount);
    _activitiesDone.reserve(kModeCount);
    if (Transform* equip = _equipPoint.Get()) {
        equip->ReserveChildren(1);  // served food then allocates nothing
    }
}

void Customer::OnFirstFrame() {
    Random& random = GetScene().GetRandom();
    _skins->Child(random.Range(0, static_cast<int>(_skins->ChildCount())))
        .GetObject()
        .SetActive(true);
    _head->Child(random.Range(0, static_cast<int>(_head->ChildCount())))
        .GetObject()
        .SetActive(true);

    MakeModes();
    SwitchMode<CustomerEnter>();
}

void Customer::OnResume() {
    // Looks chosen and the door passed: the modes again, with what was done so far.
    MakeModes();
    _eventsDone.clear();
    for (const ModeName done : _activitiesDone) {
        const auto at = static_cast<std::size_t>(done);
        if (at >= 1 && at <= _modCount) {
            _eventsDone.push_back(_mods[at - 1].get());
        }
    }
    const auto current = static_cast<std::size_t>(_modeName);
    if (current < 1 || current > _modCount) {
        StartFree();
        return;
    }
    _mode = _mods[current - 1].get();
    if (!_mode->Resume()) {
        StartFree();
    }
}

void Customer::StartFree() {
    // Out of the places it held, so that no lane or cafe waits for it.
    if (Track* lane = _lane.Get()) {
        lane->Forget(*this);
    }
    if (ICafe* cafe = _cafe.Get()) {
        cafe->CustomerDone(*this);
    }
    // A ball taken for a game that does not go on goes with that game; so does food.
    if (Transform* ball = _ball.Get()) {
        GetScene().Destroy(ball->GetObject());
        _ball = nullptr;
    }
    if (Transform* equip = _equipPoint.Get()) {
        for (std::size_t i = 0; i < equip->ChildCount(); ++i) {
            GetScene().Destroy(equip->Child(i).GetObject());
        }
    }
    // Walking again, wherever it stood (seated, bowling or paying).
    if (NavAgent* agent = Agent()) {
        agent->SetEnabled(true);
        agent->SetNextPosition(GetTransform().Position());
        agent->SetStopped(false);
        agent->SetUpdatePosition(true);
    }
    SwitchMode<CustomerFree>();
}

void Customer::MakeModes() {
    _mods = {std::make_unique<CustomerEnter>(*this), std::make_unique<CustomerFree>(*this),
             std::make_unique<CustomerBowling>(*this),
             std::make_unique<CustomerCafe>(*this, kFoodSeconds),
             std::make_unique<CustomerExit>(*this)};
    _modCount = _mods.size();
}

void Customer::OnFrame() {
    // A switch made inside Execute runs the new mode's Init at once, but its Execute waits for the
    // next frame.
    if (_mode != nullptr) {
        _mode->Execute();
    }
}

void Customer::SwitchMode(const std::type_info& type) {
    CustomerMode* next = FindMode(type);
    if (next == nullptr) {
        throw std::logic_error(std::string("Customer on '") + GetObject().Name() +
                               "' has no mode of class " + type.name());
    }
    // Current before its Init, so that an Init may switch on; the last switch wins.
    _mode = next;
    for (std::size_t i = 0; i < _modCount; ++i) {
        if (_mods[i].get() == next) {
            _modeName = static_cast<ModeName>(i + 1);
        }
    }
    _mode->Init();
}

void Customer::ModeAction() {
    if (_mode != nullptr) {
        _mode->Action();
    }
}

void Customer::ModeAction(const ModeValue& value) {
    if (_mode != nullptr) {
        _mode->Action(value);
    }
}

void Customer::ModeReslut() {
    if (_mode != nullptr) {
        _mode->Result();
    }
}

void Customer::ModeExit() {
    if (_mode != nullptr) {
        _mode->Exit();
    }
}

void Customer::TakeScore(int fallen) {
    if (_mode == nullptr) {
        // A lane loaded from a dump ends its play before this customer resumes: the pins
        // are noted, and the resumed game at the spot sets off to pay with them.
        _pins = fallen;
        return;
    }
    ModeAction(ModeValue{fallen});
    ModeReslut();  // destruction waits for the frame's end, so the figure is still there
}

void Customer::EventDone(CustomerMode& mode) {
    _eventsDone.push_back(&mode);
    for (std::size_t i = 0; i < _modCount; ++i) {
        if (_mods[i].get() == &mode) {
            _activitiesDone.push_back(static_cast<ModeName>(i + 1));
        }
    }
}

void Customer::NoteBowling(CustomerBowling::GameType step, Track* lane, int pins) {
    _bowlingStep = step;
    _lane = lane;
    _pins = pins;
}

void Customer::NoteCafe(CustomerCafe::Step step, ICafe* cafe, Transform* target) {
    _cafeStep = step;
    _cafe = cafe;
    _cafeTarget = target;
}

void Customer::NoteExit(CustomerExit::ExitType step, Vec3 target) {
    _exitStep = step;
    _exitTarget = target;
}

void Customer::TakeItem(PickableType, Transform& ball) {
    // Parent first: the zero pose that follows is relative to the hand, and set earlier it would
    // refer to the old parent.
    ball.SetParent(_itemPoint.Get(), true);
    ball.SetLocalRotation(Quat::Identity());
    ball.SetLocalPosition(Vec3::Zero());
    _ball = &ball;
}

}  // namespace pinfall
