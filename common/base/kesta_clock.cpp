/*
 * Gives the process a wall time, sleeps and poll time-outs that two environment variables can
 * speed up or step. Both variables and the start times are read once, by the first call that needs
 * them, so later changes to the environment have no effect. Stepped readings share one counter, so
 * a reading in one thread moves the time on for the others too.
 */
#include "kesta_clock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <time.h>

namespace kesta {
namespace {

// A whole number from 1 to `max` in the environment variable; 0 when it is
// unset or holds anything else.
unsigned env_number(const char *name, unsigned max)
{
    const char *env = std::getenv(name);
    if (env == nullptr)
        return 0;
    unsigned v = 0;
    const char *end = env + std::strlen(env);
    auto [p, ec] = std::from_chars(env, end, v);
    if (ec != std::errc() || p != end || v < 1 || v > max)
        return 0;
    return v;
}

struct Origin {
    unsigned scale = std::max(env_number("KESTA_TIME_SCALE", 10000), 1u);
    unsigned step = env_number("KESTA_TIME_STEP", 0xFFFFFFFFu);
    std::time_t wall = std::time(nullptr);
    std::chrono::steady_clock::time_point mono = std::chrono::steady_clock::now();
};

const Origin &origin()
{
    static const Origin o;
    return o;
}

std::atomic<double> last_sleep{0};
std::atomic<std::uint64_t> readings{0};

}  // namespace

double clock_last_sleep() { return last_sleep.load(std::memory_order_relaxed); }

unsigned clock_scale() { return origin().scale; }

std::time_t clock_now()
{
    const Origin &o = origin();
    // The count is taken before this reading is added, so with a step of 60 the readings are wall,
    // wall + 60, wall + 120.
    if (o.step != 0)
        return o.wall + static_cast<std::time_t>(readings.fetch_add(1, std::memory_order_relaxed) * o.step);
    if (o.scale == 1)
        return std::time(nullptr);
    auto real = std::chrono::steady_clock::now() - o.mono;
    // Scaled before the cut to whole seconds: half a real second at scale 10 counts as 5 seconds,
    // not 0.
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(real * o.scale).count();
    return o.wall + static_cast<std::time_t>(secs);
}

bool clock_sleep(double seconds)
{
    last_sleep.store(seconds, std::memory_order_relaxed);
    if (seconds <= 0)
        return true;
    double real = seconds / origin().scale;
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(real);
    ts.tv_nsec = static_cast<long>((real - static_cast<double>(ts.tv_sec)) * 1e9);
    return ::nanosleep(&ts, nullptr) == 0;
}

int clock_timeout_ms(double seconds)
{
    double ms = seconds * 1000.0 / origin().scale;
    // At scale 10000 a 5 second time-out comes to 0.5 ms; cut to 0 it would make poll() return at
    // once.
    if (ms < 1)
        return 1;
    if (ms > 2147483647.0)
        return 2147483647;
    return static_cast<int>(ms);
}

}  // namespace kesta
