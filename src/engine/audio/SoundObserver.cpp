/*
 * Derives sound effects from changes in the scene, so game code need not ask for them. Discover
 * sorts the components of new objects into watch lists by the type and field names in the rules;
 * each LookAt method then compares the present state with what it stored at the last look, plays a
 * sound on the change it waits for, and stores the new state. The constructor makes most of these
 * looks silently to set a baseline, and Observe repeats them all with sound. Pins differ: their
 * sound comes from physics contact hits gathered over frames.
 */
#include "engine/audio/SoundObserver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/audio/SoundBank.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Camera.h"
#include "platform/ui/MeshRenderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "platform/ui/WorldText.h"

namespace pinfall {

namespace {

// Whether the class or one of its bases is called `name`.
bool IsOfType(const ComponentType& type, const std::string& name) {
    // The walk starts at the class itself and follows the base pointers, so a rule that names a
    // base class also matches the classes derived from it.
    for (const ComponentType* t = &type; t != nullptr; t = t->base) {
        if (t->name == name) {
            return true;
        }
    }
    return false;
}

// The transform a field of `component` names (a transform, an object or a component), or
// null. Read once, when the component is first seen.
Transform* TransformField(const Component& component, const std::string& field) {
    const FieldInfo* info = component.Type().FindField(field);
    // An unknown field, a list or a field without a getter gives null, which the callers take as
    // nothing to watch.
    if (info == nullptr || info->list || !info->get) {
        return nullptr;
    }
    const FieldValue value = info->get(component);
    if (value.empty()) {
        return nullptr;
    }
    if (const auto* t = std::get_if<Transform*>(&value[0])) {
        return *t;
    }
    if (const auto* o = std::get_if<Object*>(&value[0]); o != nullptr && *o != nullptr) {
        return &(*o)->GetTransform();
    }
    if (const auto* c = std::get_if<Component*>(&value[0]); c != nullptr && *c != nullptr) {
        return &(*c)->GetTransform();
    }
    return nullptr;
}

bool IsActive(const Transform& t) {
    return t.GetObject().ActiveInHierarchy();
}

bool IsPin(const Object& object) {
    const auto* visual = object.GetComponent<MeshRenderer>();
    return visual != nullptr && visual->GetShape() == MeshRenderer::Shape::Pin;
}

// The amount a wallet display shows, if it shows one.
bool ParseAmount(const std::string& text, float& amount) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const float value = std::strtof(begin, &end);
    // strtof reads a leading number and ignores the rest: "12.5k" gives 12.5, while "$5" fails
    // because no digit comes first. The finite test turns away texts such as "inf" and "nan",
    // which strtof accepts.
    if (end == begin || !std::isfinite(value)) {
        return false;
    }
    amount = value;
    return true;
}

}  // namespace

// The wallet and the pins get no silent look here: the wallet sets its baseline in the first
// Observe, and the pins have no earlier state to compare with.
SoundObserver::SoundObserver(Scene& scene, AudioService& audio, SoundRules rules)
    : scene_(scene), audio_(audio), rules_(std::move(rules)) {
    // Start times far in the past make every clatter slot count as finished, so the first clatter
    // need not wait.
    clatterStarts_.fill(-1e9);
    physics_ = scene_.FindService<PhysicsWorld>();
    if (physics_ != nullptr) {
        physics_->SetContactReporting(kContactSpeedChange);
    }
    // How things stand before the first frame: what is there already makes no sound.
    Discover();
    LookAtHands(false);
    LookAtRacks(false);
    LookAtTexts(false);
    LookAtZones(false);
    LookAtLeaves(false);
}

// The physics service is used here through a plain pointer, so it must still exist when the
// observer is destroyed.
SoundObserver::~SoundObserver() {
    if (physics_ != nullptr) {
        physics_->SetContactReporting(0.0f);
    }
}

void SoundObserver::Observe() {
    // Discovery comes first so that an object made since the last call gets its baseline in this
    // very look.
    Discover();
    LookAtHands(true);
    LookAtRacks(true);
    LookAtTexts(true);
    LookAtZones(true);
    LookAtLeaves(true);
    // The display is filled in the first frame; what it shows then is where money starts.
    LookAtWallet(walletPrimed_);
    walletPrimed_ = true;
    LookAtPins(true);
}

SoundObserver::Counts SoundObserver::Watching() const {
    Counts counts;
    counts.hands = hands_.size();
    counts.racks = racks_.size();
    counts.texts = texts_.size();
    counts.zones = zones_.size();
    counts.leaves = leaves_.size();
    counts.wallet = static_cast<bool>(walletLabel_);
    return counts;
}

// Walks back from the end to the last sequence number already handled: with 40 handled and 39, 40,
// 42, 43 in the list, it stops at 40 and visits 42 and 43. Templates are not watched but still
// move the mark on, so they are not looked at again.
void SoundObserver::Discover() {
    // Objects are kept in creation order, so the new ones are at the end.
    const auto& objects = scene_.Objects();
    std::size_t first = objects.size();
    while (first > 0 && objects[first - 1]->Sequence() > lastSequence_) {
        --first;
    }
    for (std::size_t i = first; i < objects.size(); ++i) {
        Object& object = *objects[i];
        lastSequence_ = std::max(lastSequence_, object.Sequence());
        if (!object.IsTemplate()) {
            Watch(object);
        }
    }
}

void SoundObserver::Watch(Object& object) {
    for (const auto& component : object.Components()) {
        WatchComponent(*component);
    }
}

// The first matching rule wins and ends the search, even when the field it names is null, so the
// order of the tests decides for a type that fits several rules.
void SoundObserver::WatchComponent(Component& component) {
    if (auto* text = dynamic_cast<WorldText*>(&component)) {
        // A text that already shows the strike wording is stored as such, so it must change away
        // and back before it cheers.
        texts_.push_back({Ref<WorldText>(text), false, text->GetText() == rules_.strikeText});
        return;
    }
    const ComponentType& type = component.Type();
    for (const auto& carrier : rules_.carriers) {
        if (IsOfType(type, carrier.type)) {
            if (Transform* hand = TransformField(component, rules_.handField)) {
                HandWatch watch{Ref<Transform>(hand), carrier.volume, false, {}};
                // Room set aside here is kept when the list is cleared at each look, so a hand
                // with up to 16 children needs no further allocation.
                watch.children.reserve(16);
                hands_.push_back(std::move(watch));
            }
            return;
        }
    }
    if (IsOfType(type, rules_.rackType)) {
        if (Transform* rack = TransformField(component, rules_.rackField)) {
            RackWatch watch{Ref<Transform>(rack), false, {}};
            watch.balls.reserve(8);
            racks_.push_back(std::move(watch));
        }
        return;
    }
    if (IsOfType(type, rules_.doorType)) {
        for (const auto& field : rules_.leafFields) {
            if (Transform* leaf = TransformField(component, field)) {
                // Starting from the present rotation keeps a door that already stands open from
                // counting as turning.
                leaves_.push_back({Ref<Transform>(leaf), leaf->LocalRotation(), false, false});
            }
        }
        return;
    }
    for (const auto& zone : rules_.zoneTypes) {
        if (IsOfType(type, zone)) {
            Object& object = component.GetObject();
            // The position is copied because the fanfare plays after the zone object is gone.
            zones_.push_back({Ref<Object>(&object), object.GetTransform().Position(), false});
            return;
        }
    }
    // One wallet is followed at a time; another is taken only once the reference to the first is
    // empty.
    if (!walletOwner_ && IsOfType(type, rules_.walletType)) {
        walletOwner_ = &component;
        WatchWallet(component);
    }
}

// Sets the baseline again from whatever the label shows now, so finding a label makes no sound by
// itself. Without a readable amount walletKnown_ stays false, and the next readable one becomes
// the baseline.
void SoundObserver::WatchWallet(Component& component) {
    walletLabel_ = nullptr;
    walletKnown_ = false;
    Transform* icon = TransformField(component, rules_.walletField);
    if (icon == nullptr || icon->Parent() == nullptr) {
        return;
    }
    // The display writes the amount into the first label on the icon's parent or below.
    walletLabel_ = icon->Parent()->GetObject().GetComponentInChildren<Text>();
    if (walletLabel_) {
        walletText_ = walletLabel_->GetText();
        walletKnown_ = ParseAmount(walletText_, walletAmount_);
    }
}

void SoundObserver::LookAtHands(bool sound) {
    for (HandWatch& w : hands_) {
        Transform* hand = w.hand.Get();
        if (hand == nullptr) {
            continue;
        }
        const bool active = IsActive(*hand);
        const auto& children = hand->Children();
        // The hand must be active now and at the last look, so a hand that is switched on with
        // things already in it stays silent.
        if (sound && active && w.wasActive) {
            for (const Transform* child : children) {
                const std::uint64_t seq = child->GetObject().Sequence();
                // Children are compared by sequence number: {5, 6} becoming {5, 6, 9} plays one
                // sound, and two newcomers play two.
                if (std::find(w.children.begin(), w.children.end(), seq) == w.children.end()) {
                    audio_.Play(SoundEffect::PickUp, w.volume, PanOf(hand->Position()));
                }
            }
        }
        // The list is refreshed on silent and inactive looks too; otherwise children that came
        // during them would sound later.
        w.children.clear();
        for (const Transform* child : children) {
            w.children.push_back(child->GetObject().Sequence());
        }
        w.wasActive = active;
    }
    std::erase_if(hands_, [](const HandWatch& w) { return !w.hand; });
}

void SoundObserver::LookAtRacks(bool sound) {
    // A ball at rest lies where it lay at the last two looks: the glide into the slot moves
    // it every frame until it is there.
    constexpr int kStillLooks = 2;
    for (RackWatch& w : racks_) {
        Transform* rack = w.rack.Get();
        if (rack == nullptr) {
            continue;
        }
        const bool active = IsActive(*rack);
        // Marks every ball as unseen; the loop over the children sets the mark again, and balls
        // still unmarked at the end have left the rack and are forgotten. One that returns counts
        // as new and can clunk again.
        for (Resting& ball : w.balls) {
            ball.seen = false;
        }
        for (const Transform* child : rack->Children()) {
            const std::uint64_t seq = child->GetObject().Sequence();
            const Vec3 position = child->LocalPosition();
            auto known = std::find_if(w.balls.begin(), w.balls.end(),
                                      [seq](const Resting& r) { return r.sequence == seq; });
            if (known == w.balls.end()) {
                // Balls already there when the observer first looks have long come to rest.
                w.balls.push_back({seq, position, 0, !sound || !w.wasActive, true});
                continue;
            }
            known->seen = true;
            // The position is local to the rack, so moving the whole rack does not disturb a
            // resting ball. A ball first seen at A, then at B three times, counts 0, 0, 1, 2 and
            // clunks at the fourth look.
            if (position == known->lastPosition) {
                ++known->stillLooks;
            } else {
                known->stillLooks = 0;
                known->lastPosition = position;
            }
            if (!known->rested && known->stillLooks >= kStillLooks) {
                // Set even when no sound is played, so a ball that settles in an inactive rack
                // does not clunk once the rack is shown. It is not reset by later movement within
                // the rack.
                known->rested = true;
                if (sound && active) {
                    audio_.Play(SoundEffect::RackClunk, 0.9f, PanOf(child->Position()));
                }
            }
        }
        std::erase_if(w.balls, [](const Resting& r) { return !r.seen; });
        w.wasActive = active;
    }
    std::erase_if(racks_, [](const RackWatch& w) { return !w.rack; });
}

void SoundObserver::LookAtTexts(bool sound) {
    for (TextWatch& w : texts_) {
        WorldText* text = w.text.Get();
        if (text == nullptr) {
            continue;
        }
        const bool active = text->IsActiveAndEnabled();
        const bool strike = text->GetText() == rules_.strikeText;
        // Only the change to the strike wording counts, so the cheer plays once however long the
        // text stays up, and not when a hidden text is switched on already showing it.
        if (sound && strike && !w.wasStrike && active && w.wasActive) {
            audio_.Play(SoundEffect::StrikeCheer, 1.0f, PanOf(text->GetTransform().Position()));
        }
        w.wasStrike = strike;
        w.wasActive = active;
    }
    std::erase_if(texts_, [](const TextWatch& w) { return !w.text; });
}

void SoundObserver::LookAtZones(bool sound) {
    for (ZoneWatch& w : zones_) {
        Object* zone = w.zone.Get();
        if (zone == nullptr) {
            // A zone that vanishes counts as bought only if it was once seen active; one removed
            // while still hidden makes no sound.
            if (sound && w.forSale) {
                audio_.Play(SoundEffect::ZoneFanfare, 1.0f, PanOf(w.lastPosition));
            }
            continue;
        }
        // A zone waiting to be destroyed is not recorded, so the position kept is that of the last
        // look before its removal.
        if (zone->ActiveInHierarchy() && !zone->IsDestroyPending()) {
            w.forSale = true;
            w.lastPosition = zone->GetTransform().Position();
        }
    }
    std::erase_if(zones_, [](const ZoneWatch& w) { return !w.zone; });
}

void SoundObserver::LookAtLeaves(bool sound) {
    for (LeafWatch& w : leaves_) {
        Transform* leaf = w.leaf.Get();
        if (leaf == nullptr) {
            continue;
        }
        const bool active = IsActive(*leaf);
        const Quat rotation = leaf->LocalRotation();
        // The comparison is exact, and only the first look of a turn sounds: rotations A, A, B, C,
        // C, D play at B and again at D, since the pause at C ends the first turn.
        const bool turning = !(rotation == w.lastRotation);
        if (sound && turning && !w.turning && active && w.wasActive) {
            audio_.Play(SoundEffect::DoorSwing, 0.7f, PanOf(leaf->Position()));
        }
        w.turning = turning;
        w.lastRotation = rotation;
        w.wasActive = active;
    }
    std::erase_if(leaves_, [](const LeafWatch& w) { return !w.leaf; });
}

void SoundObserver::LookAtWallet(bool sound) {
    if (!walletLabel_) {
        // The label may come later (or the display's owner was replaced); look again now
        // and then rather than every frame.
        if (walletOwner_ && scene_.GetTime().realTime >= walletRetryAt_) {
            walletRetryAt_ = scene_.GetTime().realTime + 1.0;
            WatchWallet(*walletOwner_);
        }
        return;
    }
    const std::string& text = walletLabel_->GetText();
    // An unchanged text leaves before any parsing, which is the usual case.
    if (text == walletText_) {
        return;
    }
    walletText_ = text;
    float amount = 0.0f;
    if (!ParseAmount(walletText_, amount)) {
        // Forgetting the amount makes the next number a fresh baseline: 50, then a text without a
        // number, then 80 stays silent.
        walletKnown_ = false;
        return;
    }
    // Only a rise rings: 50 to 80 plays, while 80 to 30 just lowers the baseline.
    if (sound && walletKnown_ && amount > walletAmount_) {
        audio_.Play(SoundEffect::CashChing, 0.8f, 0.0f);
    }
    walletAmount_ = amount;
    walletKnown_ = true;
}

void SoundObserver::LookAtPins(bool sound) {
    if (physics_ == nullptr) {
        return;
    }
    for (const ContactHit& hit : physics_->ContactHits()) {
        const Rigidbody* body = hit.body.Get();
        if (body == nullptr || !IsPin(body->GetObject())) {
            continue;
        }
        // Each position is weighted by its impulse, so the sound comes from where the hardest hits
        // were: impulse 3 at x = 0 and 1 at x = 4 give x = 1.
        clatterImpulse_ += hit.impulse;
        clatterWeightedPosition_ =
            clatterWeightedPosition_ + body->GetTransform().Position() * hit.impulse;
    }
    if (clatterImpulse_ < kQuietestClatter) {
        // Stray knocks too soft to hear do not add up over a long quiet time.
        if (physics_->ContactHits().empty()) {
            clatterImpulse_ = 0.0f;
            clatterWeightedPosition_ = {};
        }
        return;
    }
    const double now = scene_.GetTime().realTime;
    // The oldest of the clatters that may sound together decides whether one more fits.
    double* oldest = std::min_element(clatterStarts_.begin(), clatterStarts_.end());
    const double newest = *std::max_element(clatterStarts_.begin(), clatterStarts_.end());
    // Two waits apply: the gap since the newest start, and the full 0.45 s since the oldest. With
    // the oldest at 10.0, nothing new starts before 10.45, so no more clatters overlap than there
    // are slots.
    if (now - newest < kClatterGap || now - *oldest < SoundBank::kClatterSeconds) {
        return;  // the hits wait and join the next clatter
    }
    if (sound) {
        // The square root lifts the softer hits: a quarter of kLoudestClatter gives volume 0.5,
        // not 0.25. Anything above kLoudestClatter stays at 1, and the floor of 0.15 below keeps
        // weak clatters audible.
        const float loudness = std::sqrt(std::min(1.0f, clatterImpulse_ / kLoudestClatter));
        const Vec3 where = clatterWeightedPosition_ * (1.0f / clatterImpulse_);
        audio_.Play(SoundEffect::PinClatter, std::max(0.15f, loudness), PanOf(where));
        *oldest = now;
    }
    clatterImpulse_ = 0.0f;
    clatterWeightedPosition_ = {};
}

// Maps the horizontal screen position to a pan: at width 1920, x = 1440 gives 0.5 across and a pan
// of 0.35. Without a camera or screen the sound stays in the middle.
float SoundObserver::PanOf(Vec3 world) {
    if (!camera_) {
        camera_ = Camera::Main(scene_);
    }
    const Screen* screen = scene_.FindService<Screen>();
    if (!camera_ || screen == nullptr) {
        return 0.0f;
    }
    const Vec3 point = camera_->WorldToScreenPoint(world);
    // A point at or behind the camera has no useful screen position, so it is centred too.
    if (point.z <= 0.0f) {
        return 0.0f;
    }
    // Not fully to one side: both ears hear everything on screen.
    const float across = point.x / static_cast<float>(screen->Width()) * 2.0f - 1.0f;
    return 0.7f * std::clamp(across, -1.0f, 1.0f);
}

}  // namespace pinfall
