/*
 * Keeps bindings as deep copies. A Vb owns a heap clone of its value, or null, and a Pdu owns heap
 * copies of its Vbs in the first vb_count slots of a fixed array, so callers keep ownership of
 * what they pass in. Changes to the list must keep those slots filled without gaps, because
 * copying, reading and clearing rely on it. The two classes report differently: Vb getters return
 * 0 for success, while the Pdu list methods return 1.
 */
#include "vb.h"

#include <cstring>

#include "pdu.h"

namespace vuredev {

namespace {
constexpr int kNotValid = -10;
}  // namespace

// ---- Vb ---------------------------------------------------------------------

Vb::Vb(const Vb& other)
    : iv_vb_oid(other.iv_vb_oid),
      iv_vb_value(other.iv_vb_value ? other.iv_vb_value->clone() : nullptr),
      exception_status(other.exception_status) {}

Vb& Vb::operator=(const Vb& other) {
  if (this == &other) return *this;
  iv_vb_oid = other.iv_vb_oid;
  replace(other.iv_vb_value ? other.iv_vb_value->clone() : nullptr);
  exception_status = other.exception_status;
  return *this;
}

Vb::~Vb() { delete iv_vb_value; }

// Takes ownership of value; null leaves the binding without one.
void Vb::replace(SnmpSyntax* value) {
  delete iv_vb_value;
  iv_vb_value = value;
}

// The clone is made before replace deletes the old value, so a binding may be given its own
// value().
void Vb::set_value(const SnmpSyntax& value) {
  replace(value.clone());
  exception_status = 0;
}

void Vb::set_value(std::int32_t value) { set_value(SnmpInt32(value)); }
// Where long has 64 bits, 4294967301 is stored as 5.
void Vb::set_value(long value) { set_value(static_cast<std::int32_t>(value)); }
void Vb::set_value(std::uint32_t value) { set_value(SnmpUInt32(value)); }
void Vb::set_value(unsigned long value) { set_value(static_cast<std::uint32_t>(value)); }
void Vb::set_value(const char* text) { set_value(OctetStr(text)); }

void Vb::set_null() {
  replace(nullptr);
  exception_status = 0;
}

// Whether the value suits the class of out is learnt by assigning it and then asking out, so out
// may have changed even when the result is -10.
int Vb::get_value(SnmpSyntax& out) const {
  if (!iv_vb_value) return kNotValid;
  out = *iv_vb_value;
  return out.valid() ? 0 : kNotValid;
}

int Vb::get_value(std::int32_t& out) const {
  if (!iv_vb_value || !iv_vb_value->valid() ||
      iv_vb_value->get_syntax() != SMI_SYNTAX_INTEGER32)
    return kNotValid;
  out = iv_vb_value->smival.value.sNumber;
  return 0;
}

// These four kinds share the unsigned member of the union. A signed integer is refused rather than
// converted, and out is then left alone.
int Vb::get_value(std::uint32_t& out) const {
  if (!iv_vb_value || !iv_vb_value->valid()) return kNotValid;
  switch (iv_vb_value->get_syntax()) {
    case SMI_SYNTAX_UINTEGER32:
    case SMI_SYNTAX_COUNTER32:
    case SMI_SYNTAX_GAUGE32:
    case SMI_SYNTAX_TIME_TICKS:
      out = iv_vb_value->smival.value.uNumber;
      return 0;
    default:
      return kNotValid;
  }
}

// With the largest limit the length is never cut, so buf must have room for the whole string.
int Vb::get_value(unsigned char* buf, std::uint32_t& len) const {
  return get_value(buf, len, UINT32_MAX);
}

// A longer string is cut without notice: 10 octets with maxlen 4 give len 4 and still return 0. On
// failure len is 0.
int Vb::get_value(unsigned char* buf, std::uint32_t& len, std::uint32_t maxlen) const {
  len = 0;
  if (!iv_vb_value || !iv_vb_value->valid() ||
      iv_vb_value->get_syntax() != SMI_SYNTAX_OCTET_STRING)
    return kNotValid;
  const SmiOCTETS& s = iv_vb_value->smival.value.string;
  len = s.len < maxlen ? s.len : maxlen;
  // A null buf is allowed and yields just the length.
  if (len && buf && s.ptr) std::memcpy(buf, s.ptr, len);
  return 0;
}

// The caller must provide one byte more than the string's length for the terminator. Zero octets
// inside the string are copied as they are, so the text may seem to end early.
int Vb::get_value(char* buf) const {
  if (!buf || !iv_vb_value || !iv_vb_value->valid() ||
      iv_vb_value->get_syntax() != SMI_SYNTAX_OCTET_STRING)
    return kNotValid;
  const SmiOCTETS& s = iv_vb_value->smival.value.string;
  if (s.len && s.ptr) std::memcpy(buf, s.ptr, s.len);
  buf[s.len] = '\0';
  return 0;
}

// An exception status hides the syntax of a value that is still held.
SmiUINT32 Vb::get_syntax() const {
  if (exception_status) return exception_status;
  return iv_vb_value ? iv_vb_value->get_syntax() : SMI_SYNTAX_NULL;
}

const char* Vb::get_printable_value() const {
  return iv_vb_value ? iv_vb_value->get_printable() : "";
}

// A binding without a value counts as valid as long as its name is; the exception status plays no
// part.
int Vb::valid() const {
  return iv_vb_oid.valid() && (!iv_vb_value || iv_vb_value->valid()) ? 1 : 0;
}

// Leaves the held value in place. A later set_value or set_null clears the status again.
void set_exception_status(Vb* vb, std::uint32_t status) {
  if (vb) vb->exception_status = status;
}

// ---- Pdu --------------------------------------------------------------------

Pdu::Pdu(const Vb* list, int n) {
  // Tested before the list pointer, so a null list with a count of 0 makes an empty PDU and not an
  // invalid one.
  if (n == 0) return;
  if (!list || n < 0 || n > PDU_VB_LIMIT) {
    validity = 0;
    return;
  }
  for (int i = 0; i < n; ++i) vbs[i] = new Vb(list[i]);
  vb_count = n;
}

Pdu::Pdu(const Pdu& other) {
  copy_fields(other);
  for (int i = 0; i < other.vb_count; ++i) vbs[i] = new Vb(*other.vbs[i]);
  vb_count = other.vb_count;
}

Pdu& Pdu::operator=(const Pdu& other) {
  // Needed because clear_vbs would otherwise delete the very bindings about to be copied.
  if (this == &other) return *this;
  copy_fields(other);
  clear_vbs();
  for (int i = 0; i < other.vb_count; ++i) vbs[i] = new Vb(*other.vbs[i]);
  vb_count = other.vb_count;
  return *this;
}

Pdu::~Pdu() { clear_vbs(); }

void Pdu::clear_vbs() {
  for (int i = 0; i < vb_count; ++i) {
    delete vbs[i];
    vbs[i] = nullptr;
  }
  vb_count = 0;
}

void Pdu::copy_fields(const Pdu& other) {
  error_status = other.error_status;
  error_index = other.error_index;
  request_id = other.request_id;
  pdu_type = other.pdu_type;
  notify_id = other.notify_id;
  notify_timestamp = other.notify_timestamp;
  notify_enterprise = other.notify_enterprise;
  validity = 1;
}

Pdu& Pdu::operator+=(const Vb& vb) {
  // A full PDU is returned unchanged and without any error, so a caller who must know compares the
  // count before and after.
  if (vb_count >= PDU_VB_LIMIT) return *this;
  vbs[vb_count++] = new Vb(vb);
  validity = 1;
  return *this;
}

// n may be smaller than the count, in which case the first n bindings are copied. Asking for more
// than there are copies nothing.
int Pdu::get_vblist(Vb* out, int n) const {
  if (!out || n < 0 || n > vb_count) return 0;
  for (int i = 0; i < n; ++i) out[i] = *vbs[i];
  return 1;
}

int Pdu::set_vblist(const Vb* in, int n) {
  if (!in || n < 0 || n > PDU_VB_LIMIT) return 0;
  // Copy first: `in` may be bindings of this very PDU.
  Vb* fresh[PDU_VB_LIMIT] = {};
  for (int i = 0; i < n; ++i) fresh[i] = new Vb(in[i]);
  clear_vbs();
  for (int i = 0; i < n; ++i) vbs[i] = fresh[i];
  vb_count = n;
  error_status = 0;
  error_index = 0;
  validity = 1;
  // A result of 0 does not always mean refusal: with n of 0 the old bindings are gone and the
  // request id is reset as well.
  if (n == 0) {
    request_id = 0;
    return 0;
  }
  return 1;
}

int Pdu::get_vb(Vb& out, int i) const {
  if (i < 0 || i >= vb_count) return 0;
  out = *vbs[i];
  return 1;
}

int Pdu::set_vb(const Vb& in, int i) {
  if (i < 0 || i >= vb_count) return 0;
  *vbs[i] = in;
  return 1;
}

// Removes p bindings from the end, last first. If p is more than the count, nothing is removed.
int Pdu::trim(int p) {
  if (p < 0 || p > vb_count) return 0;
  for (int i = 0; i < p; ++i) {
    --vb_count;
    delete vbs[vb_count];
    vbs[vb_count] = nullptr;
  }
  return 1;
}

int Pdu::delete_vb(int p) {
  if (p < 0 || p >= vb_count) return 0;
  delete vbs[p];
  // Closes the gap by moving pointers, not bindings. With 4 bindings and p of 1, slots 2 and 3
  // move to 1 and 2, then slot 3 is nulled so that no binding has two owners.
  for (int i = p; i < vb_count - 1; ++i) vbs[i] = vbs[i + 1];
  vbs[--vb_count] = nullptr;
  return 1;
}

void set_error_status(Pdu* pdu, int status) {
  if (pdu) pdu->error_status = status;
}
void set_error_index(Pdu* pdu, int index) {
  if (pdu) pdu->error_index = index;
}
void clear_error_status(Pdu* pdu) {
  if (pdu) pdu->error_status = 0;
}
void clear_error_index(Pdu* pdu) {
  if (pdu) pdu->error_index = 0;
}
void set_request_id(Pdu* pdu, std::uint32_t rid) {
  if (pdu) pdu->request_id = rid;
}

}  // namespace vuredev
