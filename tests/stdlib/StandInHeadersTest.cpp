// The standard library parts the browser build supplies itself (cmake/web/include): the
// same expectations run natively against the real library and under node against the
// stand-ins, so the two builds read and write numbers, keep the scene document and run
// routines alike.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <coroutine>
#include <cstdint>
#include <memory_resource>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

std::string Written(float value, bool fixed) {
    char buffer[64];
    const auto [end, error] =
        fixed ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
              : std::to_chars(buffer, buffer + sizeof buffer, value);
    EXPECT_EQ(error, std::errc()) << value;
    return std::string(buffer, end);
}

TEST(StandInCharconv, FloatsAreWrittenInTheirShortestRoundTripForm) {
    struct Case {
        float value;
        const char* plain;
        const char* fixed;
    };
    const Case cases[] = {
        {0.0f, "0", "0"},
        {-0.0f, "-0", "-0"},
        {0.3f, "0.3", "0.3"},
        {1.0f, "1", "1"},
        {-2.5f, "-2.5", "-2.5"},
        {1234567.0f, "1234567", "1234567"},
        {1e10f, "1e+10", "10000000000"},
        {1.5e-7f, "1.5e-07", "0.00000015"},
        {0.001f, "0.001", "0.001"},
        // A whole number is written exactly: of the forms as short, the nearest.
        {3.4028235e38f, "3.4028235e+38", "340282346638528859811704183484516925440"},
        {1e21f, "1e+21", "1000000020040877342720"},
        {1e8f, "1e+08", "100000000"},
        {1234500000.0f, "1234499968", "1234499968"},  // as short as 1.2345e+09: fixed wins
        {9.999999e9f, "9999998976", "9999998976"},
        {1e-45f, "1e-45", "0.000000000000000000000000000000000000000000001"},
        {0.1f + 0.2f, "0.3", "0.3"},
        {16777216.0f, "16777216", "16777216"},
        {123.456f, "123.456", "123.456"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Written(c.value, false), c.plain) << c.plain;
        EXPECT_EQ(Written(c.value, true), c.fixed) << c.plain;
    }
}

TEST(StandInCharconv, ATooSmallBufferIsRefused) {
    char buffer[3];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, 123.25f);
    EXPECT_EQ(result.ec, std::errc::value_too_large);
}

TEST(StandInCharconv, DoublesAreReadAsFromCharsReadsThem) {
    struct Case {
        std::string_view text;
        std::errc error;
        double value;        // when read
        std::size_t length;  // characters taken
    };
    const Case cases[] = {
        {"1.5", std::errc(), 1.5, 3},
        {"-0.25", std::errc(), -0.25, 5},
        {"1e5", std::errc(), 1e5, 3},
        {".5", std::errc(), 0.5, 2},
        {"2.5x", std::errc(), 2.5, 3},
        {"600", std::errc(), 600.0, 3},
        {" 1", std::errc::invalid_argument, 0.0, 0},
        {"+1", std::errc::invalid_argument, 0.0, 0},
        {"0x10", std::errc(), 0.0, 1},
        {"", std::errc::invalid_argument, 0.0, 0},
        {"-", std::errc::invalid_argument, 0.0, 0},
        {"abc", std::errc::invalid_argument, 0.0, 0},
        {"1e400", std::errc::result_out_of_range, 0.0, 5},
        {"1e-400", std::errc::result_out_of_range, 0.0, 6},
        {"1e-310", std::errc(), 1e-310, 6},  // subnormal, but a double
        {"1e", std::errc(), 1.0, 1},
        {"1.5e+", std::errc(), 1.5, 3},
        {"-0x1p3", std::errc(), -0.0, 2},
        {"-inf", std::errc(), -HUGE_VAL, 4},
        {"infinity", std::errc(), HUGE_VAL, 8},
    };
    for (const Case& c : cases) {
        double value = -7.0;
        const auto result = std::from_chars(c.text.data(), c.text.data() + c.text.size(), value);
        EXPECT_EQ(result.ec, c.error) << c.text;
        if (c.error == std::errc()) {
            EXPECT_EQ(value, c.value) << c.text;
            EXPECT_EQ(static_cast<std::size_t>(result.ptr - c.text.data()), c.length) << c.text;
        } else {
            EXPECT_EQ(value, -7.0) << c.text << ": a refused text leaves the value alone";
        }
        if (c.error == std::errc::invalid_argument) {
            EXPECT_EQ(result.ptr, c.text.data()) << c.text;
        }
    }
}

TEST(StandInMemoryResource, TheArenaHandsOutAlignedMemoryAndItsContainersKeepIt) {
    std::pmr::monotonic_buffer_resource arena;
    for (std::size_t alignment : {1u, 2u, 4u, 8u, 16u}) {
        for (int i = 0; i < 50; ++i) {
            void* p = arena.allocate(static_cast<std::size_t>(i) * 3 + 1, alignment);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignment, 0u);
        }
    }
    // A large block after many small ones still comes whole.
    auto* big = static_cast<unsigned char*>(arena.allocate(100000, 8));
    big[0] = 1;
    big[99999] = 2;

    // Elements built in a pmr container take its resource, as the scene document's do.
    {
        std::pmr::vector<std::pmr::string> names(&arena);
        names.emplace_back("a name long enough to live outside the string itself");
        names.push_back(std::pmr::string("another long name that does not fit in place", &arena));
        names.resize(40, std::pmr::string("filler text that also takes the arena's memory"));
        for (const std::pmr::string& name : names) {
            EXPECT_EQ(name.get_allocator().resource(), &arena);
        }
        EXPECT_EQ(names[1], "another long name that does not fit in place");
        // A copy made without an allocator goes to the default resource.
        const std::pmr::vector<std::pmr::string> copy(names);
        EXPECT_EQ(copy.get_allocator().resource(), std::pmr::get_default_resource());
        EXPECT_EQ(copy.back(), names.back());
    }  // the containers go before their arena's memory does
    arena.release();
    EXPECT_NE(arena.allocate(16, 16), nullptr);
}

// A routine that yields 1, 2, 3 through a suspended coroutine, as the game's routines wait.
struct Counter {
    struct promise_type {
        int current = 0;
        Counter get_return_object() {
            return Counter{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(int value) {
            current = value;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { throw; }
    };
    std::coroutine_handle<promise_type> handle;
};

Counter CountToThree() {
    for (int i = 1; i <= 3; ++i) {
        co_yield i;
    }
}

TEST(StandInCoroutine, ARoutineSuspendsResumesAndFinishes) {
    Counter counter = CountToThree();
    std::vector<int> seen;
    while (true) {
        counter.handle.resume();
        if (counter.handle.done()) {
            break;
        }
        seen.push_back(counter.handle.promise().current);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    const std::coroutine_handle<> erased = counter.handle;
    EXPECT_EQ(erased.address(), counter.handle.address());
    EXPECT_TRUE(std::coroutine_handle<>::from_address(erased.address()).done());
    counter.handle.destroy();

    // The no-op coroutine is never done and does nothing when resumed.
    const std::noop_coroutine_handle noop = std::noop_coroutine();
    noop.resume();
    EXPECT_FALSE(noop.done());
    EXPECT_TRUE(static_cast<bool>(noop));
}

}  // namespace
