// The one clock of the agent processes.
//
// The collector's per-source timers, the main loop's periodic checks and the
// health-log feeder's record periods run from 60 seconds to 30 minutes. So
// that tests see them pass without waiting, every such timer reads this
// clock and every such wait sleeps through it. With KESTA_TIME_SCALE=N in the
// environment (N from 1 to 10000), time seen through the clock runs N times
// faster than real time from the first use in the process; unset, it is the
// real time. With KESTA_TIME_STEP=S (S from 1 up) the time stands still
// between readings instead, and each reading is S seconds after the one
// before: a test sees a period end to the second. Sleeps and time-outs keep
// the scale.
#pragma once

#include <ctime>

namespace kesta {

// Seconds since the epoch as the clock sees them.
std::time_t clock_now();

// Sleeps `seconds` of clock time (seconds / N real seconds). Returns early,
// with false, when a signal interrupts the sleep.
bool clock_sleep(double seconds);

// A time-out of `seconds` of clock time for poll(): real milliseconds,
// at least 1.
int clock_timeout_ms(double seconds);

// The scale in force (1 when unset or invalid).
unsigned clock_scale();

// The clock seconds the latest clock_sleep of this process was asked for
// (0 before the first): how long a wait is meant to be, for a test to read
// without waiting it.
double clock_last_sleep();

}  // namespace kesta
