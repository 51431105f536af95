/*
 * Implements the SNMP value types: integers, counters, time ticks, octet strings and object
 * identifiers. Each keeps its data in smival, a syntax code with a value, and the assignments from
 * SnmpSyntax read that code to decide whether another type can be converted. OctetStr and Oid own
 * heap arrays, which their helpers replace by copying first and freeing afterwards. The printing
 * methods write into a buffer held by the object, so a returned pointer lasts only until that
 * object prints again or is destroyed.
 */
#include "smi.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace vuredev {

namespace {

// The 32-bit codes that SnmpInt32 and SnmpUInt32 take from one another, the signed integer
// included. The gauge code is not among them; Gauge32::accepts adds it.
bool is_unsigned_code(SmiUINT32 code) {
  return code == SMI_SYNTAX_INTEGER32 || code == SMI_SYNTAX_COUNTER32 ||
         code == SMI_SYNTAX_TIME_TICKS || code == SMI_SYNTAX_UINTEGER32;
}

// The caller owns the copy and must release it with delete[].
char* new_text(const std::string& s) {
  char* p = new char[s.size() + 1];
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

}  // namespace

// ---- SnmpInt32 --------------------------------------------------------------

SnmpInt32::SnmpInt32(std::int32_t v) {
  smival.syntax = SMI_SYNTAX_INTEGER32;
  smival.value.sNumber = v;
}

// Only the number is copied; the validity of the source is not.
SnmpInt32::SnmpInt32(const SnmpInt32& other) : SnmpSyntax() {
  smival.syntax = SMI_SYNTAX_INTEGER32;
  smival.value.sNumber = other.smival.value.sNumber;
}

SnmpInt32& SnmpInt32::operator=(std::int32_t v) {
  smival.value.sNumber = v;
  valid_flag = 1;
  return *this;
}

SnmpInt32& SnmpInt32::operator=(const SnmpInt32& other) {
  if (this != &other) smival.value.sNumber = other.smival.value.sNumber;
  valid_flag = 1;
  return *this;
}

// An invalid or unsuitable source makes this object invalid but leaves its old number in place, so
// callers must check valid() before they use it.
SnmpSyntax& SnmpInt32::operator=(SnmpSyntax& other) {
  if (this == &other) return *this;
  valid_flag = 0;
  if (other.valid() && is_unsigned_code(other.get_syntax())) {
    // The 32 bits are reinterpreted, not clamped: a counter of 4294967295 becomes -1.
    smival.value.sNumber = static_cast<std::int32_t>(other.smival.value.uNumber);
    valid_flag = 1;
  }
  return *this;
}

const char* SnmpInt32::get_printable() const {
  std::snprintf(output_buffer, sizeof output_buffer, "%d", smival.value.sNumber);
  return output_buffer;
}

// ---- SnmpUInt32 and its kin -------------------------------------------------

SnmpUInt32::SnmpUInt32(std::uint32_t v) {
  smival.syntax = SMI_SYNTAX_UINTEGER32;
  smival.value.uNumber = v;
}

// The syntax code is copied along with the number, which TimeTicks relies on in its own copy
// constructor.
SnmpUInt32::SnmpUInt32(const SnmpUInt32& other) : SnmpSyntax() {
  smival.syntax = other.smival.syntax;
  smival.value.uNumber = other.smival.value.uNumber;
}

SnmpUInt32& SnmpUInt32::operator=(std::uint32_t v) {
  smival.value.uNumber = v;
  valid_flag = 1;
  return *this;
}

// Unlike the copy constructor, this keeps the target's own syntax code, so assigning a value does
// not change what type the target is encoded as.
SnmpUInt32& SnmpUInt32::operator=(const SnmpUInt32& other) {
  smival.value.uNumber = other.smival.value.uNumber;
  return *this;
}

bool SnmpUInt32::accepts(SmiUINT32 code) const { return is_unsigned_code(code); }

SnmpSyntax& SnmpUInt32::operator=(SnmpSyntax& other) {
  if (this == &other) return *this;
  valid_flag = 0;
  // As with SnmpInt32, a refused source leaves the old number behind and clears the valid flag.
  if (other.valid() && accepts(other.get_syntax())) {
    smival.value.uNumber = other.smival.value.uNumber;
    valid_flag = 1;
  }
  return *this;
}

const char* SnmpUInt32::get_printable() const {
  std::snprintf(output_buffer, sizeof output_buffer, "%u", smival.value.uNumber);
  return output_buffer;
}

// The base constructor has already stored the plain unsigned code, so the body must overwrite it;
// Gauge32 and TimeTicks do the same.
Counter32::Counter32(std::uint32_t v) : SnmpUInt32(v) { smival.syntax = SMI_SYNTAX_COUNTER32; }
Counter32& Counter32::operator=(std::uint32_t v) {
  set_number(v);
  return *this;
}
Counter32& Counter32::operator=(const Counter32& other) {
  set_number(other.smival.value.uNumber);
  return *this;
}

Gauge32::Gauge32(std::uint32_t v) : SnmpUInt32(v) { smival.syntax = SMI_SYNTAX_GAUGE32; }
Gauge32& Gauge32::operator=(std::uint32_t v) {
  set_number(v);
  return *this;
}
Gauge32& Gauge32::operator=(const Gauge32& other) {
  set_number(other.smival.value.uNumber);
  return *this;
}
bool Gauge32::accepts(SmiUINT32 code) const {
  return is_unsigned_code(code) || code == SMI_SYNTAX_GAUGE32;
}

TimeTicks::TimeTicks(std::uint32_t v) : SnmpUInt32(v) { smival.syntax = SMI_SYNTAX_TIME_TICKS; }
TimeTicks::TimeTicks(const TimeTicks& other) : SnmpUInt32(other) {}
TimeTicks& TimeTicks::operator=(std::uint32_t v) {
  set_number(v);
  return *this;
}
TimeTicks& TimeTicks::operator=(const TimeTicks& other) {
  set_number(other.smival.value.uNumber);
  return *this;
}

// Splits hundredths of a second, with 8640000 to the day, 360000 to the hour and 6000 to the
// minute. For example, 9012345 is 1 day with 372345 left, then 1 hour, 2 minutes, 3 seconds and 45
// hundredths, printed as "1 day 1:02:03.45". The largest value prints as "497 days, 2:27:52.95".
const char* TimeTicks::get_printable() const {
  const std::uint32_t t = smival.value.uNumber;
  const std::uint32_t days = t / 8640000u;
  const std::uint32_t r = t % 8640000u;
  const std::uint32_t hours = r / 360000u;
  const std::uint32_t minutes = (r % 360000u) / 6000u;
  const std::uint32_t seconds = (r % 6000u) / 100u;
  const std::uint32_t hundredths = r % 100u;
  if (days == 0)
    std::snprintf(ticks_buffer, sizeof ticks_buffer, "%u:%02u:%02u.%02u", hours, minutes,
                  seconds, hundredths);
  else if (days == 1)
    std::snprintf(ticks_buffer, sizeof ticks_buffer, "1 day %u:%02u:%02u.%02u", hours, minutes,
                  seconds, hundredths);
  else
    std::snprintf(ticks_buffer, sizeof ticks_buffer, "%u days, %u:%02u:%02u.%02u", days, hours,
                  minutes, seconds, hundredths);
  return ticks_buffer;
}

// ---- Counter64 --------------------------------------------------------------

namespace {
// The shift keeps the upper 32 bits and the narrowing cast the lower 32.
Counter64 from64(std::uint64_t v) {
  return Counter64(static_cast<std::uint32_t>(v >> 32), static_cast<std::uint32_t>(v));
}
}  // namespace

Counter64::Counter64(std::uint32_t hi, std::uint32_t lo) {
  smival.syntax = SMI_SYNTAX_COUNTER64;
  smival.value.hNumber.hipart = hi;
  smival.value.hNumber.lopart = lo;
}

Counter64::Counter64(const Counter64& other) : Counter64(other.high(), other.low()) {}

Counter64& Counter64::operator=(const Counter64& other) {
  smival.value.hNumber = other.smival.value.hNumber;
  return *this;
}

Counter64& Counter64::operator=(std::uint32_t lo) {
  // The high half is cleared as well, or an earlier large value would survive in it.
  set_high(0);
  set_low(lo);
  return *this;
}

// Zeroes the counter before looking at the source, so an invalid source or a type not listed below
// leaves 0 and not the old value. The 32-bit types fill only the low half.
SnmpSyntax& Counter64::operator=(SnmpSyntax& other) {
  if (this == &other) return *this;
  set_high(0);
  set_low(0);
  if (!other.valid()) return *this;
  const SmiUINT32 code = other.get_syntax();
  if (code == SMI_SYNTAX_COUNTER64) {
    smival.value.hNumber = other.smival.value.hNumber;
  } else if (code == SMI_SYNTAX_INTEGER32 || code == SMI_SYNTAX_COUNTER32 ||
             code == SMI_SYNTAX_GAUGE32 || code == SMI_SYNTAX_TIME_TICKS) {
    set_low(other.smival.value.uNumber);
  }
  return *this;
}

// The counters' arithmetic is exact unsigned 64-bit arithmetic, which is
// what the extended-precision route gives for every in-range result.
Counter64 Counter64::operator+(const Counter64& c) const { return from64(value64() + c.value64()); }
// Wraps below zero: 0 - 1 gives 18446744073709551615.
Counter64 Counter64::operator-(const Counter64& c) const { return from64(value64() - c.value64()); }
Counter64 Counter64::operator*(const Counter64& c) const { return from64(value64() * c.value64()); }
// A zero divisor yields a default-constructed counter, so the integer division is not reached.
Counter64 Counter64::operator/(const Counter64& c) const {
  return c.value64() == 0 ? Counter64() : from64(value64() / c.value64());
}

// The high half is worth 2^32 per unit: high 1 and low 5 give 4294967301.
long double Counter64::c64_to_ld(const Counter64& c) {
  return static_cast<long double>(c.high()) * 4294967296.0L + static_cast<long double>(c.low());
}

// Clamps to the counter's range and drops any fraction: 4294967301.5 splits into high 1 and low 5.
Counter64 Counter64::ld_to_c64(long double v) {
  // Written as a negated test so that a NaN, for which every comparison is false, is caught
  // together with the negatives.
  if (!(v >= 0.0L)) return Counter64();
  // Must come before the casts, because converting a floating value that does not fit the integer
  // type is undefined.
  if (v >= 18446744073709551616.0L) return Counter64(0xFFFFFFFFu, 0xFFFFFFFFu);
  const long double hi = std::floor(v / 4294967296.0L);
  const long double lo = v - hi * 4294967296.0L;
  return Counter64(static_cast<std::uint32_t>(hi), static_cast<std::uint32_t>(lo));
}

const char* Counter64::get_printable() const {
  // Values above 32 bits print in hexadecimal. The low half is padded to eight digits to keep its
  // place, so high 1 and low 5 print as 0x100000005.
  if (high() != 0)
    std::snprintf(output_buffer, sizeof output_buffer, "0x%X%08X", high(), low());
  else
    std::snprintf(output_buffer, sizeof output_buffer, "%u", low());
  return output_buffer;
}

Counter64 operator+(std::uint32_t a, const Counter64& b) { return Counter64(a) + b; }
Counter64 operator-(std::uint32_t a, const Counter64& b) { return Counter64(a) - b; }
Counter64 operator*(std::uint32_t a, const Counter64& b) { return Counter64(a) * b; }
Counter64 operator/(std::uint32_t a, const Counter64& b) { return Counter64(a) / b; }
bool operator==(const Counter64& a, const Counter64& b) {
  return a.high() == b.high() && a.low() == b.low();
}
bool operator!=(const Counter64& a, const Counter64& b) { return !(a == b); }
bool operator<(const Counter64& a, const Counter64& b) { return a.value64() < b.value64(); }
bool operator<=(const Counter64& a, const Counter64& b) { return a.value64() <= b.value64(); }
bool operator>(const Counter64& a, const Counter64& b) { return a.value64() > b.value64(); }
bool operator>=(const Counter64& a, const Counter64& b) { return a.value64() >= b.value64(); }

// ---- OctetStr ---------------------------------------------------------------

OctetStr::OctetStr() { smival.syntax = SMI_SYNTAX_OCTET_STRING; }

OctetStr::OctetStr(const char* text) : OctetStr() {
  if (text) replace(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

OctetStr::OctetStr(const unsigned char* data, std::uint32_t size) : OctetStr() {
  replace(data, size);
}

// An invalid source gives an invalid, empty copy.
OctetStr::OctetStr(const OctetStr& other) : OctetStr() {
  if (other.validity)
    replace(other.data(), other.len());
  else
    validity = 0;
}

OctetStr::~OctetStr() {
  delete[] smival.value.string.ptr;
  delete[] output_buffer;
}

// Takes a private copy of the bytes before freeing the old ones, so data may point into this same
// string. Null data or a zero size stores a null pointer with length 0. Validity is left to the
// caller.
void OctetStr::replace(const unsigned char* data, std::uint32_t size) {
  unsigned char* fresh = nullptr;
  if (data && size) {
    fresh = new unsigned char[size];
    std::memcpy(fresh, data, size);
  } else {
    size = 0;
  }
  delete[] smival.value.string.ptr;
  smival.value.string.ptr = fresh;
  smival.value.string.len = size;
}

// Grows by allocating afresh each time, so appending byte by byte copies the whole string at every
// step. The old array is freed last, which lets data point into it.
void OctetStr::append(const unsigned char* data, std::uint32_t size) {
  if (!data || size == 0) return;
  const std::uint32_t old = len();
  unsigned char* fresh = new unsigned char[old + size];
  if (old) std::memcpy(fresh, smival.value.string.ptr, old);
  std::memcpy(fresh + old, data, size);
  delete[] smival.value.string.ptr;
  smival.value.string.ptr = fresh;
  smival.value.string.len = old + size;
}

void OctetStr::set_data(const unsigned char* data, std::uint32_t size) {
  replace(data, size);
  validity = 1;
}

// A null text gives a valid, empty string.
OctetStr& OctetStr::operator=(const char* text) {
  replace(reinterpret_cast<const unsigned char*>(text), text ? std::strlen(text) : 0);
  validity = 1;
  return *this;
}

OctetStr& OctetStr::operator=(const OctetStr& other) {
  // An invalid source is ignored and the old content stays, unlike assignment from a SnmpSyntax,
  // which empties this string first.
  if (this == &other || !other.validity) return *this;
  replace(other.data(), other.len());
  validity = 1;
  return *this;
}

SnmpSyntax& OctetStr::operator=(SnmpSyntax& other) {
  if (this == &other) return *this;
  replace(nullptr, 0);
  validity = 0;
  const SmiUINT32 code = other.get_syntax();
  // An IP address is taken over as its raw bytes, not as dotted text.
  if (other.valid() && (code == SMI_SYNTAX_OCTET_STRING || code == SMI_SYNTAX_IP_ADDRESS)) {
    replace(other.smival.value.string.ptr, other.smival.value.string.len);
    validity = 1;
  }
  return *this;
}

OctetStr& OctetStr::operator+=(const char* text) {
  if (text) append(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
  return *this;
}

OctetStr& OctetStr::operator+=(unsigned char c) {
  append(&c, 1);
  return *this;
}

OctetStr& OctetStr::operator+=(const OctetStr& other) {
  if (other.validity && other.len()) {
    // Copy first: `other` may be this very string.
    const OctetStr copy(other);
    append(copy.data(), copy.len());
  }
  return *this;
}

unsigned char& OctetStr::operator[](int position) {
  // An index out of range gets a spare byte, so writing through the reference cannot touch the
  // string. The byte is not reset here, so a later read out of range may see what was written.
  if (position < 0 || static_cast<std::uint32_t>(position) >= len()) return scratch;
  return smival.value.string.ptr[position];
}

// Compares at most n bytes and stops at the shorter string, so with n = 5 "ab" and "abc" come out
// equal. An empty string is handled apart: it sorts before a non-empty one unless n is 0. Use the
// operators where length has to count.
int OctetStr::nCompare(std::uint32_t n, const OctetStr& other) const {
  if (len() == 0) return (other.len() == 0 || n == 0) ? 0 : -1;
  if (other.len() == 0) return 1;
  std::uint32_t m = n;
  if (len() < m) m = len();
  if (other.len() < m) m = other.len();
  for (std::uint32_t i = 0; i < m; ++i) {
    if (data()[i] != other.data()[i]) return data()[i] < other.data()[i] ? -1 : 1;
  }
  return 0;
}

const char* OctetStr::get_printable() const {
  for (std::uint32_t i = 0; i < len(); ++i) {
    const unsigned char c = data()[i];
    // One byte outside printable ASCII, CR and LF turns the whole output into a hex dump. A zero
    // byte does so too, so the plain text below contains no early terminator.
    if (!((c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n')) return get_printable_hex();
  }
  delete[] output_buffer;
  output_buffer = new char[len() + 1];
  if (len()) std::memcpy(output_buffer, data(), len());
  output_buffer[len()] = '\0';
  return output_buffer;
}

// Produces a dump with 16 bytes to a line: hex on the left, then the same bytes as characters,
// with a dot for those not printable. An empty string gives empty text.
const char* OctetStr::get_printable_hex() const {
  std::string out;
  // A full line takes 2 + 48 + 3 + 16 + 2 = 71 characters, so 72 per line with 73 to spare avoids
  // regrowth.
  out.reserve((len() / 16) * 72 + 73);
  char hex[4];
  for (std::uint32_t line = 0; line < len(); line += 16) {
    const std::uint32_t n = len() - line < 16 ? len() - line : 16;
    out += "  ";
    for (std::uint32_t i = 0; i < n; ++i) {
      std::snprintf(hex, sizeof hex, "%2.2X ", data()[line + i]);
      out += hex;
    }
    // Pads a short last line by three columns per absent byte, so that its character column lines
    // up with the lines above.
    for (std::uint32_t i = n; i < 16; ++i) out += "   ";
    out += "   ";
    for (std::uint32_t i = 0; i < n; ++i) {
      const unsigned char c = data()[line + i];
      out += (c >= 0x20 && c <= 0x7E) ? static_cast<char>(c) : '.';
    }
    out += "\r\n";
  }
  delete[] output_buffer;
  output_buffer = new_text(out);
  return output_buffer;
}

bool operator==(const OctetStr& a, const OctetStr& b) {
  // Empty strings hold a null pointer, so memcmp is skipped for them. Validity plays no part in
  // the comparison.
  return a.len() == b.len() && (a.len() == 0 || std::memcmp(a.data(), b.data(), a.len()) == 0);
}
bool operator!=(const OctetStr& a, const OctetStr& b) { return !(a == b); }
// Orders by the first differing byte, taken as unsigned, and then by length, so "ab" comes before
// "abc".
bool operator<(const OctetStr& a, const OctetStr& b) {
  const std::uint32_t m = a.len() < b.len() ? a.len() : b.len();
  for (std::uint32_t i = 0; i < m; ++i) {
    if (a.data()[i] != b.data()[i]) return a.data()[i] < b.data()[i];
  }
  return a.len() < b.len();
}
bool operator<=(const OctetStr& a, const OctetStr& b) { return a < b || a == b; }
bool operator>(const OctetStr& a, const OctetStr& b) { return !(a <= b); }
bool operator>=(const OctetStr& a, const OctetStr& b) { return !(a < b); }
// The comparisons with text build a temporary OctetStr, so a null pointer compares like an empty
// string.
bool operator==(const OctetStr& a, const char* b) { return a == OctetStr(b); }
bool operator!=(const OctetStr& a, const char* b) { return a != OctetStr(b); }
bool operator<(const OctetStr& a, const char* b) { return a < OctetStr(b); }
bool operator<=(const OctetStr& a, const char* b) { return a <= OctetStr(b); }
bool operator>(const OctetStr& a, const char* b) { return a > OctetStr(b); }
bool operator>=(const OctetStr& a, const char* b) { return a >= OctetStr(b); }

// ---- Oid --------------------------------------------------------------------

Oid::Oid() { smival.syntax = SMI_SYNTAX_OBJECT_ID; }

Oid::Oid(const char* dotted) : Oid() { StrToOid(dotted, &smival.value.oid); }

Oid::Oid(const std::uint32_t* raw, int n) : Oid() {
  if (raw && n > 0) assign(raw, static_cast<std::uint32_t>(n));
}

Oid::Oid(const Oid& other) : Oid() { assign(other.smival.value.oid.ptr, other.len()); }

Oid::~Oid() {
  delete[] smival.value.oid.ptr;
  delete[] iv_str;
}

// Frees the arcs but not iv_str, so text printed earlier by this Oid stays readable afterwards.
void Oid::clear() {
  delete[] smival.value.oid.ptr;
  smival.value.oid.ptr = nullptr;
  smival.value.oid.len = 0;
}

// Copies before freeing, so raw may point into this Oid's own arcs. Null or zero arcs leave it
// empty with a null pointer.
void Oid::assign(const std::uint32_t* raw, std::uint32_t n) {
  std::uint32_t* fresh = nullptr;
  if (raw && n) {
    fresh = new std::uint32_t[n];
    std::memcpy(fresh, raw, n * sizeof *fresh);
  } else {
    n = 0;
  }
  delete[] smival.value.oid.ptr;
  smival.value.oid.ptr = fresh;
  smival.value.oid.len = n;
}

Oid& Oid::operator=(const char* dotted) {
  // StrToOid overwrites the pointer without freeing it, so the old arcs must be released first.
  // Text that does not parse leaves the Oid empty.
  clear();
  StrToOid(dotted, &smival.value.oid);
  return *this;
}

Oid& Oid::operator=(const Oid& other) {
  if (this != &other) assign(other.smival.value.oid.ptr, other.len());
  return *this;
}

SnmpSyntax& Oid::operator=(SnmpSyntax& other) {
  if (this == &other) return *this;
  // Cleared before the source is examined, so anything other than a valid object identifier leaves
  // this one empty.
  clear();
  if (other.valid() && other.get_syntax() == SMI_SYNTAX_OBJECT_ID)
    assign(other.smival.value.oid.ptr, other.smival.value.oid.len);
  return *this;
}

void Oid::set_data(const std::uint32_t* raw, unsigned int n) {
  if (!raw || n == 0) {
    clear();
  } else if (len() >= n) {
    // memmove, because raw may overlap the arcs it is replacing.
    std::memmove(smival.value.oid.ptr, raw, n * sizeof(std::uint32_t));
    smival.value.oid.len = n;
  } else {
    assign(raw, n);
  }
}

// Appends by printing the present arcs, joining the texts with a dot and parsing the result. One
// leading dot in the argument is dropped, so "6.1" and ".6.1" both extend 1.3 to 1.3.6.1. If the
// joined text does not parse, the Oid ends up empty.
Oid& Oid::operator+=(const char* dotted) {
  if (!dotted) return *this;
  if (*dotted == '.') ++dotted;
  // Copied first: the text may be this Oid's own printable form, which
  // get_printable() below replaces.
  const std::string tail(dotted);
  std::string text;
  if (len()) {
    text = get_printable();
    text += '.';
  }
  text += tail;
  clear();
  StrToOid(text.c_str(), &smival.value.oid);
  return *this;
}

Oid& Oid::operator+=(std::uint32_t subid) {
  std::uint32_t* fresh = new std::uint32_t[len() + 1];
  if (len()) std::memcpy(fresh, smival.value.oid.ptr, len() * sizeof *fresh);
  fresh[len()] = subid;
  delete[] smival.value.oid.ptr;
  smival.value.oid.ptr = fresh;
  ++smival.value.oid.len;
  return *this;
}

Oid& Oid::operator+=(const Oid& other) {
  if (other.len() == 0) return *this;
  const std::uint32_t total = len() + other.len();
  std::uint32_t* fresh = new std::uint32_t[total];
  if (len()) std::memcpy(fresh, smival.value.oid.ptr, len() * sizeof *fresh);
  std::memcpy(fresh + len(), other.smival.value.oid.ptr, other.len() * sizeof *fresh);
  delete[] smival.value.oid.ptr;
  smival.value.oid.ptr = fresh;
  smival.value.oid.len = total;
  return *this;
}

std::uint32_t& Oid::operator[](int position) {
  // As in OctetStr, an index out of range refers to a spare element; the const form below returns
  // 0 instead.
  if (position < 0 || static_cast<std::uint32_t>(position) >= len()) return scratch;
  return smival.value.oid.ptr[position];
}

std::uint32_t Oid::operator[](int position) const {
  if (position < 0 || static_cast<std::uint32_t>(position) >= len()) return 0;
  return smival.value.oid.ptr[position];
}

// Drops the last n arcs. Asking for more than there are changes nothing.
void Oid::trim(std::uint32_t n) {
  if (n == 0 || n > len()) return;
  // Removing everything frees the array; otherwise only the length shrinks and the allocation is
  // kept.
  if (n == len())
    clear();
  else
    smival.value.oid.len -= n;
}

int Oid::nCompare(std::uint32_t n, const Oid& other) const {
  if (n == 0) return len() == 0 ? 0 : 1;
  std::uint32_t m = n < len() ? n : len();
  if (other.len() < m) m = other.len();
  for (std::uint32_t i = 0; i < m; ++i) {
    const std::uint32_t a = smival.value.oid.ptr[i];
    const std::uint32_t b = other.smival.value.oid.ptr[i];
    if (a != b) return a < b ? -1 : 1;
  }
  // Reached when one side ran out before n arcs with no difference found, so the lengths decide.
  if (m < n) {
    if (len() < other.len()) return -1;
    if (len() > other.len()) return 1;
  }
  return 0;
}

int Oid::RnCompare(std::uint32_t n, const Oid& other) const {
  if (len() < n || other.len() < n) return -1;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t a = smival.value.oid.ptr[len() - 1 - i];
    const std::uint32_t b = other.smival.value.oid.ptr[other.len() - 1 - i];
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

// Prints n arcs from the zero-based index first. The range is not checked here, so callers must
// make sure it lies inside the Oid.
const char* Oid::print_range(std::uint32_t first, std::uint32_t n) const {
  delete[] iv_str;
  // An arc needs at most ten digits and a dot. The first has no dot, which leaves one byte for the
  // terminator: two arcs of 4294967295 take 21 characters plus one, exactly 22.
  iv_str = new char[n ? 11 * n : 1];
  SmiOID part{n, n ? smival.value.oid.ptr + first : nullptr};
  if (OidToStr(&part, n ? 11 * n : 1, iv_str) < 0) iv_str[0] = '\0';
  return iv_str;
}

const char* Oid::get_printable() const { return print_range(0, len()); }

const char* Oid::get_printable(std::uint32_t n) const {
  if (n == 0 || n > len()) return print_range(0, 0);
  return print_range(len() - n, n);
}

const char* Oid::get_printable(std::uint32_t start, std::uint32_t n) const {
  // The upper limit is tested by subtraction because start + n could wrap; start is already known
  // to be between 1 and the length.
  if (n == 0 || start == 0 || start > len() || n > len() - (start - 1)) return print_range(0, 0);
  return print_range(start - 1, n);
}

// Parses dotted decimal text into a new array that dst then owns, and returns the number of arcs.
// On null, empty or malformed text it returns -1 with dst empty. Whatever dst pointed to before is
// not freed, so callers clear it first.
int Oid::StrToOid(const char* text, SmiLPOID dst) {
  dst->len = 0;
  dst->ptr = nullptr;
  if (!text || !*text) return -1;
  const std::size_t n = std::strlen(text);
  // Each pass of the loop uses up at least one character or fails, so n arcs are always enough.
  std::uint32_t* arcs = new std::uint32_t[n];
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < n && count < n) {
    // One dot is skipped before each arc, the first included, so ".1.3" reads like "1.3". An arc
    // without digits counts as 0, so "1..3" gives 1, 0, 3.
    if (text[pos] == '.') ++pos;
    std::uint32_t value = 0;
    while (pos < n && text[pos] >= '0' && text[pos] <= '9') {
      // The arithmetic is modulo 2^32, so 4294967296 reads as 0.
      value = value * 10u + static_cast<std::uint32_t>(text[pos] - '0');
      ++pos;
    }
    if (pos < n && text[pos] != '.') {
      delete[] arcs;
      return -1;
    }
    arcs[count++] = value;
  }
  // The scratch array was sized by the text, so the result is moved to one of the exact length.
  dst->ptr = new std::uint32_t[count];
  std::memcpy(dst->ptr, arcs, count * sizeof *arcs);
  dst->len = static_cast<SmiUINT32>(count);
  delete[] arcs;
  return static_cast<int>(count);
}

// Allocates nothing: dst->ptr must already have room for src->len arcs and must not overlap them.
// Returns the count, or -1 for an empty source with dst unchanged.
int Oid::OidCopy(const SmiOID* src, SmiLPOID dst) {
  if (!src || src->len == 0 || !src->ptr) return -1;
  std::memcpy(dst->ptr, src->ptr, src->len * sizeof(std::uint32_t));
  dst->len = src->len;
  return static_cast<int>(src->len);
}

// Writes the arcs as dotted text and returns the length with the terminator, so 1.3 gives 4.
// Returns -1 for an empty source and -2 when size is too small.
int Oid::OidToStr(const SmiOID* src, std::uint32_t size, char* buffer) {
  if (size) buffer[0] = '\0';
  if (!src || src->len == 0 || !src->ptr) return -1;
  std::uint32_t used = 0;
  // Room for a dot, ten digits and the terminator.
  char part[12];
  for (std::uint32_t i = 0; i < src->len; ++i) {
    const int w = std::snprintf(part, sizeof part, i ? ".%u" : "%u", src->ptr[i]);
    // Checked before each copy, so on -2 the buffer still holds the whole arcs written so far,
    // properly terminated.
    if (used + static_cast<std::uint32_t>(w) + 1 > size) return -2;
    std::memcpy(buffer + used, part, static_cast<std::size_t>(w) + 1);
    used += static_cast<std::uint32_t>(w);
  }
  return static_cast<int>(used + 1);
}

bool operator==(const Oid& a, const Oid& b) {
  // Lengths are compared first, because nCompare looks at no more than n arcs and would accept a
  // longer a that starts with b.
  return a.len() == b.len() && a.nCompare(b.len(), b) == 0;
}
bool operator!=(const Oid& a, const Oid& b) { return !(a == b); }
bool operator<(const Oid& a, const Oid& b) {
  const int r = a.nCompare(b.len(), b);
  return r == -1 || (r == 0 && a.len() < b.len());
}
bool operator<=(const Oid& a, const Oid& b) { return a < b || a == b; }
bool operator>(const Oid& a, const Oid& b) { return !(a <= b); }
bool operator>=(const Oid& a, const Oid& b) { return !(a < b); }
// The comparisons with text parse it into a temporary Oid, so text that does not parse compares
// like an empty one.
bool operator==(const Oid& a, const char* b) { return a == Oid(b); }
bool operator!=(const Oid& a, const char* b) { return a != Oid(b); }
bool operator<(const Oid& a, const char* b) { return a < Oid(b); }
bool operator<=(const Oid& a, const char* b) { return a <= Oid(b); }
bool operator>(const Oid& a, const char* b) { return a > Oid(b); }
bool operator>=(const Oid& a, const char* b) { return a >= Oid(b); }

}  // namespace vuredev
