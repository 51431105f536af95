/*
 * Keeps a time as whole seconds plus milliseconds in a timeval, so tv_usec here does not hold
 * microseconds. Real timevals are divided by 1000 on the way in, and GetDelta multiplies by 1000
 * on the way out. A default-constructed value reads the clock through one process-wide source,
 * which set_time_source can swap. Sums and differences leave an infinite time as it is, and the
 * other comparisons are built from operator< and operator==.
 */
#include "msec.h"

#include <cstdio>
#include <ctime>

namespace vuredev {

namespace {

void system_time(timeval* now) { gettimeofday(now, nullptr); }

time_source current_source = system_time;

}  // namespace

// A null source puts the system clock back; refresh() calls the pointer without a check, so it
// must not become null.
time_source set_time_source(time_source source) {
  const time_source old = current_source;
  current_source = source ? source : system_time;
  return old;
}

void msec::refresh() {
  timeval now{};
  current_source(&now);
  m_time.tv_sec = now.tv_sec;
  m_time.tv_usec = now.tv_usec / 1000;
}

msec& msec::operator=(const timeval& t) {
  m_time.tv_sec = t.tv_sec;
  m_time.tv_usec = t.tv_usec / 1000;
  return *this;
}

msec& msec::operator+=(const timeval& t) {
  if (IsInfinite()) return *this;
  m_time.tv_usec += t.tv_usec / 1000;
  // 900 ms plus 250000 microseconds gives 1150, which carries one second and leaves 150.
  if (m_time.tv_usec >= 1000) {
    m_time.tv_sec += m_time.tv_usec / 1000;
    m_time.tv_usec %= 1000;
  }
  m_time.tv_sec += t.tv_sec;
  return *this;
}

msec& msec::operator-=(const timeval& t) {
  if (IsInfinite()) return *this;
  const long ms = t.tv_usec / 1000;
  // Borrowing first keeps the milliseconds in 0..999: 10 s 100 ms less 300 ms is 9 s 800 ms.
  if (m_time.tv_usec < ms) {
    m_time.tv_sec -= 1;
    m_time.tv_usec += 1000;
  }
  m_time.tv_usec -= ms;
  m_time.tv_sec -= t.tv_sec;
  return *this;
}

msec& msec::operator+=(std::uint32_t milliseconds) {
  timeval t{static_cast<time_t>(milliseconds / 1000),
            static_cast<suseconds_t>((milliseconds % 1000) * 1000)};
  return *this += t;
}

msec& msec::operator-=(std::uint32_t milliseconds) {
  timeval t{static_cast<time_t>(milliseconds / 1000),
            static_cast<suseconds_t>((milliseconds % 1000) * 1000)};
  return *this -= t;
}

msec::operator std::uint32_t() const {
  return static_cast<std::uint32_t>(m_time.tv_sec) * 1000u +
         static_cast<std::uint32_t>(m_time.tv_usec);
}

void msec::GetDelta(const msec& future, timeval& out) const {
  if (future.IsInfinite()) {
    out.tv_sec = 1000000000;
    out.tv_usec = 0;
    return;
  }
  if (!(future > *this)) {
    out.tv_sec = 0;
    out.tv_usec = 0;
    return;
  }
  // From 10 s 900 ms to 12 s 100 ms the parts are 2 and -800; the borrow turns them into 1 and
  // 200, so out gets 1 s 200000 us.
  long sec = future.m_time.tv_sec - m_time.tv_sec;
  long ms = future.m_time.tv_usec - m_time.tv_usec;
  if (ms < 0) {
    ms += 1000;
    --sec;
  }
  out.tv_sec = sec;
  out.tv_usec = ms * 1000;
}

// The temporary msec() is the present moment, so a deadline already past yields zero.
void msec::GetDeltaFromNow(timeval& out) const { msec().GetDelta(*this, out); }

const char* msec::get_printable() const {
  char clock[16] = {};
  const time_t t = m_time.tv_sec;
  tm local{};
  if (localtime_r(&t, &local)) std::strftime(clock, sizeof clock, "%H:%M:%S.", &local);
  std::snprintf(m_output_buffer, sizeof m_output_buffer, "%s%.3d", clock,
                static_cast<int>(m_time.tv_usec));
  return m_output_buffer;
}

bool operator==(const msec& a, const msec& b) {
  return a.m_time.tv_sec == b.m_time.tv_sec && a.m_time.tv_usec == b.m_time.tv_usec;
}
bool operator!=(const msec& a, const msec& b) { return !(a == b); }
bool operator<(const msec& a, const msec& b) {
  // Infinity is stored as -1 seconds, so it is tested before the fields are compared; otherwise it
  // would sort first.
  if (a.IsInfinite()) return false;
  if (b.IsInfinite()) return true;
  if (a.m_time.tv_sec != b.m_time.tv_sec) return a.m_time.tv_sec < b.m_time.tv_sec;
  return a.m_time.tv_usec < b.m_time.tv_usec;
}
bool operator>(const msec& a, const msec& b) { return b < a; }
bool operator<=(const msec& a, const msec& b) { return a < b || a == b; }
bool operator>=(const msec& a, const msec& b) { return b < a || a == b; }

}  // namespace vuredev
