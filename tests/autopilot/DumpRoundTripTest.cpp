#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "app/autopilot/Autopilot.h"
#include "app/autopilot/BalanceRecorder.h"
#include "game/customers/Customer.h"
#include "game/customers/CustomerController.h"
#include "game/customers/ITill.h"
#include "game/lane/Track.h"
#include "game/player/Player.h"
#include "platform/core/ComponentType.h"
#include "platform/core/FrameLoop.h"
#include "scene/SceneDump.h"
#include "support/BusyAlley.h"
#include "support/CaseName.h"
#include "support/Seeds.h"

namespace pinfall::test {
namespace {

// The alley played by the autopilot, with the balance books and the soak's checks kept as a
// headless soak keeps them: the shipped level, or a dump of a run of it.
struct PilotedAlley {
    explicit PilotedAlley(const std::string& text, std::uint64_t seed) : world(text, true, seed) {
        if (world.loaded) {
            world.Start();
            pilot = std::make_unique<Autopilot>(world.scene);
            world.loop.SetPointerSource(pilot.get());
            books = std::make_unique<BalanceRecorder>(world.scene);
            books->FollowPilot(*pilot);
        }
    }
    // Plays whole frames; every game minute of this run the soak's checks.
    void Play(double seconds) {
        const auto frames = static_cast<int>(std::lround(seconds / kHeadlessFrameSeconds));
        for (int i = 0; i < frames; ++i) {
            world.Step();
            books->Observe(pilot->CurrentTask() == Autopilot::Task::Idle);
            if (++frames_ % kFramesPerMinute == 0) {
                books->CheckMinute(0);
            }
        }
    }
    const std::vector<std::string>& Failures() const { return books->Failures(); }
    double Wallet() const { return world.ThePlayer().Cash(); }

    static constexpr int kFramesPerMinute = 3600;
    GameTestScene world;
    std::unique_ptr<Autopilot> pilot;
    std::unique_ptr<BalanceRecorder> books;
    int frames_ = 0;
};

// A number field of `component` (an integer or a float one).
double NumberField(const Component& component, const char* name) {
    const FieldScalar value = component.Type().FindField(name)->get(component).at(0);
    if (const int* whole = std::get_if<int>(&value)) {
        return *whole;
    }
    return std::get<float>(value);
}

// The limits the first frame raises once per lane and cafe in play.
struct Limits {
    double maxCustomers = 0;
    double itemLimit = 0;
    Limits(double customers, double items) : maxCustomers(customers), itemLimit(items) {}
    explicit Limits(const Scene& scene)
        : maxCustomers(NumberField(*scene.FindFirst<CustomerController>(), "_maxCustomers")),
          itemLimit(NumberField(*scene.FindFirst<Player>(), "_itemLimit")) {}
    bool operator==(const Limits&) const = default;
    friend void PrintTo(const Limits& limits, std::ostream* out) {
        *out << "at most " << limits.maxCustomers << " customers, " << limits.itemLimit
             << " items in hand";
    }
};

// Where two dumps first part, as the line of each; empty when they read the same.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::size_t line = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) {
            const std::size_t endA = a.find('\n', i);
            const std::size_t endB = b.find('\n', i);
            return "line " + std::to_string(line) + ":\n" + a.substr(start, endA - start) + "\n" +
                   b.substr(start, endB - start);
        }
        if (a[i] == '\n') {
            ++line;
            start = i + 1;
        }
    }
    return a.size() == b.size() ? std::string() : "one dump is longer";
}

class DumpRoundTrip : public ::testing::TestWithParam<Seed> {};

// How many moments apart the play-ons are: PINFALL_DUMPS_PLAY_ON_EVERY when it holds a
// whole number from 1 up, else `fallback`.
int PlayOnEvery(int fallback) {
    const char* text = std::getenv("PINFALL_DUMPS_PLAY_ON_EVERY");
    if (text == nullptr) {
        return fallback;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= 1 && value <= 1000 ? static_cast<int>(value)
                                                                      : fallback;
}

// Every dump the game writes loads, dumps again unchanged before it plays a frame, and plays
// on as the same game: with the limits the first frames raised raised once, not twice, and,
// over ten more game minutes from some of the moments, with the soak's checks holding (money
// adds up, nobody stuck) and the limits those minutes reach matching the run that went on.
TEST_P(DumpRoundTrip, DumpsAlongAGameReloadAndPlayOnAsTheSameGame) {
    const std::uint64_t seed = GetParam().value;
    PilotedAlley run(ShippedAlley(), seed);
    ASSERT_TRUE(run.world.loaded) << run.world.Problems();
    // Fifty moments over the first 25 minutes of a game, from before the first zone is bought
    // to a busy alley with helpers; every tenth plays on for ten minutes.
#if defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers, which run ten times slower, ten moments and one play-on a seed.
    constexpr int kMoments = 10;
    constexpr double kSpacing = 150.0;
    constexpr int kPlayOnEvery = 10;
#else
    constexpr int kMoments = 50;
    constexpr double kSpacing = 30.0;
    constexpr int kPlayOnEvery = 10;
#endif
    // CI's own step plays on from every moment (PINFALL_DUMPS_PLAY_ON_EVERY=1); the suite's
    // runs, four of them in CI, from every tenth.
    const int playOnEvery = PlayOnEvery(kPlayOnEvery);
    constexpr double kPlayOn = 600.0;
    constexpr int kMomentsPerPlayOn = static_cast<int>(kPlayOn / kSpacing);
    struct Later {
        int moment = 0;  // when the run that went on reaches the same time
        double startWallet = 0.0;
        double wallet = 0.0;
        Limits limits{0.0, 0.0};
    };
    std::vector<Later> later;
    for (int moment = 1; moment <= kMoments + kMomentsPerPlayOn; ++moment) {
        run.Play(kSpacing);
        ASSERT_TRUE(run.Failures().empty()) << run.Failures().front();
        for (const Later& reloaded : later) {
            if (reloaded.moment == moment) {
                EXPECT_EQ(reloaded.limits, Limits(run.world.scene))
                    << "the limits departed after a reload at "
                    << (moment - kMomentsPerPlayOn) * kSpacing << " s";
                // How far the money departs: printed, as the two games draw differently.
                std::printf(
                    "seed %llu, reloaded at %4.0f s: wallet %+8.2f against %+8.2f\n",
                    static_cast<unsigned long long>(seed), (moment - kMomentsPerPlayOn) * kSpacing,
                    reloaded.wallet - reloaded.startWallet, run.Wallet() - reloaded.startWallet);
            }
        }
        if (moment > kMoments) {
            continue;
        }
        const std::string dump = DumpScene(run.world.scene);
        PilotedAlley reloaded(dump, seed);
        ASSERT_TRUE(reloaded.world.loaded) << "at " << run.world.Now() << " s:\n"
                                           << reloaded.world.Problems();
        EXPECT_EQ(FirstDifference(dump, DumpScene(reloaded.world.scene)), "")
            << "a dump reloaded and dumped before a frame reads differently, at " << run.world.Now()
            << " s";
        // One frame of each: the resume hooks run in the reloaded game, the first-frame hooks
        // still pending in the other (a lane bought this frame) run there. A payment tick,
        // which starts again from its beginning after a reload, buys nothing in the reloaded
        // game's first frame; where the other bought something in it, the limits may differ.
        const std::size_t purchases = run.books->Purchases().size();
        reloaded.Play(kHeadlessFrameSeconds);
        run.Play(kHeadlessFrameSeconds);
        if (run.books->Purchases().size() == purchases) {
            EXPECT_EQ(Limits(reloaded.world.scene), Limits(run.world.scene))
                << "limits raised again after a reload at " << run.world.Now() << " s";
        }
        if (moment % playOnEvery == 0) {
            const double startWallet = run.Wallet();
            reloaded.Play(kPlayOn - kHeadlessFrameSeconds);
            EXPECT_TRUE(reloaded.Failures().empty())
                << "reloaded at " << run.world.Now() << " s: " << reloaded.Failures().front();
            later.push_back({moment + kMomentsPerPlayOn, startWallet, reloaded.Wallet(),
                             Limits(reloaded.world.scene)});
        }
    }
}

// What a customer is doing, as a dump holds it: its mode, that mode's step, where it stands,
// and the lane place or seat it holds.
struct Doing {
    Customer::ModeName mode = Customer::ModeName::None;
    int step = -1;
    Vec3 at;
    int lane = -1;   // the lane's place among the lanes, while at one
    int place = -1;  // its place in that lane's queue, 0 the head
    std::string seat;
    bool operator==(const Doing&) const = default;
    friend void PrintTo(const Doing& doing, std::ostream* out) {
        *out << "mode " << static_cast<int>(doing.mode) << " step " << doing.step << " at ("
             << doing.at.x << ", " << doing.at.y << ", " << doing.at.z << ") lane " << doing.lane
             << " place " << doing.place << " seat '" << doing.seat << "'";
    }
};

Doing DoingOf(const Scene& scene, const Customer& customer) {
    Doing doing;
    doing.mode = customer.CurrentModeName();
    // Positions to a ten-thousandth of a unit, past the float noise of reading them back.
    const Vec3 at = customer.GetTransform().Position();
    doing.at = {std::round(at.x * 1e4f) / 1e4f, std::round(at.y * 1e4f) / 1e4f,
                std::round(at.z * 1e4f) / 1e4f};
    switch (doing.mode) {
        case Customer::ModeName::Bowling: {
            doing.step = static_cast<int>(customer.BowlingStep());
            const std::vector<Track*> lanes = scene.FindAll<Track>();
            for (std::size_t i = 0; i < lanes.size(); ++i) {
                const auto& queue = lanes[i]->OrderCustomers();
                for (std::size_t k = 0; k < queue.size(); ++k) {
                    if (queue[k].Get() == &customer) {
                        doing.lane = static_cast<int>(i);
                        doing.place = static_cast<int>(k);
                    }
                }
            }
            break;
        }
        case Customer::ModeName::Cafe:
            doing.step = static_cast<int>(customer.CafeStep());
            doing.seat = customer.CafeTarget() ? customer.CafeTarget()->GetObject().Name() : "";
            break;
        case Customer::ModeName::Exit:
            doing.step = static_cast<int>(customer.ExitStep());
            break;
        default:
            break;
    }
    return doing;
}

// The customers in the alley, in the scene's order (a reloaded dump keeps it).
std::vector<Customer*> CustomersOf(const Scene& scene) {
    std::vector<Customer*> customers;
    for (const auto& object : scene.Objects()) {
        if (object != nullptr && !object->IsTemplate() && object->ActiveInHierarchy()) {
            if (Customer* customer = object->GetComponent<Customer>()) {
                customers.push_back(customer);
            }
        }
    }
    return customers;
}

// The three moments a dump must carry a customer through.
enum class Midway { InTheQueue, BallRolling, Eating };

const char* NameOf(Midway moment) {
    switch (moment) {
        case Midway::InTheQueue:
            return "queued behind another";
        case Midway::BallRolling:
            return "bowling, its ball rolling";
        case Midway::Eating:
            return "eating";
    }
    return "";
}

bool IsAt(const Customer& customer, Midway moment) {
    if (customer.IsInMode<CustomerBowling>()) {
        const Track* lane = customer.Lane();
        if (lane == nullptr) {
            return false;
        }
        if (moment == Midway::InTheQueue) {
            const auto& queue = lane->OrderCustomers();
            return customer.BowlingStep() == CustomerBowling::GameType::Order && queue.size() > 1 &&
                   queue.front().Get() != &customer;
        }
        return moment == Midway::BallRolling &&
               customer.BowlingStep() == CustomerBowling::GameType::Game && lane->IsPlay() &&
               lane->CustomerPlayer() == &customer;
    }
    return moment == Midway::Eating && customer.IsInMode<CustomerCafe>() &&
           customer.CafeStep() == CustomerCafe::Step::Served && customer.EquipPoint() != nullptr &&
           customer.EquipPoint()->ChildCount() > 0;
}

// True while the customer walks to a till to pay for its game or meal.
bool IsGoingToPay(const Customer& customer) {
    return (customer.IsInMode<CustomerBowling>() &&
            customer.BowlingStep() == CustomerBowling::GameType::Cashier) ||
           (customer.IsInMode<CustomerCafe>() && customer.CafeStep() == CustomerCafe::Step::ToPay);
}

// A customer dumped in the queue, with its ball rolling or while eating reloads in the same
// mode and step at the same place (and so does everyone else in the alley), finishes that
// game or meal and pays for it once (a game for the pins its lane counted), and the reloaded
// alley plays on with the soak's checks holding.
TEST_P(DumpRoundTrip, ACustomerDumpedMidGameOrMealResumesItAndPaysOnce) {
    const std::uint64_t seed = GetParam().value;
    PilotedAlley run(ShippedAlley(), seed);
    ASSERT_TRUE(run.world.loaded) << run.world.Problems();
    constexpr double kLongest = 1800.0;  // every case comes within half an hour of play
    constexpr double kToPay = 120.0;     // a game or meal ends and is paid within this
    std::vector<Midway> pending{Midway::InTheQueue, Midway::BallRolling, Midway::Eating};
    while (!pending.empty() && run.world.Now() < kLongest) {
        run.Play(kHeadlessFrameSeconds);
        ASSERT_TRUE(run.Failures().empty()) << run.Failures().front();
        const std::vector<Customer*> customers = CustomersOf(run.world.scene);
        for (auto moment = pending.begin(); moment != pending.end(); ++moment) {
            std::size_t index = customers.size();
            for (std::size_t i = 0; i < customers.size() && index == customers.size(); ++i) {
                index = IsAt(*customers[i], *moment) ? i : customers.size();
            }
            if (index == customers.size()) {
                continue;
            }
            SCOPED_TRACE(std::string("a customer ") + NameOf(*moment) + " at " +
                         std::to_string(run.world.Now()) + " s");
            const Customer& original = *customers[index];
            const int pinsSoFar = original.Lane() ? original.Lane()->GetScore() : 0;
            PilotedAlley reloaded(DumpScene(run.world.scene), seed);
            ASSERT_TRUE(reloaded.world.loaded) << reloaded.world.Problems();
            const std::vector<Customer*> again = CustomersOf(reloaded.world.scene);
            ASSERT_EQ(again.size(), customers.size());
            for (std::size_t i = 0; i < customers.size(); ++i) {
                EXPECT_EQ(DoingOf(reloaded.world.scene, *again[i]),
                          DoingOf(run.world.scene, *customers[i]))
                    << "customer " << i << " of " << customers.size();
            }
            // Its first frame resumes the mode it was dumped in, at the same step.
            const Doing dumped = DoingOf(run.world.scene, original);
            Ref<Customer> followed(again[index]);
            reloaded.Play(kHeadlessFrameSeconds);
            ASSERT_TRUE(followed);
            const Doing resumed = DoingOf(reloaded.world.scene, *followed);
            EXPECT_EQ(resumed.mode, dumped.mode);
            EXPECT_EQ(resumed.step, dumped.step);
            const bool inThatMode = *moment == Midway::Eating
                                        ? followed->IsInMode<CustomerCafe>()
                                        : followed->IsInMode<CustomerBowling>();
            EXPECT_TRUE(inThatMode) << "the customer's running mode is not the one it names";
            // Played on until it has paid and set off on whatever it does next.
            int payments = 0;
            bool paying = false;
            const double until = reloaded.world.Now() + kToPay;
            while (followed && reloaded.world.Now() < until && payments == 0) {
                reloaded.Play(kHeadlessFrameSeconds);
                if (!followed) {
                    break;
                }
                if (paying && !IsGoingToPay(*followed)) {
                    ++payments;
                    if (*moment == Midway::BallRolling) {
                        EXPECT_EQ(followed->Pins(), pinsSoFar)
                            << "paid for other pins than its lane counted at the dump";
                    }
                }
                paying = IsGoingToPay(*followed);
            }
            EXPECT_EQ(payments, 1) << "the reloaded customer did not pay for its "
                                   << (*moment == Midway::Eating ? "meal" : "game");
            reloaded.Play(kToPay - kHeadlessFrameSeconds);
            EXPECT_TRUE(reloaded.Failures().empty()) << reloaded.Failures().front();
            EXPECT_EQ(reloaded.books->CheckMoney(), "");
            pending.erase(moment);
            break;
        }
    }
    for (const Midway moment : pending) {
        ADD_FAILURE() << "no customer was " << NameOf(moment) << " in the first " << kLongest
                      << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(EverySeed, DumpRoundTrip,
                         ::testing::Values(Seed{1}, Seed{2}, Seed{3}, Seed{4}, Seed{5}, Seed{6},
                                           Seed{7}, Seed{8}, Seed{9}, Seed{10}),
                         CaseName());

}  // namespace
}  // namespace pinfall::test
