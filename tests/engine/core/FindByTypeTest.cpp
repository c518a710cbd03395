// Finding components by type: the scene's index must answer exactly as a scan of every
// object would, at every moment a game component can ask, including inside hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/ComponentType.h"
#include "support/CaseName.h"
#include "support/TestWorld.h"

namespace pinfall::test {
namespace {

// Interfaces and classes in a small hierarchy, so that one component is found as several
// types: a jukebox is a lamp, something that glows and something that sounds.
class IGlow {
  public:
    virtual ~IGlow() = default;
    virtual float Brightness() const = 0;
};
// Like IGlow, this does not derive from Component. A search for it has to cast across from the
// component to the interface, so the pointer found can hold another address than the component's
// own.
class ISound {
  public:
    virtual ~ISound() = default;
    virtual float Volume() const = 0;
};

class Lamp : public Component, public IGlow {
    PINFALL_COMPONENT(Lamp)
  public:
    float Brightness() const override { return 1.0f; }
};
const ComponentType& Lamp::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<Lamp>("Lamp").Build();
    return type;
}

class Speaker : public Component, public ISound {
    PINFALL_COMPONENT(Speaker)
  public:
    float Volume() const override { return 0.5f; }
};
const ComponentType& Speaker::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<Speaker>("Speaker").Build();
    return type;
}

class Jukebox : public Lamp, public ISound {
    PINFALL_COMPONENT(Jukebox)
  public:
    float Volume() const override { return 1.0f; }
};
const ComponentType& Jukebox::StaticType() {
    // Lamp's description is not named as the base here, yet a search for Lamp must return a
    // Jukebox. What counts is the C++ class, as in the dynamic_cast of the scans.
    static const ComponentType type = ComponentTypeBuilder<Jukebox>("Jukebox").Build();
    return type;
}

// The searches of today's scan, the answers the index must give.
template <class T>
T* ScanFirst(const Scene& scene) {
    // Goes through the objects in the scene's order and through the components in each object's
    // order, so the first match is the first on the earliest object. An object switched off itself
    // or through a parent is passed over with all its components.
    for (const auto& object : scene.Objects()) {
        if (object == nullptr || !object->ActiveInHierarchy()) {
            continue;
        }
        for (const auto& c : object->Components()) {
            // The cast also succeeds for subclasses and interfaces. The component's own switch is
            // tested apart from its object's, since either can hide it.
            if (auto* found = dynamic_cast<T*>(c.get()); found != nullptr && c->Enabled()) {
                return found;
            }
        }
    }
    return nullptr;
}
// The same walk under the same conditions as ScanFirst. The two must change together, or Compare
// would report differences that do not come from the index.
template <class T>
std::vector<T*> ScanAll(const Scene& scene) {
    std::vector<T*> out;
    for (const auto& object : scene.Objects()) {
        if (object == nullptr || !object->ActiveInHierarchy()) {
            continue;
        }
        for (const auto& c : object->Components()) {
            if (auto* found = dynamic_cast<T*>(c.get()); found != nullptr && c->Enabled()) {
                out.push_back(found);
            }
        }
    }
    return out;
}

// Compares the index with the scan for the types asked about so far. A type is added at a
// moment the sequence chooses, so its list is made at that point of the run.
class Comparison {
  public:
    // The types a test can ask about, in the order they are added.
    static constexpr int kTypeCount = 7;

    // Once added, a type is compared at every later check, so its list has to stay right through
    // all changes that follow. The cap holds the count at 7 when the random steps ask more often
    // than there are types.
    void AskNextType() { asked_ = std::min(asked_ + 1, kTypeCount); }
    void AskAllTypes() { asked_ = kTypeCount; }

    // Compares every asked type; a difference is written down with `where`.
    void Check(const Scene& scene, const std::string& where) {
        // Compares types 0 to asked_ - 1: with asked_ at 3 these are Lamp, ISound and Component.
        // The default case stands for index 6, so a further type needs a case of its own and a
        // higher kTypeCount.
        for (int type = 0; type < asked_; ++type) {
            switch (type) {
                case 0:
                    Compare<Lamp>(scene, where, "Lamp");
                    break;
                case 1:
                    Compare<ISound>(scene, where, "ISound");
                    break;
                case 2:
                    Compare<Component>(scene, where, "Component");
                    break;
                case 3:
                    Compare<Jukebox>(scene, where, "Jukebox");
                    break;
                case 4:
                    Compare<IGlow>(scene, where, "IGlow");
                    break;
                case 5:
                    Compare<Speaker>(scene, where, "Speaker");
                    break;
                default:
                    Compare<const Lamp>(scene, where, "const Lamp");
                    break;
            }
        }
    }
    const std::vector<std::string>& Differences() const { return differences_; }
    // Comparisons made from inside hooks.
    int hookChecks = 0;

  private:
    // Asks the scene in three ways, by returned list, by filled list and by first match, and holds
    // each against the scan. Comparing the vectors compares the order as well, so the right
    // components in the wrong order count as a difference.
    template <class T>
    void Compare(const Scene& scene, const std::string& where, const char* type) {
        std::vector<T*> all = scene.FindAll<T>();
        std::vector<T*> filled(3, nullptr);  // stale contents that FindAll(out) must replace
        scene.FindAll(filled);
        std::vector<T*> expected = ScanAll<T>(scene);
        bool same =
            scene.FindFirst<T>() == ScanFirst<T>(scene) && all == expected && filled == expected;
        // Keeps the first five differences, so one that comes back after every step does not flood
        // the failure message. The two counts in the text can be equal, when only the order or the
        // first match differs.
        if (!same && differences_.size() < 5) {
            differences_.push_back(where + ": " + type + " found " + std::to_string(all.size()) +
                                   ", the scan " + std::to_string(expected.size()));
        }
    }

    // At zero Check compares nothing, so changes can pile up in the scene before the first type is
    // asked for.
    int asked_ = 0;
    std::vector<std::string> differences_;
};

// A component that compares the searches from inside every hook it receives, where the
// game's components search most.
class Watcher : public Component {
    PINFALL_COMPONENT(Watcher)
  public:
    // Static because watchers are made by AddComponent and by Copy, which leave the player no
    // place to hand each one a pointer. It is not owned, and null silences the hooks. Only one
    // player at a time can use it.
    static inline Comparison* comparison = nullptr;

  protected:
    void OnCreate() override { Check("creation hook"); }
    void OnEnable() override { Check("enable hook"); }
    void OnDisable() override { Check("disable hook"); }
    void OnFirstFrame() override { Check("first-frame hook"); }
    void OnDestroy() override { Check("destroy hook"); }

  private:
    void Check(const char* hook) {
        if (comparison != nullptr) {
            // Counted before comparing, so the number tells that hooks ran even while no type has
            // been asked for.
            ++comparison->hookChecks;
            comparison->Check(GetScene(), hook);
        }
    }
};
const ComponentType& Watcher::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<Watcher>("Watcher").Build();
    return type;
}

// A component that changes its object from its hooks: it adds a lamp when enabled, and
// switches the first other component of its object when it is destroyed.
class Meddler : public Component {
    PINFALL_COMPONENT(Meddler)
  protected:
    void OnEnable() override {
        // Without this test every further enable would add another lamp. The lamp is added while
        // the object is being enabled, so its component list grows in the middle of the scene's
        // own work.
        if (GetObject().GetComponent<Lamp>() == nullptr) {
            GetObject().AddComponent<Lamp>();
        }
    }
    void OnDestroy() override {
        for (const auto& c : GetObject().Components()) {
            if (c.get() != this) {
                // Leaves the loop straight after the switch. SetEnabled can run hooks that add a
                // component to this object, and the list being walked must not be used after that.
                c->SetEnabled(!c->Enabled());
                return;
            }
        }
    }
};
const ComponentType& Meddler::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<Meddler>("Meddler").Build();
    return type;
}

// How often each step of a random sequence comes up, relative to the others.
struct StepWeights {
    // The defaults add up to 35, so a create comes up in about 6 of 35 steps, or 17 percent. A
    // weight of 0 leaves that step out.
    int create = 6;
    int createTemplate = 1;
    int addComponent = 8;
    int destroyObject = 2;
    int destroyComponent = 2;
    int setActive = 4;
    int setEnabled = 4;
    int reparent = 3;
    int copy = 2;
    int frame = 2;
    int askType = 1;
};

// One row of the comparison: a named mix of steps, run with several seeds.
struct SequenceCase {
    const char* name;
    int steps;
    int startAt;  // the step at which the scene starts; beyond `steps` it never does
    StepWeights weights;
};
void PrintTo(const SequenceCase& c, std::ostream* out) {
    *out << c.name;
}

// Plays a random sequence of scene changes, comparing after each one.
class SequencePlayer {
  public:
    // Watchers report to this player from here on. The world already exists at this point, but the
    // player has put nothing in it yet.
    SequencePlayer(const SequenceCase& row, unsigned seed) : row_(row), random_(seed) {
        Watcher::comparison = &comparison_;
    }
    // Runs before the members are destroyed, so a world that is still there would be torn down
    // with silent watchers. Play resets the world itself, while the pointer is still set, to have
    // those last hooks compared.
    ~SequencePlayer() { Watcher::comparison = nullptr; }

    void Play() {
        const StepWeights& w = row_.weights;
        // The place in this list is the kind number that Play(int) switches on, from 0 for create
        // to 10 for askType. Moving or adding an entry needs the same change in that switch.
        std::discrete_distribution<int> pick({double(w.create), double(w.createTemplate),
                                              double(w.addComponent), double(w.destroyObject),
                                              double(w.destroyComponent), double(w.setActive),
                                              double(w.setEnabled), double(w.reparent),
                                              double(w.copy), double(w.frame), double(w.askType)});
        for (int step = 0; step < row_.steps; ++step) {
            // The start comes before the change of the same step: with startAt 0 the scene starts
            // empty, and with 60 it starts after 60 steps have been played on it.
            if (step == row_.startAt) {
                world_->Start();
            }
            const int kind = pick(random_);
            Play(kind);
            comparison_.Check(world_->scene, "after step " + std::to_string(step) + " (kind " +
                                                 std::to_string(kind) + ")");
        }
        // Types whose turn never came get their lists made now, from a scene with a long history.
        // In a row whose askType weight is 0 this is the first comparison of any type, so all
        // seven lists are made late.
        comparison_.AskAllTypes();
        comparison_.Check(world_->scene, "at the end");
        world_.reset();  // the scene's own teardown runs the hooks one last time
    }
    const Comparison& Result() const { return comparison_; }

  private:
    void Play(int kind) {
        Scene& scene = world_->scene;
        switch (kind) {
            case 0: {
                Object* parent = Chance(0.6) ? AnyObject() : nullptr;
                Keep(scene.CreateObject("object", parent ? &parent->GetTransform() : nullptr));
                break;
            }
            case 1:
                Keep(scene.CreateTemplate("template"));
                break;
            case 2:
                if (Object* o = AnyObject()) {
                    AddAny(*o);
                }
                break;
            case 3:
                if (Object* o = AnyObject()) {
                    // The object stays in objects_ until it is really gone, so later steps can
                    // still pick, change or copy one that is already doomed.
                    scene.Destroy(*o);
                }
                break;
            case 4:
                if (Component* c = AnyComponent()) {
                    scene.Destroy(*c);
                }
                break;
            case 5:
                if (Object* o = AnyObject()) {
                    o->SetActive(Chance(0.5));
                }
                break;
            case 6:
                if (Component* c = AnyComponent()) {
                    c->SetEnabled(Chance(0.5));
                }
                break;
            case 7:
                if (Object* o = AnyObject()) {
                    Object* parent = Chance(0.8) ? AnyObject() : nullptr;
                    // A parent taken from the object's own subtree would close a loop, so such a
                    // pick is dropped and the step changes nothing.
                    if (parent == nullptr || !parent->GetTransform().IsChildOf(o->GetTransform())) {
                        o->GetTransform().SetParent(parent ? &parent->GetTransform() : nullptr,
                                                    Chance(0.5));
                    }
                }
                break;
            case 8:
                if (Object* original = AnyObject()) {
                    Object* parent = Chance(0.5) ? AnyObject() : nullptr;
                    // The children of the copy are kept as well, so later steps can pick them too.
                    // Unlike a reparenting step, this one may choose a parent inside the original.
                    KeepSubtree(scene.Copy(*original, parent ? &parent->GetTransform() : nullptr));
                }
                break;
            case 9:
                // Destruction takes effect at the end of a frame, so the weight of this step
                // decides how long doomed objects linger among the others.
                world_->Step();
                break;
            default:
                comparison_.AskNextType();
                break;
        }
    }

    void AddAny(Object& o) {
        switch (std::uniform_int_distribution<int>(0, 5)(random_)) {
            case 0:
                o.AddComponent<Lamp>();
                break;
            case 1:
                o.AddComponent<Speaker>();
                break;
            case 2:
                o.AddComponent<Jukebox>();
                break;
            case 3:
                o.AddComponent<Watcher>();
                break;
            case 4:
                o.AddComponent<Meddler>();
                break;
            default:
                // Switched off right after it was added, so a list that has just taken the lamp in
                // must drop it again.
                o.AddComponent<Lamp>().SetEnabled(false);
                break;
        }
    }
    // Draws from the same generator as the choice of steps, so the seed fixes the whole run. One
    // extra draw anywhere changes everything after it.
    bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
    void Keep(Object& o) { objects_.emplace_back(&o); }
    void KeepSubtree(Object& o) {
        Keep(o);
        for (std::size_t i = 0; i < o.GetTransform().ChildCount(); ++i) {
            KeepSubtree(o.GetTransform().Child(i).GetObject());
        }
    }
    Object* AnyObject() {
        // A reference to a destroyed object reads as absent, so this leaves only objects that
        // still exist. It has to come before the empty test, because size() - 1 on an empty list
        // would wrap round to a huge index.
        std::erase_if(objects_, [](const Ref<Object>& o) { return !o; });
        if (objects_.empty()) {
            return nullptr;
        }
        std::uniform_int_distribution<std::size_t> index(0, objects_.size() - 1);
        return objects_[index(random_)].Get();
    }
    Component* AnyComponent() {
        Object* o = AnyObject();
        // An object without components gives null, and the step that asked then does nothing. The
        // test also keeps size() - 1 below from wrapping round.
        if (o == nullptr || o->Components().empty()) {
            return nullptr;
        }
        std::uniform_int_distribution<std::size_t> index(0, o->Components().size() - 1);
        return o->Components()[index(random_)].get();
    }

    // Held by reference, so the row must outlive the player. The test passes its own parameter,
    // which does.
    const SequenceCase& row_;
    std::mt19937 random_;
    Comparison comparison_;  // outlives the world, whose teardown still compares
    std::unique_ptr<TestWorld> world_ = std::make_unique<TestWorld>();
    std::vector<Ref<Object>> objects_;
};

class FindByTypeSequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(FindByTypeSequence, AnswersAsAScanOfEveryObjectWould) {
    // The seeds are fixed and each gets a new player and world, so a failing seed can be run again
    // on its own.
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SequencePlayer player(GetParam(), seed);
        player.Play();
        EXPECT_EQ(player.Result().Differences(), std::vector<std::string>{}) << "seed " << seed;
        // A row whose scene starts must have compared from inside hooks, or the run would have
        // missed the moments that matter most. NeverStarted has startAt 1000 against 300 steps and
        // is let off.
        if (GetParam().startAt < GetParam().steps) {
            EXPECT_GT(player.Result().hookChecks, 0) << "seed " << seed;
        }
    }
}

// Begins with the default weights and lets the caller change only those its row is about.
StepWeights Weights(std::function<void(StepWeights&)> change) {
    StepWeights w;
    change(w);
    return w;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, FindByTypeSequence,
    testing::Values(SequenceCase{"Balanced", 400, 60, {}},
                    SequenceCase{"NeverStarted", 300, 1000, {}},
                    SequenceCase{"StartedEmpty", 400, 0, {}},
                    SequenceCase{"ActivationAndParents", 500, 40, Weights([](StepWeights& w) {
                                     // These three now hold 30 of a total of 54, so more than half
                                     // of the steps switch something on or off or move it to
                                     // another parent.
                                     w.setActive = 12;
                                     w.setEnabled = 8;
                                     w.reparent = 10;
                                 })},
                    SequenceCase{"CopiesAndDestruction", 400, 30, Weights([](StepWeights& w) {
                                     // Copies, destruction and frames hold 22 of a total of 49
                                     // here. Frames are raised along with destruction, since
                                     // nothing doomed goes away without one.
                                     w.copy = 6;
                                     w.destroyObject = 5;
                                     w.destroyComponent = 5;
                                     w.frame = 6;
                                 })},
                    SequenceCase{"TypesAskedLate", 400, 30,
                                 Weights([](StepWeights& w) { w.askType = 0; })}),
    CaseName());

// A component that writes down, from its hooks, whether the scene finds it.
class SelfFinder : public Component {
    PINFALL_COMPONENT(SelfFinder)
  public:
    // Shared by all finders and set by SelfFinderLog; null turns the writing off.
    static inline std::vector<std::string>* log = nullptr;

  protected:
    void OnCreate() override { Write("Create"); }
    void OnEnable() override { Write("Enable"); }
    void OnDisable() override { Write("Disable"); }
    void OnDestroy() override { Write("Destroy"); }

  private:
    void Write(const char* hook) {
        if (log != nullptr) {
            // Compares with this very component, so a second finder earlier in the scene would
            // make this one write "missing". The tests below keep to one finder in each scene.
            bool found = GetScene().FindFirst<SelfFinder>() == this;
            log->push_back(std::string(hook) + (found ? ":found" : ":missing"));
        }
    }
};
const ComponentType& SelfFinder::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<SelfFinder>("SelfFinder").Build();
    return type;
}

// Points the finders' hooks at its own list for as long as it lives. Declare it before the world,
// as the tests below do: locals are destroyed in reverse order, so hooks run by the world's
// teardown still have a list to write to.
struct SelfFinderLog {
    std::vector<std::string> entries;
    SelfFinderLog() { SelfFinder::log = &entries; }
    ~SelfFinderLog() { SelfFinder::log = nullptr; }
    // Empties the list while returning it, so each call gives only what was written since the last
    // one.
    std::vector<std::string> Take() { return std::exchange(entries, {}); }
};

using Log = std::vector<std::string>;

TEST(FindByType, FindsAComponentFromItsCreationOnAndUntilTheEndOfItsDestructionFrame) {
    SelfFinderLog log;
    TestWorld world;
    world.Start();
    EXPECT_EQ(world.scene.FindFirst<SelfFinder>(), nullptr);  // the type's list exists now
    Object& o = world.scene.CreateObject("o");
    SelfFinder& made = o.AddComponent<SelfFinder>();
    // No step has run since AddComponent, so both hooks ran inside it, and the component could be
    // found before its creation hook began.
    EXPECT_EQ(log.Take(), (Log{"Create:found", "Enable:found"}));
    EXPECT_EQ(world.scene.FindFirst<SelfFinder>(), &made) << "in the frame it was made";

    world.scene.Destroy(o);
    EXPECT_EQ(world.scene.FindFirst<SelfFinder>(), &made) << "until the frame ends";
    world.Step();
    // The component is taken out of the search only after its last hook has run, which is why both
    // lines say found.
    EXPECT_EQ(log.Take(), (Log{"Disable:found", "Destroy:found"}));
    EXPECT_EQ(world.scene.FindFirst<SelfFinder>(), nullptr);
    EXPECT_TRUE(world.scene.FindAll<SelfFinder>().empty());
}

TEST(FindByType, SwitchedOffComponentsAreMissingInTheirOwnHooks) {
    SelfFinderLog log;
    TestWorld world;
    Object& parent = world.scene.CreateObject("parent");
    Object& child = world.scene.CreateObject("child", &parent.GetTransform());
    SelfFinder& finder = child.AddComponent<SelfFinder>();
    world.Start();
    log.Take();

    // Four switches write two lines. Turning the parent off disables the finder, which is already
    // missing by then. Disabling the hidden finder writes nothing, nor does the parent's return
    // while the finder is off. Enabling it at last writes the second line, with the finder found.
    parent.SetActive(false);
    finder.SetEnabled(false);
    parent.SetActive(true);
    finder.SetEnabled(true);
    EXPECT_EQ(log.Take(), (Log{"Disable:missing", "Enable:found"}));
    world.scene.Destroy(finder);
    world.Step();
    EXPECT_EQ(log.Take(), (Log{"Disable:found", "Destroy:found"}))
        << "a component destroyed alone is found by its own destruction hooks";
    EXPECT_EQ(world.scene.FindFirst<SelfFinder>(), nullptr);
}

TEST(FindByType, InactiveParentsHideTheirSubtreeAndOrderStaysCreationOrder) {
    TestWorld world;
    Object& first = world.scene.CreateObject("first");
    Object& second = world.scene.CreateObject("second");
    Object& third = world.scene.CreateObject("third", &second.GetTransform());
    Lamp& onSecond = second.AddComponent<Lamp>();
    Jukebox& onThird = third.AddComponent<Jukebox>();
    world.Start();
    // Added last but on the first object: the first object's components come first.
    Lamp& onFirst = first.AddComponent<Lamp>();
    EXPECT_EQ(world.scene.FindAll<Lamp>(), (std::vector<Lamp*>{&onFirst, &onSecond, &onThird}));

    second.SetActive(false);
    EXPECT_EQ(world.scene.FindAll<Lamp>(), (std::vector<Lamp*>{&onFirst}));
    EXPECT_EQ(world.scene.FindFirst<ISound>(), nullptr) << "the child is inactive in the hierarchy";

    // The first object comes back after the second, so an index that put returning components at
    // the end would give onSecond, onThird, onFirst.
    first.SetActive(false);
    second.SetActive(true);
    first.SetActive(true);
    EXPECT_EQ(world.scene.FindAll<Lamp>(), (std::vector<Lamp*>{&onFirst, &onSecond, &onThird}))
        << "back in creation order, not in the order they came back";
    EXPECT_EQ(world.scene.FindFirst<ISound>(), &onThird);

    // With third now below first, switching first off hides both onFirst and onThird and leaves
    // onSecond alone.
    third.GetTransform().SetParent(&first.GetTransform());
    first.SetActive(false);
    EXPECT_EQ(world.scene.FindAll<IGlow>(), (std::vector<IGlow*>{&onSecond}))
        << "a reparented child follows its new parent";
}

TEST(FindByType, TemplatesAreNeverFoundAndTheirCopiesAreAtOnce) {
    TestWorld world;
    Object& shelf = world.scene.CreateTemplate("shelf");
    // The lamp sits on a child, so being a template has to reach down from the root to the objects
    // below it.
    Object& lampObject = world.scene.CreateObject("lamp", &shelf.GetTransform());
    lampObject.AddComponent<Lamp>();
    world.Start();
    EXPECT_EQ(world.scene.FindFirst<Lamp>(), nullptr);

    Object& copy = world.scene.Copy(shelf);
    Lamp* copied = copy.GetTransform().Child(0).GetObject().GetComponent<Lamp>();
    // Exactly one entry: the copied lamp is there without a step in between, and the template's
    // own lamp is still left out.
    EXPECT_EQ(world.scene.FindAll<Lamp>(), (std::vector<Lamp*>{copied}));
    lampObject.AddComponent<Speaker>();
    EXPECT_EQ(world.scene.FindFirst<Speaker>(), nullptr) << "added to a template";
}

TEST(FindByType, FillingACallersVectorReplacesWhatWasInIt) {
    TestWorld world;
    Speaker& speaker = world.scene.CreateObject("speaker").AddComponent<Speaker>();
    Jukebox& jukebox = world.scene.CreateObject("jukebox").AddComponent<Jukebox>();
    world.Start();
    // Three old entries against two matches: a fill that only wrote over the front would leave one
    // of them behind.
    std::vector<ISound*> found{&jukebox, &jukebox, &jukebox};
    world.scene.FindAll(found);
    EXPECT_EQ(found, (std::vector<ISound*>{&speaker, &jukebox}));
}

}  // namespace
}  // namespace pinfall::test
