/*
 * Checks variable bindings and the PDU that holds them purely in memory, with no socket or wire
 * encoding involved. The binding cases store a value and read it back through several getter
 * overloads, where 0 means served and -10 means the stored syntax does not fit the target. The PDU
 * cases fill lists from a helper that puts the index into the OID, so a printed OID tells which
 * binding ended up in a slot. Copies are changed afterwards to show that they share nothing with
 * their source.
 */
#include "pdu.h"

#include <gtest/gtest.h>

#include <cstring>

#include "address.h"

namespace vuredev {
namespace {

// The index is both the last arc and the value: named(2) is 1.3.6.1.4.1.232.2 holding 2.
Vb named(unsigned i) {
  Oid o("1.3.6.1.4.1.232");
  o += i;
  Vb vb(o);
  vb.set_value(static_cast<std::int32_t>(i));
  return vb;
}

TEST(VbValue, GettersServeOnlyTheirCodes) {
  Vb vb(Oid("1.3.6.1.2.1.1.3.0"));
  std::int32_t i = 0;
  std::uint32_t u = 0;

  vb.set_value(Counter32(7u));
  EXPECT_EQ(vb.get_value(i), -10);
  EXPECT_EQ(vb.get_value(u), 0);
  EXPECT_EQ(u, 7u);

  // The literal's type picks the overload and so the stored syntax: -1 becomes INTEGER32, 5u below
  // becomes UINTEGER32. The unsigned getter refuses -1 instead of returning 4294967295.
  vb.set_value(-1);
  EXPECT_EQ(vb.get_value(u), -10);
  EXPECT_EQ(vb.get_value(i), 0);
  EXPECT_EQ(i, -1);
  EXPECT_EQ(vb.get_syntax(), SMI_SYNTAX_INTEGER32);

  vb.set_value(5u);
  EXPECT_EQ(vb.get_syntax(), SMI_SYNTAX_UINTEGER32);

  vb.set_value("abcdef");
  unsigned char buf[8] = {};
  // Starts at 99 to prove that the call writes it. The limit of 3 cuts "abcdef", and len reports
  // the 3 bytes copied, not the 6 stored.
  std::uint32_t len = 99;
  EXPECT_EQ(vb.get_value(buf, len, 3), 0);
  EXPECT_EQ(len, 3u);
  EXPECT_EQ(std::memcmp(buf, "abc", 3), 0);
  char text[8];
  // The fill leaves no zero byte in the buffer, so the comparison below holds only if the getter
  // writes the terminator itself.
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(vb.get_value(text), 0);
  EXPECT_STREQ(text, "abcdef");
  EXPECT_EQ(vb.get_value(i), -10);

  // The raw bytes of an octet-string address.
  vb.set_value(UdpAddress("10.1.2.3/258"));
  // Four address bytes, then the port with its high byte first: 258 is 1 * 256 + 2.
  EXPECT_EQ(vb.get_value(buf, len), 0);
  EXPECT_EQ(len, 6u);
  EXPECT_EQ(buf[4], 1);
  EXPECT_EQ(buf[5], 2);

  // Into a value object: the target's class decides.
  vb.set_value(Counter32(9u));
  Gauge32 g;
  // The rule is one-way: a Gauge32 takes a Counter32's number, while a Counter32 refuses a
  // Gauge32's.
  EXPECT_EQ(vb.get_value(g), 0);
  EXPECT_EQ(static_cast<std::uint32_t>(g), 9u);
  vb.set_value(Gauge32(9u));
  Counter32 c;
  EXPECT_EQ(vb.get_value(c), -10);

  vb.set_null();
  EXPECT_EQ(vb.get_value(g), -10);
  EXPECT_EQ(vb.get_value(text), -10);
  EXPECT_EQ(vb.get_syntax(), SMI_SYNTAX_NULL);
  EXPECT_STREQ(vb.get_printable_value(), "");
}

TEST(VbValue, ValidityAndExceptions) {
  // A value without a name is not enough, but a name without a value is a valid binding of null
  // syntax.
  Vb unnamed;
  unnamed.set_value(1);
  EXPECT_FALSE(unnamed.valid());
  Vb bare(Oid("1.3.6"));
  EXPECT_TRUE(bare.valid());
  EXPECT_EQ(bare.get_syntax(), SMI_SYNTAX_NULL);
  EXPECT_STREQ(bare.get_printable_value(), "");
  bare.set_value(Oid());  // an invalid value makes the binding invalid
  EXPECT_FALSE(bare.valid());

  Vb vb(Oid("1.3.6"));
  vb.set_value(3);
  // The exception replaces the reported syntax until the next set_value or set_null, so a reused
  // binding does not keep a stale exception.
  set_exception_status(&vb, SMI_SYNTAX_NO_SUCH_INSTANCE);
  EXPECT_EQ(vb.get_syntax(), SMI_SYNTAX_NO_SUCH_INSTANCE);
  vb.set_value(4);
  EXPECT_EQ(vb.get_syntax(), SMI_SYNTAX_INTEGER32);
  set_exception_status(&vb, SMI_SYNTAX_END_OF_MIB_VIEW);
  vb.set_null();
  EXPECT_EQ(vb.get_syntax(), SMI_SYNTAX_NULL);

  Vb a(Oid("1.3.6"));
  a.set_value("x");
  a = a;
  EXPECT_STREQ(a.get_printable_value(), "x");
  Vb b(a);
  b.set_value("y");
  EXPECT_STREQ(a.get_printable_value(), "x");
}

TEST(PduBindings, CapacityAndConstruction) {
  Pdu pdu;
  // Appending beyond the capacity of 25 drops the surplus: 0 to 24 stay, so the last slot ends in
  // .24, not .29.
  for (unsigned i = 0; i < 30; ++i) pdu += named(i);
  EXPECT_EQ(pdu.get_vb_count(), 25);
  Vb last;
  EXPECT_EQ(pdu.get_vb(last, 24), 1);
  EXPECT_STREQ(last.get_printable_oid(), "1.3.6.1.4.1.232.24");

  Vb list[26];
  for (unsigned i = 0; i < 26; ++i) list[i] = named(i);
  struct Case {
    int n;
    int valid;
    int count;
  } cases[] = {{26, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {25, 1, 25}, {3, 1, 3}};
  // Unlike appending, a count outside 0 to 25 keeps no binding at all and makes the PDU invalid. A
  // count of 0 is in range.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    Pdu p(list, c.n);
    EXPECT_EQ(p.valid(), c.valid);
    EXPECT_EQ(p.get_vb_count(), c.count);
  }
}

TEST(PduBindings, ListEditing) {
  Vb list[3] = {named(0), named(1), named(2)};
  Pdu pdu(list, 3);
  set_error_status(&pdu, 5);
  set_error_index(&pdu, 2);
  set_request_id(&pdu, 77);

  // A refused count leaves bindings and status untouched. The array has three elements, so 26 must
  // be rejected before they are read.
  EXPECT_EQ(pdu.set_vblist(list, 26), 0);
  EXPECT_EQ(pdu.get_vb_count(), 3);
  EXPECT_EQ(pdu.get_error_status(), 5);

  Pdu copy(pdu);
  // Zero also returns 0, yet it does change the PDU: bindings, status, index and request id are
  // cleared. The return value alone does not tell this from a refusal.
  EXPECT_EQ(copy.set_vblist(list, 0), 0);
  EXPECT_EQ(copy.get_vb_count(), 0);
  EXPECT_EQ(copy.get_error_status(), 0);
  EXPECT_EQ(copy.get_error_index(), 0);
  EXPECT_EQ(copy.get_request_id(), 0u);
  EXPECT_EQ(pdu.get_vb_count(), 3);  // the copy owns its own bindings

  EXPECT_EQ(pdu.trim(0), 1);
  EXPECT_EQ(pdu.get_vb_count(), 3);
  // More than the 3 bindings held, so nothing is trimmed. The delete of slot 0 that follows moves
  // the later bindings down by one.
  EXPECT_EQ(pdu.trim(4), 0);
  EXPECT_EQ(pdu.delete_vb(0), 1);
  Vb v;
  EXPECT_EQ(pdu.get_vb(v, 0), 1);
  EXPECT_STREQ(v.get_printable_oid(), "1.3.6.1.4.1.232.1");
  EXPECT_EQ(pdu.get_vb(v, 1), 1);
  EXPECT_STREQ(v.get_printable_oid(), "1.3.6.1.4.1.232.2");
  EXPECT_EQ(pdu.get_vb(v, 2), 0);
  EXPECT_EQ(pdu.delete_vb(2), 0);

  EXPECT_EQ(pdu.set_vb(list[0], 1), 1);
  // Replacing works on existing slots only; index 2 is one past the end and does not append.
  EXPECT_EQ(pdu.set_vb(list[0], 2), 0);
  Vb out[2];
  EXPECT_EQ(pdu.get_vblist(out, 2), 1);
  EXPECT_STREQ(out[1].get_printable_oid(), "1.3.6.1.4.1.232.0");
  EXPECT_EQ(pdu.get_vblist(out, 3), 0);
  EXPECT_EQ(pdu.get_vblist(nullptr, 1), 0);

  Pdu other;
  other = pdu;
  other = other;
  Vb changed = named(9);
  // If the assignment had shared storage, this change would show up in slot 0 of pdu.
  other.set_vb(changed, 0);
  pdu.get_vb(v, 0);
  EXPECT_STREQ(v.get_printable_oid(), "1.3.6.1.4.1.232.1");
  EXPECT_EQ(other.get_error_status(), 5);
  EXPECT_EQ(other.get_request_id(), 77u);
}

TEST(PduFields, NotificationFields) {
  Pdu pdu;
  TimeTicks t(12345u);
  pdu.set_notify_timestamp(t);
  pdu.set_notify_id(Oid("1.3.6.1.4.1.232.0.11003"));
  pdu.set_notify_enterprise(Oid("1.3.6.1.4.1.232"));
  pdu.set_type(0xA4);
  Pdu copy(pdu);
  TimeTicks out;
  copy.get_notify_timestamp(out);
  EXPECT_EQ(static_cast<std::uint32_t>(out), 12345u);
  Oid id, ent;
  copy.get_notify_id(id);
  copy.get_notify_enterprise(ent);
  EXPECT_STREQ(id.get_printable(), "1.3.6.1.4.1.232.0.11003");
  EXPECT_STREQ(ent.get_printable(), "1.3.6.1.4.1.232");
  EXPECT_EQ(copy.get_type(), 0xA4);
  clear_error_status(nullptr);  // ignored
}

}  // namespace
}  // namespace vuredev
