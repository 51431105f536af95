// A point in time to the millisecond; every deadline of the event machinery
// is one. The infinite time (seconds -1) is later than every other.
#pragma once

#include <sys/time.h>

#include <cstdint>

namespace vuredev {

// Where msec reads the time; the system clock unless a test installs its
// own. Returns the previous source.
using time_source = void (*)(timeval* now);
time_source set_time_source(time_source source);

class msec {
 public:
  msec() { refresh(); }
  msec(const msec& other) = default;
  msec& operator=(const msec& other) = default;
  msec& operator=(const timeval& t);

  void refresh();
  void SetInfinite() {
    m_time.tv_sec = -1;
    m_time.tv_usec = 0;
  }
  int IsInfinite() const { return m_time.tv_sec == -1 ? 1 : 0; }

  msec& operator+=(const timeval& t);
  msec& operator+=(std::uint32_t milliseconds);
  msec& operator-=(const timeval& t);
  msec& operator-=(std::uint32_t milliseconds);
  // Seconds x 1000 + milliseconds, modulo 2^32.
  operator std::uint32_t() const;

  void GetDelta(const msec& future, timeval& out) const;
  void GetDeltaFromNow(timeval& out) const;
  const char* get_printable() const;

  long seconds() const { return m_time.tv_sec; }
  long milliseconds() const { return m_time.tv_usec; }

  friend bool operator==(const msec& a, const msec& b);
  friend bool operator<(const msec& a, const msec& b);

 private:
  timeval m_time{};  // tv_usec holds milliseconds, 0..999
  mutable char m_output_buffer[20] = {};
};

bool operator==(const msec& a, const msec& b);
bool operator!=(const msec& a, const msec& b);
bool operator<(const msec& a, const msec& b);
bool operator>(const msec& a, const msec& b);
bool operator<=(const msec& a, const msec& b);
bool operator>=(const msec& a, const msec& b);

}  // namespace vuredev
