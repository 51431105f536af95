// Stand-in for the maker's event-filter library: the interval, in days,
// of the providers' periodic event. It answers from a fixture file under
// KESTA_ROOT ("/var/lib/nrx-standin/evfilters.txt", Key=Value lines), read
// afresh at every call; without the file every call fails with 1:
//   InitResult=N      what init returns (default 0);
//   IntervalResult=N  what getTimeIntervalEV returns (default 0);
//   IntervalDays=N    the day count it writes on success (0 to 255,
//                     default 0; another value makes the call fail).
#pragma once

namespace NRX {

class NRXEVFilters {
public:
    // 0 when the library is ready.
    static int init();
    // Writes the interval in days and returns 0; anything else leaves
    // `days` as it is.
    static int getTimeIntervalEV(unsigned char *days);
    static int close();
};

}  // namespace NRX
