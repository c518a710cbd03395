// The engine's physics against bare Bullet on the same work: the eight-lane hall's bodies
// (bench/scenes/eight-lanes.json) copied twice into Bullet's own world
// (bench/baseline/BareBulletWorld), once given the settings the engine gives Bullet (its
// broadphase and handling of bounds, solver passes and sleep rule) and once as Bullet comes;
// all three stepped frame by frame in one process on the same seeded throws, each lane bowled
// as its customers bowl. Reports what a frame of each costs, the ratios (the headline against
// Bullet given the same settings: what the engine's own code costs or saves), and what the
// throws knocked down on each side. The run fails when the engine's pins a throw, or its share
// of throws that fell half the rack or more, drift more than 5 % from Bullet's at its defaults,
// so that no saving, of the settings or of the engine's code, changes how the game plays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "baseline/BareBulletWorld.h"
#include "common/QuickRun.h"
#include "game/customers/CustomerBowling.h"
#include "game/lane/Track.h"
#include "platform/core/FrameLoop.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "support/GameTestScene.h"

namespace pinfall {
namespace {

constexpr int kPinsPerLane = 10;
// A bowler's hand on the bowling spot, from the lane's origin.
constexpr Vec3 kRelease{0.0f, 1.0f, 5.35f};
// Where a lane's ball waits between throws, frozen, touching nothing.
constexpr Vec3 kParked{0.0f, 3.0f, 1.0f};
// Between the end of one throw's scoring and the next throw: the next bowler fetching a
// ball and stepping up (the game's customers take longer).
constexpr double kMinGapSeconds = 4.0;
constexpr double kMaxGapSeconds = 8.0;
// The greatest drift of the engine's outcomes from bare Bullet's.
constexpr double kMostDrift = 0.05;
// A throw that fells this many pins or more counts as a good one.
constexpr int kGoodThrowPins = 5;

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// One throw as a customer's release makes it (CustomerBowling::ForceBall), and the wait
// before the lane's next one.
struct Throw {
    float speed = 0.0f;
    float offset = 0.0f;
    double gap = 0.0;
};

// The seeded throws of one lane, the same sequence on both sides whatever they knock down.
class LaneThrows {
  public:
    explicit LaneThrows(unsigned seed) : random_(seed) {}
    Throw Next() {
        std::uniform_real_distribution<float> speed(CustomerBowling::kMinThrowSpeed,
                                                    CustomerBowling::kMaxThrowSpeed);
        std::uniform_real_distribution<float> offset(-CustomerBowling::kDefaultOffsetX,
                                                     CustomerBowling::kDefaultOffsetX);
        std::uniform_real_distribution<double> gap(kMinGapSeconds, kMaxGapSeconds);
        Throw t;
        t.speed = speed(random_);
        t.offset = offset(random_);
        t.gap = gap(random_);
        return t;
    }
    double FirstThrow() { return std::uniform_real_distribution<double>(0.0, 4.0)(random_); }

  private:
    std::mt19937 random_;
};

// What the throws knocked down, throw by throw: pins[lane][k] for the lane's k-th throw.
struct Outcome {
    int throws = 0;
    int strikes = 0;
    long pins = 0;
    std::vector<std::vector<int>> byLane;
    double StrikeRate() const { return throws > 0 ? static_cast<double>(strikes) / throws : 0.0; }
    double PinsPerThrow() const { return throws > 0 ? static_cast<double>(pins) / throws : 0.0; }
    // The share of throws that felled `least` pins or more.
    double ShareAtLeast(int least) const {
        int count = 0;
        for (const std::vector<int>& lane : byLane) {
            count += static_cast<int>(
                std::count_if(lane.begin(), lane.end(), [least](int p) { return p >= least; }));
        }
        return throws > 0 ? static_cast<double>(count) / throws : 0.0;
    }
};

// How far the engine's mean of `measure` over the throws lies from bare Bullet's, as a
// fraction of bare Bullet's, and how far chance alone would take it: two standard errors of
// the throw-by-throw differences (the same throw on both sides), as the same fraction. A
// measure is worth checking only where chance stays well inside the limit: with strikes in one
// throw of twenty-five, a few strikes more or less over a thousand throws is already 5 %.
struct Drift {
    double drift = 0.0;
    double chance = 0.0;
};
template <class Measure>
Drift DriftOf(const Outcome& engine, const Outcome& baseline, Measure measure) {
    double sumEngine = 0.0;
    double sumBaseline = 0.0;
    std::vector<double> differences;
    for (std::size_t lane = 0; lane < engine.byLane.size(); ++lane) {
        const std::size_t n = std::min(engine.byLane[lane].size(), baseline.byLane[lane].size());
        for (std::size_t k = 0; k < n; ++k) {
            const double e = measure(engine.byLane[lane][k]);
            const double b = measure(baseline.byLane[lane][k]);
            sumEngine += e;
            sumBaseline += b;
            differences.push_back(e - b);
        }
    }
    Drift d;
    const double n = static_cast<double>(differences.size());
    if (n < 2 || sumBaseline <= 0.0) {
        d.drift = d.chance = 1.0;
        return d;
    }
    const double meanDifference = (sumEngine - sumBaseline) / n;
    double squares = 0.0;
    for (double x : differences) {
        squares += (x - meanDifference) * (x - meanDifference);
    }
    const double standardError = std::sqrt(squares / (n - 1) / n);
    const double baselineMean = sumBaseline / n;
    d.drift = std::fabs(meanDifference) / baselineMean;
    d.chance = 2.0 * standardError / baselineMean;
    return d;
}

// A lane's place and its bodies as the scene made them.
struct LaneLayout {
    Vec3 origin;
    Vec3 forward, right, up;
    std::array<Rigidbody*, kPinsPerLane> pins{};
    std::array<Vec3, kPinsPerLane> pinPositions{};
    std::array<Quat, kPinsPerLane> pinRotations{};
    Rigidbody* ball = nullptr;
};

// The engine's side: the scene's own bodies through the Rigidbody calls the lane makes, and
// the physics stage alone.
class EngineSide {
  public:
    EngineSide(test::GameTestScene& world, const std::vector<LaneLayout>& lanes)
        : physics_(world.scene.Service<PhysicsWorld>()), lanes_(lanes) {
        time_ = world.scene.GetTime();
        time_.deltaTime = kHeadlessFrameSeconds;
    }
    void FreezePins(int lane, bool frozen) {
        for (Rigidbody* pin : lanes_[lane].pins) {
            pin->SetKinematic(frozen);
            if (frozen) {
                pin->SetVelocity(Vec3::Zero());
            }
        }
    }
    // As an upgraded lane stands its pins again (Track::RefreshPin).
    void RefreshPins(int lane) {
        const LaneLayout& l = lanes_[lane];
        for (int i = 0; i < kPinsPerLane; ++i) {
            Rigidbody& pin = *l.pins[i];
            pin.SetKinematic(true);
            pin.GetTransform().SetPosition(l.pinPositions[i]);
            pin.GetTransform().SetRotation(l.pinRotations[i]);
            pin.SetVelocity(Vec3::Zero());
            pin.SetKinematic(false);
            pin.SetDownAtRest();
        }
    }
    void ThrowBall(int lane, Vec3 from, Vec3 velocity) {
        Rigidbody& ball = *lanes_[lane].ball;
        ball.GetTransform().SetPosition(from);
        ball.SetKinematic(false);
        ball.SetVelocity(velocity);
    }
    void ParkBall(int lane) {
        Rigidbody& ball = *lanes_[lane].ball;
        ball.SetKinematic(true);
        ball.GetTransform().SetPosition(lanes_[lane].origin + kParked);
    }
    float PinSpeed(int lane, int pin) const { return lanes_[lane].pins[pin]->Velocity().Length(); }
    Vec3 BallPosition(int lane) const { return lanes_[lane].ball->GetTransform().Position(); }
    void StepFrame() { physics_.StepPhysics(time_); }
    std::size_t AwakeBodies() const { return physics_.AwakeBodyCount(); }

  private:
    PhysicsWorld& physics_;
    const std::vector<LaneLayout>& lanes_;
    Time time_;
};

// Bare Bullet's side: the copies of the same bodies, driven the same way.
class BaselineSide {
  public:
    BaselineSide(bench::BareBulletWorld& world, const std::vector<LaneLayout>& lanes,
                 float fixedStep, int maxSteps)
        : world_(world), lanes_(lanes), fixedStep_(fixedStep), maxSteps_(maxSteps) {
        for (const LaneLayout& l : lanes) {
            std::array<btRigidBody*, kPinsPerLane> pins{};
            for (int i = 0; i < kPinsPerLane; ++i) {
                pins[i] = &world.BodyOf(*l.pins[i]);
            }
            pins_.push_back(pins);
            balls_.push_back(&world.BodyOf(*l.ball));
        }
    }
    void FreezePins(int lane, bool frozen) {
        for (btRigidBody* pin : pins_[lane]) {
            world_.SetKinematic(*pin, frozen);
        }
    }
    void RefreshPins(int lane) {
        const LaneLayout& l = lanes_[lane];
        for (int i = 0; i < kPinsPerLane; ++i) {
            btRigidBody& pin = *pins_[lane][i];
            world_.SetKinematic(pin, true);
            world_.Place(pin, l.pinPositions[i], l.pinRotations[i]);
            world_.SetKinematic(pin, false);
            world_.SetDownAtRest(pin);
        }
    }
    void ThrowBall(int lane, Vec3 from, Vec3 velocity) {
        btRigidBody& ball = *balls_[lane];
        world_.Place(ball, from, Quat::Identity());
        world_.SetKinematic(ball, false);
        world_.SetVelocity(ball, velocity);
    }
    void ParkBall(int lane) {
        btRigidBody& ball = *balls_[lane];
        world_.SetKinematic(ball, true);
        world_.Place(ball, lanes_[lane].origin + kParked, Quat::Identity());
    }
    float PinSpeed(int lane, int pin) const {
        return pins_[lane][pin]->getLinearVelocity().length();
    }
    Vec3 BallPosition(int lane) const {
        const btVector3& p = balls_[lane]->getWorldTransform().getOrigin();
        return {p.x(), p.y(), p.z()};
    }
    void StepFrame() { world_.StepFrame(kHeadlessFrameSeconds, fixedStep_, maxSteps_); }
    std::size_t AwakeBodies() const { return world_.AwakeBodyCount(); }

  private:
    bench::BareBulletWorld& world_;
    const std::vector<LaneLayout>& lanes_;
    std::vector<std::array<btRigidBody*, kPinsPerLane>> pins_;
    std::vector<btRigidBody*> balls_;
    float fixedStep_;
    int maxSteps_;
};

// The lanes bowled on one side as the game's lanes score a throw (Track): the pins come
// alive with the throw, a pin faster than the lane's fall speed counts as down, scoring ends
// two seconds after the throw or a second and a half after the last pin counted, then the
// pins freeze and are stood again the next frame, as an upgraded lane does.
template <class Side>
class Bowling {
  public:
    Bowling(Side& side, const std::vector<LaneLayout>& lanes, int throwsPerLane, unsigned seed)
        : side_(side), layouts_(lanes), throwsPerLane_(throwsPerLane) {
        for (std::size_t i = 0; i < lanes.size(); ++i) {
            Lane lane{LaneThrows(seed + static_cast<unsigned>(i))};
            lane.nextThrow = lane.throws.FirstThrow();
            lanes_.push_back(lane);
        }
        outcome_.byLane.resize(lanes.size());
    }

    bool Done() const {
        for (const Lane& lane : lanes_) {
            if (lane.playing || lane.thrown < throwsPerLane_) {
                return false;
            }
        }
        return true;
    }

    // Runs one frame; returns the seconds the side's physics took.
    double Frame() {
        for (std::size_t i = 0; i < lanes_.size(); ++i) {
            BeforeFrame(static_cast<int>(i));
        }
        const auto start = std::chrono::steady_clock::now();
        side_.StepFrame();
        const double spent = Seconds(std::chrono::steady_clock::now() - start);
        now_ += kHeadlessFrameSeconds;
        for (std::size_t i = 0; i < lanes_.size(); ++i) {
            AfterFrame(static_cast<int>(i));
        }
        awake_ += static_cast<double>(side_.AwakeBodies());
        ++frames_;
        return spent;
    }

    const Outcome& Result() const { return outcome_; }
    double MeanAwake() const { return frames_ > 0 ? awake_ / frames_ : 0.0; }

  private:
    struct Lane {
        LaneThrows throws;
        int thrown = 0;
        bool playing = false;
        bool ballOut = false;
        bool refresh = false;
        double nextThrow = 0.0;
        double playEnd = 0.0;
        double gap = 0.0;
        std::array<bool, kPinsPerLane> counted{};
        int count = 0;
    };

    void BeforeFrame(int i) {
        Lane& lane = lanes_[i];
        if (lane.refresh) {
            side_.RefreshPins(i);
            lane.refresh = false;
        }
        if (lane.playing || lane.thrown >= throwsPerLane_ || now_ < lane.nextThrow) {
            return;
        }
        const Throw t = lane.throws.Next();
        const LaneLayout& l = layouts_[i];
        side_.FreezePins(i, false);
        side_.ThrowBall(i, l.origin + kRelease, l.forward * t.speed - l.up + l.right * t.offset);
        ++lane.thrown;
        lane.playing = true;
        lane.ballOut = true;
        lane.gap = t.gap;
        lane.playEnd = now_ + Track::kPlayEndFirstSeconds;
        lane.counted.fill(false);
        lane.count = 0;
    }

    void AfterFrame(int i) {
        Lane& lane = lanes_[i];
        if (!lane.playing) {
            return;
        }
        for (int p = 0; p < kPinsPerLane; ++p) {
            if (!lane.counted[p] && side_.PinSpeed(i, p) > Track::kFallSpeed) {
                lane.counted[p] = true;
                ++lane.count;
                lane.playEnd = now_ + Track::kPlayEndAfterPinSeconds;
            }
        }
        if (lane.ballOut) {
            // The pit takes the ball (the game destroys it there).
            const Vec3 at = side_.BallPosition(i) - layouts_[i].origin;
            if ((at.y < 0.0f && at.z > 25.0f) || at.y < -5.0f) {
                side_.ParkBall(i);
                lane.ballOut = false;
            }
        }
        if (now_ + 1e-9 < lane.playEnd) {
            return;
        }
        side_.FreezePins(i, true);
        if (lane.ballOut) {
            side_.ParkBall(i);
            lane.ballOut = false;
        }
        ++outcome_.throws;
        outcome_.pins += lane.count;
        outcome_.strikes += lane.count == kPinsPerLane ? 1 : 0;
        outcome_.byLane[i].push_back(lane.count);
        lane.playing = false;
        lane.refresh = true;
        lane.nextThrow = now_ + lane.gap;
    }

    Side& side_;
    const std::vector<LaneLayout>& layouts_;
    int throwsPerLane_;
    std::vector<Lane> lanes_;
    Outcome outcome_;
    double now_ = 0.0;
    double awake_ = 0.0;
    long frames_ = 0;
};

// The eight-lane hall of bench/scenes/eight-lanes.json without its customers (the throws
// are the bench's own), started, with a ball for each lane waiting frozen beside it.
struct QuietAlley {
    QuietAlley() : world(test::ReadFixture("../../bench/scenes/eight-lanes.json"), true) {
        if (!world.loaded) {
            throw std::runtime_error(world.Problems());
        }
        world.Named("Spawn point").SetActive(false);
        world.Start();
        world.Step();  // the lanes take their pins
        const Object* ballTemplate = nullptr;
        for (const auto& object : world.scene.Objects()) {
            if (object != nullptr && object->IsTemplate() && object->Name() == "Ball") {
                ballTemplate = object.get();
            }
        }
        for (Track* track : world.scene.FindAll<Track>()) {
            LaneLayout l;
            const Transform& t = track->GetTransform();
            l.origin = t.Position();
            l.forward = t.Forward();
            l.right = t.Right();
            l.up = t.Up();
            if (track->Pins().size() != kPinsPerLane) {
                throw std::runtime_error("a lane without its ten pins");
            }
            for (int i = 0; i < kPinsPerLane; ++i) {
                const Track::Pin& pin = track->Pins()[i];
                l.pins[i] = pin.Rigidbody.Get();
                l.pinPositions[i] = pin.Position;
                l.pinRotations[i] = pin.Rotation;
            }
            Object& ball = world.scene.Copy(*ballTemplate);
            ball.GetTransform().SetPosition(l.origin + kParked);
            l.ball = &ball.AddComponent<Rigidbody>();
            l.ball->SetMass(CustomerBowling::kBallMass);
            l.ball->SetKinematic(true);
            lanes.push_back(l);
        }
        world.Step();  // the balls take their places; the pins stand as a lane keeps them
        for (int i = 0; i < static_cast<int>(lanes.size()); ++i) {
            for (Rigidbody* pin : lanes[i].pins) {
                pin->SetKinematic(false);
            }
        }
    }

    test::GameTestScene world;
    std::vector<LaneLayout> lanes;
};

// The engine and bare Bullet twice, as it comes and given the engine's settings, bowl the
// same throws down eight lanes, frame by frame in turn.
void EightLanesAgainstBareBullet(benchmark::State& state) {
    // The outcome check needs its thousand throws in the quick run too.
    const int throws = 1000;
    for (auto _ : state) {
        QuietAlley alley;
        const PhysicsWorld::Settings& settings =
            alley.world.scene.Service<PhysicsWorld>().GetSettings();
        bench::BareBulletWorld defaults(alley.world.scene,
                                        bench::BareBulletWorld::Tuning::BulletDefaults());
        bench::BareBulletWorld tuned(alley.world.scene,
                                     bench::BareBulletWorld::Tuning::EngineSettings(
                                         settings.solverIterations, settings.sleepAfterSeconds));
        EngineSide engine(alley.world, alley.lanes);
        BaselineSide defaultsSide(defaults, alley.lanes, settings.fixedStep,
                                  settings.maxStepsPerFrame);
        BaselineSide tunedSide(tuned, alley.lanes, settings.fixedStep, settings.maxStepsPerFrame);
        const int perLane = (throws + static_cast<int>(alley.lanes.size()) - 1) /
                            static_cast<int>(alley.lanes.size());
        Bowling<EngineSide> engineBowling(engine, alley.lanes, perLane, 11u);
        Bowling<BaselineSide> tunedBowling(tunedSide, alley.lanes, perLane, 11u);
        Bowling<BaselineSide> defaultsBowling(defaultsSide, alley.lanes, perLane, 11u);
        double engineSeconds = 0.0;
        double tunedSeconds = 0.0;
        double defaultsSeconds = 0.0;
        long frames = 0;
        while (!engineBowling.Done() || !tunedBowling.Done() || !defaultsBowling.Done()) {
            engineSeconds += engineBowling.Frame();
            tunedSeconds += tunedBowling.Frame();
            defaultsSeconds += defaultsBowling.Frame();
            ++frames;
        }
        state.SetIterationTime(engineSeconds);
        const Outcome& e = engineBowling.Result();
        const Outcome& t = tunedBowling.Result();
        const Outcome& d = defaultsBowling.Result();
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["throws"] = e.throws;
        state.counters["bodies"] = static_cast<double>(tuned.BodyCount());
        state.counters["collision_objects"] = static_cast<double>(tuned.CollisionObjectCount());
        state.counters["engine_frame_us"] = engineSeconds / frames * 1e6;
        state.counters["same_settings_frame_us"] = tunedSeconds / frames * 1e6;
        state.counters["bullet_defaults_frame_us"] = defaultsSeconds / frames * 1e6;
        // The headline: the engine's own code against Bullet doing the same work its way.
        state.counters["engine_over_same_settings"] = engineSeconds / tunedSeconds;
        state.counters["engine_over_bullet_defaults"] = engineSeconds / defaultsSeconds;
        state.counters["engine_awake_bodies"] = engineBowling.MeanAwake();
        state.counters["same_settings_awake_bodies"] = tunedBowling.MeanAwake();
        state.counters["bullet_defaults_awake_bodies"] = defaultsBowling.MeanAwake();
        state.counters["engine_strike_rate"] = e.StrikeRate();
        state.counters["same_settings_strike_rate"] = t.StrikeRate();
        state.counters["bullet_defaults_strike_rate"] = d.StrikeRate();
        state.counters["engine_pins_per_throw"] = e.PinsPerThrow();
        state.counters["same_settings_pins_per_throw"] = t.PinsPerThrow();
        state.counters["bullet_defaults_pins_per_throw"] = d.PinsPerThrow();
        // Strikes are too rare to judge on a thousand throws (chance alone moves their rate
        // by about a quarter), so they are shown, not checked.
        const Drift strikes =
            DriftOf(e, d, [](int pins) { return pins == kPinsPerLane ? 1.0 : 0.0; });
        state.counters["strike_rate_drift"] = strikes.drift;
        state.counters["strike_rate_chance"] = strikes.chance;
        // What is checked: the mean, and the share of throws that hit the rack properly.
        struct Check {
            const char* name;
            Drift drift;
        };
        const std::array<Check, 2> checks{{
            {"pins_per_throw", DriftOf(e, d, [](int pins) { return static_cast<double>(pins); })},
            {"good_throws",
             DriftOf(e, d, [](int pins) { return pins >= kGoodThrowPins ? 1.0 : 0.0; })},
        }};
        std::string problems;
        for (const Check& check : checks) {
            state.counters[std::string(check.name) + "_drift"] = check.drift.drift;
            state.counters[std::string(check.name) + "_chance"] = check.drift.chance;
            // A limit that chance alone could reach would judge nothing.
            if (check.drift.chance >= kMostDrift) {
                problems += std::string(check.name) + ": the throws are too few to judge, chance " +
                            "alone drifts " + std::to_string(check.drift.chance) + "; ";
            } else if (check.drift.drift > kMostDrift) {
                problems += std::string(check.name) + " drifts " +
                            std::to_string(check.drift.drift) + " from Bullet's; ";
            }
        }
        state.counters["engine_good_throws"] = e.ShareAtLeast(kGoodThrowPins);
        state.counters["bullet_defaults_good_throws"] = d.ShareAtLeast(kGoodThrowPins);
        if (!problems.empty()) {
            state.SkipWithError(("the engine's throws knock down other than bare Bullet's: " +
                                 problems + "pins a throw " + std::to_string(e.PinsPerThrow()) +
                                 " against " + std::to_string(d.PinsPerThrow()) + ", good throws " +
                                 std::to_string(e.ShareAtLeast(kGoodThrowPins)) + " against " +
                                 std::to_string(d.ShareAtLeast(kGoodThrowPins)))
                                    .c_str());
        }
    }
}
BENCHMARK(EightLanesAgainstBareBullet)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pinfall

BENCHMARK_MAIN();
