// VureDev's SMI value classes. Every value derives from SnmpSyntax and keeps
// its value in the SmiVALUE descriptor `smival`; bad values are reported by
// validity, never by exceptions. Every object owns and deep-copies its
// storage. Text forms are buffers inside the object, valid until the next
// text request on it or its destruction.
#pragma once

#include <cstdint>

#include "smival.h"

namespace vuredev {

// Abstract base that lets code hold any value through one pointer or reference. A caller asks
// get_syntax for the type code, which picks the member of the smival union that may be read;
// reading another member gives meaningless data.
class SnmpSyntax {
 public:
  virtual const char* get_printable() const = 0;
  virtual SmiUINT32 get_syntax() const = 0;
  // The derived classes answer with a new object built by their copy constructor. The caller owns
  // the result and must delete it; the virtual destructor makes that work through a base pointer.
  virtual SnmpSyntax* clone() const = 0;
  virtual ~SnmpSyntax() = default;
  // Assignment from any value; the base version changes nothing.
  virtual SnmpSyntax& operator=(SnmpSyntax&) { return *this; }
  virtual int valid() const = 0;

  // The empty braces zero the syntax field and the first union member, sNumber. The language
  // promises no zero for the pointers in string and oid, so a constructor of a class that uses
  // them has to set them itself.
  SmiVALUE smival{};

 protected:
  SnmpSyntax() = default;
  SnmpSyntax(const SnmpSyntax&) = default;
  // Copies smival member by member, pointers included, so two owning values would end up sharing
  // one block. Being protected, it can't be called from outside, and a derived class that owns
  // storage needs its own copy operations.
  SnmpSyntax& operator=(const SnmpSyntax&) = default;
};

// ---- 32-bit integers -------------------------------------------------------

class SnmpInt32 : public SnmpSyntax {
 public:
  SnmpInt32() : SnmpInt32(0) {}
  SnmpInt32(std::int32_t v);
  SnmpInt32(const SnmpInt32& other);
  ~SnmpInt32() override = default;

  SnmpInt32& operator=(std::int32_t v);
  SnmpInt32& operator=(const SnmpInt32& other);
  SnmpSyntax& operator=(SnmpSyntax& other) override;
  // Hands out the number without looking at valid_flag, so a caller that cares must ask valid()
  // first.
  operator std::int32_t() const { return smival.value.sNumber; }

  const char* get_printable() const override;
  SmiUINT32 get_syntax() const override { return SMI_SYNTAX_INTEGER32; }
  SnmpSyntax* clone() const override { return new SnmpInt32(*this); }
  int valid() const override { return valid_flag; }

 protected:
  int valid_flag = 1;
  // Fits the longest value: -2147483648 takes 11 characters and a terminator. It is mutable
  // because get_printable is const yet writes its text here.
  mutable char output_buffer[15] = {};
};

// Shared base of the unsigned 32-bit types below. They keep its number, flag and buffer, and
// differ by their syntax code, by accepts and by their text form.
class SnmpUInt32 : public SnmpSyntax {
 public:
  SnmpUInt32() : SnmpUInt32(0u) {}
  SnmpUInt32(std::uint32_t v);
  SnmpUInt32(const SnmpUInt32& other);
  ~SnmpUInt32() override = default;

  SnmpUInt32& operator=(std::uint32_t v);
  // The number only; validity stays as it is.
  SnmpUInt32& operator=(const SnmpUInt32& other);
  SnmpSyntax& operator=(SnmpSyntax& other) override;
  operator std::uint32_t() const { return smival.value.uNumber; }

  const char* get_printable() const override;
  SmiUINT32 get_syntax() const override { return SMI_SYNTAX_UINTEGER32; }
  SnmpSyntax* clone() const override { return new SnmpUInt32(*this); }
  int valid() const override { return valid_flag; }

 protected:
  // Source codes this class takes in operator=(SnmpSyntax&).
  virtual bool accepts(SmiUINT32 code) const;
  // Writes the number alone. Neither valid_flag nor the syntax field changes, so a caller that
  // means to change those must do it separately.
  void set_number(std::uint32_t v) { smival.value.uNumber = v; }

  int valid_flag = 1;
  mutable char output_buffer[15] = {};
};

// An assignment operator declared in a derived class hides those of its base, hence the using
// line: without it, assigning from a plain SnmpSyntax reference would no longer find the inherited
// operator. The other unsigned types do the same.
class Counter32 : public SnmpUInt32 {
 public:
  Counter32() : Counter32(0u) {}
  Counter32(std::uint32_t v);
  Counter32(const Counter32& other) = default;
  Counter32& operator=(std::uint32_t v);
  Counter32& operator=(const Counter32& other);
  using SnmpUInt32::operator=;
  SmiUINT32 get_syntax() const override { return SMI_SYNTAX_COUNTER32; }
  // Each subclass needs its own clone. With the inherited one, a copied Counter32 would come back
  // as an SnmpUInt32 and report code 0x47 instead of 0x41.
  SnmpSyntax* clone() const override { return new Counter32(*this); }
};

class Gauge32 : public SnmpUInt32 {
 public:
  Gauge32() : Gauge32(0u) {}
  Gauge32(std::uint32_t v);
  Gauge32(const Gauge32& other) = default;
  Gauge32& operator=(std::uint32_t v);
  Gauge32& operator=(const Gauge32& other);
  using SnmpUInt32::operator=;
  SmiUINT32 get_syntax() const override { return SMI_SYNTAX_GAUGE32; }
  SnmpSyntax* clone() const override { return new Gauge32(*this); }

 protected:
  // Gauge32 replaces the set of source codes; Counter32 and TimeTicks keep the one from
  // SnmpUInt32.
  bool accepts(SmiUINT32 code) const override;
};

// Hundredths of a second.
class TimeTicks : public SnmpUInt32 {
 public:
  TimeTicks() : TimeTicks(0u) {}
  TimeTicks(std::uint32_t v);
  TimeTicks(const TimeTicks& other);
  TimeTicks& operator=(std::uint32_t v);
  TimeTicks& operator=(const TimeTicks& other);
  using SnmpUInt32::operator=;
  const char* get_printable() const override;
  SmiUINT32 get_syntax() const override { return SMI_SYNTAX_TIME_TICKS; }
  SnmpSyntax* clone() const override { return new TimeTicks(*this); }

 private:
  // Separate from the inherited output_buffer and twice its size. The largest value, 4294967295,
  // stands for 497 days, 2 hours, 27 minutes and 52.95 seconds.
  mutable char ticks_buffer[30] = {};
};

// ---- Counter64 --------------------------------------------------------------

class Counter64 : public SnmpSyntax {
 public:
  Counter64() : Counter64(0u, 0u) {}
  // The high word comes first: (1, 0) is 4294967296, while (0, 1) is 1.
  Counter64(std::uint32_t hi, std::uint32_t lo);
  // Not explicit, so a plain 32-bit number converts by itself and can be the right operand of the
  // arithmetic and comparison operators.
  Counter64(std::uint32_t lo) : Counter64(0u, lo) {}
  Counter64(const Counter64& other);
  ~Counter64() override = default;

  std::uint32_t high() const { return smival.value.hNumber.hipart; }
  std::uint32_t low() const { return smival.value.hNumber.lopart; }
  void set_high(std::uint32_t v) { smival.value.hNumber.hipart = v; }
  void set_low(std::uint32_t v) { smival.value.hNumber.lopart = v; }

  Counter64& operator=(const Counter64& other);
  Counter64& operator=(std::uint32_t lo);
  SnmpSyntax& operator=(SnmpSyntax& other) override;

  // Results outside 0..2^64-1 wrap modulo 2^64; division by zero gives 0.
  Counter64 operator+(const Counter64& c) const;
  // With the wrap, 3 - 5 gives 18446744073709551614, so a caller that wants a signed difference
  // must compare the operands first.
  Counter64 operator-(const Counter64& c) const;
  Counter64 operator*(const Counter64& c) const;
  Counter64 operator/(const Counter64& c) const;

  // Exact only where long double has at least 64 bits of precision. With 53 bits, 9007199254740993
  // can't be represented and comes out as a neighbouring value.
  static long double c64_to_ld(const Counter64& c);
  // Negative or not-a-number values give 0, values of 2^64 or more all ones.
  static Counter64 ld_to_c64(long double v);

  const char* get_printable() const override;
  SmiUINT32 get_syntax() const override { return SMI_SYNTAX_COUNTER64; }
  SnmpSyntax* clone() const override { return new Counter64(*this); }
  // Any pair of words is a proper 64-bit number, so there is no invalid state to track.
  int valid() const override { return 1; }

  // The high word is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  // High 1 and low 5 give 4294967301.
  std::uint64_t value64() const { return (std::uint64_t{high()} << 32) | low(); }

 private:
  mutable char output_buffer[30] = {};
};

// Member operators need a Counter64 on the left, so these free ones cover a plain number there.
Counter64 operator+(std::uint32_t a, const Counter64& b);
Counter64 operator-(std::uint32_t a, const Counter64& b);
Counter64 operator*(std::uint32_t a, const Counter64& b);
Counter64 operator/(std::uint32_t a, const Counter64& b);
bool operator==(const Counter64& a, const Counter64& b);
bool operator!=(const Counter64& a, const Counter64& b);
bool operator<(const Counter64& a, const Counter64& b);
bool operator<=(const Counter64& a, const Counter64& b);
bool operator>(const Counter64& a, const Counter64& b);
bool operator>=(const Counter64& a, const Counter64& b);

// ---- OctetStr ---------------------------------------------------------------

class OctetStr : public SnmpSyntax {
 public:
  OctetStr();
  OctetStr(const char* text);
  // Takes an explicit size, so the bytes may include zeros, which a plain text pointer could not
  // convey.
  OctetStr(const unsigned char* data, std::uint32_t size);
  OctetStr(const OctetStr& other);
  ~OctetStr() override;

  void set_data(const unsigned char* data, std::uint32_t size);
  OctetStr& operator=(const char* text);
  OctetStr& operator=(const OctetStr& other);
  SnmpSyntax& operator=(SnmpSyntax& other) override;
  OctetStr& operator+=(const char* text);
  OctetStr& operator+=(unsigned char c);
  OctetStr& operator+=(const OctetStr& other);
  // Positions outside 0..len()-1 refer to a scratch byte, not the data.
  unsigned char& operator[](int position);

  std::uint32_t len() const { return smival.value.string.len; }
  // Points straight at the object's own storage. Use it together with len(), not as a C string,
  // and fetch it again after the value changes.
  const unsigned char* data() const { return smival.value.string.ptr; }
  int nCompare(std::uint32_t n, const OctetStr& other) const;

  const char* get_printable() const override;
  // Shares output_buffer with get_printable, so copy the first text before asking for the other.
  const char* get_printable_hex() const;
  SmiUINT32 get_syntax() const override { return SMI_SYNTAX_OCTET_STRING; }
  SnmpSyntax* clone() const override { return new OctetStr(*this); }
  int valid() const override { return validity; }

 private:
  void replace(const unsigned char* data, std::uint32_t size);
  void append(const unsigned char* data, std::uint32_t size);

  mutable char* output_buffer = nullptr;
  // Kept apart from ptr and len, so validity does not have to be read from the length or the
  // pointer, unlike in Oid.
  int validity = 1;
  // operator[] must return a reference to something even for a bad position. A write there lands
  // here and leaves the string unchanged.
  unsigned char scratch = 0;
};

bool operator==(const OctetStr& a, const OctetStr& b);
bool operator!=(const OctetStr& a, const OctetStr& b);
bool operator<(const OctetStr& a, const OctetStr& b);
bool operator<=(const OctetStr& a, const OctetStr& b);
bool operator>(const OctetStr& a, const OctetStr& b);
bool operator>=(const OctetStr& a, const OctetStr& b);
// Text on the right matches these overloads exactly, so it is not first converted to an OctetStr.
bool operator==(const OctetStr& a, const char* b);
bool operator!=(const OctetStr& a, const char* b);
bool operator<(const OctetStr& a, const char* b);
bool operator<=(const OctetStr& a, const char* b);
bool operator>(const OctetStr& a, const char* b);
bool operator>=(const OctetStr& a, const char* b);

// ---- Oid --------------------------------------------------------------------

class Oid : public SnmpSyntax {
 public:
  Oid();
  Oid(const char* dotted);
  Oid(const std::uint32_t* raw, int n);
  Oid(const Oid& other);
  ~Oid() override;

  Oid& operator=(const char* dotted);
  Oid& operator=(const Oid& other);
  SnmpSyntax& operator=(SnmpSyntax& other) override;
  void set_data(const std::uint32_t* raw, unsigned int n);
  Oid& operator+=(const char* dotted);
  // Appends one number. A literal 0 fits this overload and the const char* one equally well and
  // does not compile; write 0u.
  Oid& operator+=(std::uint32_t subid);
  Oid& operator+=(const Oid& other);
  // Positions outside 0..len()-1 refer to a scratch value, not the data.
  std::uint32_t& operator[](int position);
  // Returns a copy, so a const Oid can't be changed through it.
  std::uint32_t operator[](int position) const;

  // Gives direct access to the descriptor inside the object. The Oid still owns the array behind
  // ptr, so callers must not free it or keep the pointer beyond the object's life.
  SmiLPOID oidval() { return &smival.value.oid; }
  std::uint32_t len() const { return smival.value.oid.len; }
  void trim(std::uint32_t n);

  int nCompare(std::uint32_t n, const Oid& other) const;
  int RnCompare(std::uint32_t n, const Oid& other) const;

  const char* get_printable() const override;
  const char* get_printable(std::uint32_t n) const;
  // The text requests share iv_str, so two of them on the same Oid within one print call can't
  // both be relied on.
  const char* get_printable(std::uint32_t start, std::uint32_t n) const;
  SmiUINT32 get_syntax() const override { return SMI_SYNTAX_OBJECT_ID; }
  SnmpSyntax* clone() const override { return new Oid(*this); }
  // The pointer itself is the validity flag. Code that releases the storage must also null the
  // pointer, or the Oid would go on reporting itself valid.
  int valid() const override { return smival.value.oid.ptr != nullptr; }

 protected:
  // Parses dotted text into new storage of `dst` (which must be empty);
  // the count, or -1 for a null, empty or malformed text.
  static int StrToOid(const char* text, SmiLPOID dst);
  // Copies into the storage dst->ptr already points to; the count or -1.
  static int OidCopy(const SmiOID* src, SmiLPOID dst);
  // Text length + 1, -1 for an empty Oid, -2 when the buffer is too small.
  static int OidToStr(const SmiOID* src, std::uint32_t size, char* buffer);

 private:
  void clear();
  void assign(const std::uint32_t* raw, std::uint32_t n);
  const char* print_range(std::uint32_t first, std::uint32_t n) const;

  mutable char* iv_str = nullptr;
  std::uint32_t scratch = 0;
};

bool operator==(const Oid& a, const Oid& b);
bool operator!=(const Oid& a, const Oid& b);
bool operator<(const Oid& a, const Oid& b);
bool operator<=(const Oid& a, const Oid& b);
bool operator>(const Oid& a, const Oid& b);
bool operator>=(const Oid& a, const Oid& b);
bool operator==(const Oid& a, const char* b);
bool operator!=(const Oid& a, const char* b);
bool operator<(const Oid& a, const char* b);
bool operator<=(const Oid& a, const char* b);
bool operator>(const Oid& a, const char* b);
bool operator>=(const Oid& a, const char* b);

}  // namespace vuredev
