// A variable binding: an object identifier with one value of any class, or
// with an exception status in its place. Getters return 0, or -10 when there
// is no value, it is invalid, or its code is not one the getter serves.
#pragma once

#include <cstdint>

#include "smi.h"

namespace vuredev {

class Vb {
 public:
  Vb() = default;
  explicit Vb(const Oid& name) : iv_vb_oid(name) {}
  Vb(const Vb& other);
  Vb& operator=(const Vb& other);
  ~Vb();

  void set_oid(const Oid& name) { iv_vb_oid = name; }
  void get_oid(Oid& out) const { out = iv_vb_oid; }

  void set_value(const SnmpSyntax& value);
  void set_value(std::int32_t value);
  void set_value(long value);  // kept to its low 32 bits, as on the target
  void set_value(std::uint32_t value);
  void set_value(unsigned long value);  // kept to its low 32 bits
  void set_value(const char* text);
  void set_null();

  int get_value(SnmpSyntax& out) const;
  int get_value(std::int32_t& out) const;
  int get_value(std::uint32_t& out) const;
  int get_value(unsigned char* buf, std::uint32_t& len) const;
  int get_value(unsigned char* buf, std::uint32_t& len, std::uint32_t maxlen) const;
  int get_value(char* buf) const;

  SmiUINT32 get_syntax() const;
  const char* get_printable_value() const;
  const char* get_printable_oid() const { return iv_vb_oid.get_printable(); }
  int valid() const;

  // The value held, or null.
  const SnmpSyntax* value() const { return iv_vb_value; }
  const Oid& oid() const { return iv_vb_oid; }

  friend void set_exception_status(Vb* vb, std::uint32_t status);

 private:
  void replace(SnmpSyntax* value);

  Oid iv_vb_oid;
  SnmpSyntax* iv_vb_value = nullptr;
  SmiUINT32 exception_status = 0;
};

void set_exception_status(Vb* vb, std::uint32_t status);

}  // namespace vuredev
