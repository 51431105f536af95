#include "snmpmsg.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "address.h"
#include "snmperrs.h"
#include "test_support.h"

namespace vuredev {
namespace {

// The pointers in vars lead into the list owned by pdu, so they hold only while this Parsed lives.
// The community is a copy.
struct Parsed {
  std::unique_ptr<snmp_pdu, void (*)(snmp_pdu*)> pdu{snmp_pdu_create(0), snmp_free_pdu};
  std::string community;
  int version = -1;
  std::vector<const variable_list*> vars;
};

// Decodes what a message holds with the record layer, to look at the fields
// the message layer does not carry back into a Pdu.
std::unique_ptr<Parsed> parse(const SnmpMessage& m) {
  auto p = std::make_unique<Parsed>();
  u_char community[255];
  // Goes in as the room in the buffer and comes back as the length of the community, which is why
  // the string is built from clen and not from a terminator.
  int clen = sizeof community;
  // EXPECT and not ASSERT, because ASSERT needs a function returning void. A failed parse is
  // therefore recorded and the caller still goes on with the result.
  EXPECT_EQ(snmp_parse(p->pdu.get(), m.data(), community, &clen, &p->version,
                       static_cast<int>(m.len())),
            0);
  p->community.assign(reinterpret_cast<char*>(community), static_cast<std::size_t>(clen));
  for (const variable_list* v = p->pdu->variables; v; v = v->next_variable) p->vars.push_back(v);
  return p;
}

std::string arcs(const oid* a, int n) { return Oid(a, n).get_printable(); }

// Leaves the PDU type to the caller, so one builder serves both trap versions. Bindings carry the
// values 0 to n_bindings - 1, which lets a test tell which of them were kept.
Pdu trap_pdu(const char* id, unsigned n_bindings = 1) {
  Pdu pdu;
  pdu.set_notify_id(Oid(id));
  pdu.set_notify_timestamp(TimeTicks(12345u));
  pdu.set_notify_enterprise(Oid("1.3.6.1.4.1.99"));
  for (unsigned i = 0; i < n_bindings; ++i) {
    Vb vb(Oid("1.3.6.1.4.1.232.11.2"));
    vb.set_value(static_cast<std::int32_t>(i));
    pdu += vb;
  }
  return pdu;
}

class SnmpMessageTest : public testing::HostAddressTest {};

// For the standard traps the generic number is the last arc less one (5.3 gives 2) and the
// enterprise is the one set on the PDU. Other ids give generic 6, with the last arc as the
// specific number and the arcs before it as the enterprise. A 0 just before the last arc is left
// out, so 232.0.6061 and 232.6061 map alike.
TEST_F(SnmpMessageTest, V1TrapMapping) {
  struct Case {
    const char* id;
    int generic;
    int specific;
    const char* enterprise;
  } cases[] = {
      {"1.3.6.1.6.3.1.1.5.3", 2, 0, "1.3.6.1.4.1.99"},
      {"1.3.6.1.6.3.1.1.5.1", 0, 0, "1.3.6.1.4.1.99"},
      {"1.3.6.1.4.1.232.0.6061", 6, 6061, "1.3.6.1.4.1.232"},
      {"1.3.6.1.4.1.232.6061", 6, 6061, "1.3.6.1.4.1.232"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Pdu pdu = trap_pdu(c.id);
    pdu.set_type(PDU_V1TRAP);
    SnmpMessage m;
    ASSERT_EQ(m.load(pdu, OctetStr("public"), version1), 0);
    EXPECT_TRUE(m.valid());
    auto p = parse(m);
    EXPECT_EQ(p->version, 0);
    EXPECT_EQ(p->community, "public");
    EXPECT_EQ(p->pdu->command, PDU_V1TRAP);
    EXPECT_EQ(p->pdu->trap_type, c.generic);
    EXPECT_EQ(p->pdu->specific_type, c.specific);
    EXPECT_EQ(arcs(p->pdu->enterprise, p->pdu->enterprise_length), c.enterprise);
    EXPECT_EQ(p->pdu->time, 12345u);
    EXPECT_EQ(p->pdu->agent_addr.sin_addr.s_addr, inet_addr("10.0.0.5"));
    ASSERT_EQ(p->vars.size(), 1u);
  }

  // No usable host address: all ones.
  host_ipaddr[0] = '\0';
  // Emptying the global here does not reach other tests, as TearDown puts the saved text back.
  Pdu pdu = trap_pdu("1.3.6.1.4.1.232.0.1");
  pdu.set_type(PDU_V1TRAP);
  SnmpMessage m;
  ASSERT_EQ(m.load(pdu, OctetStr("public"), version1), 0);
  EXPECT_EQ(parse(m)->pdu->agent_addr.sin_addr.s_addr, 0xFFFFFFFFu);
}

TEST_F(SnmpMessageTest, RefusedLoads) {
  SnmpMessage m;
  // An SNMPv1 trap has to be derived from its notify id, so ids of one arc and of none are both
  // refused at load.
  Pdu one_arc = trap_pdu("1");
  one_arc.set_type(PDU_V1TRAP);
  EXPECT_EQ(m.load(one_arc, OctetStr("public"), version1), VD_INVALID_NOTIFYID);
  EXPECT_FALSE(m.valid());
  Pdu none = trap_pdu("");
  none.set_type(PDU_V1TRAP);
  EXPECT_EQ(m.load(none, OctetStr("public"), version1), VD_INVALID_NOTIFYID);

  // A value kind that cannot be sent (an exception in place of a value).
  Pdu unsendable;
  unsendable.set_type(PDU_V2TRAP);
  Vb vb(Oid("1.3.6.1"));
  vb.set_value("x");
  // Must follow set_value, which clears the exception status. From here the binding reports the
  // exception as its syntax, although it still holds the string.
  set_exception_status(&vb, SMI_SYNTAX_NO_SUCH_OBJECT);
  unsendable += vb;
  EXPECT_EQ(m.load(unsendable, OctetStr("public"), version2c), VD_INTERNAL_ERROR);

  // Too big for 1500 octets.
  Pdu big;
  big.set_type(PDU_SET);
  // Ten bindings of 200 characters make 2000 octets of text alone, so the limit is passed whatever
  // the encoding adds.
  std::string text(200, 'x');
  for (int i = 0; i < 10; ++i) {
    Vb b(Oid("1.3.6.1"));
    b.set_value(text.c_str());
    big += b;
  }
  EXPECT_EQ(m.load(big, OctetStr("public"), version2c), VD_ERR_WRONG_ENCODING);
  EXPECT_FALSE(m.valid());
  Pdu out;
  OctetStr community;
  snmp_version version;
  // After a refused load there is nothing to decode, and unload says so with a code of its own,
  // unlike the one for octets that do not parse.
  EXPECT_EQ(m.unload(out, community, version), VD_INVALID);

  // 1501 is one octet over the limit. Raw octets are checked for length when loaded, but not for
  // content: 40 zero octets load and fail only in unload.
  std::vector<unsigned char> huge(1501);
  EXPECT_EQ(m.load(huge.data(), 1501), VD_ERR_WRONG_LENGTH);
  EXPECT_FALSE(m.valid());
  EXPECT_EQ(m.load(huge.data(), 40), 0);
  EXPECT_EQ(m.unload(out, community, version), VD_INTERNAL_ERROR);
}

TEST_F(SnmpMessageTest, RequestsCarryNullsAndV2TrapsLead) {
  Pdu get;
  get.set_type(PDU_GET);
  set_request_id(&get, 1234);
  Vb vb(Oid("1.3.6.1.2.1.1.5.0"));
  // The value is set on purpose, to show that a GET sends NULL in its place.
  vb.set_value("value");
  get += vb;
  SnmpMessage m;
  ASSERT_EQ(m.load(get, OctetStr("private"), version2c), 0);
  auto p = parse(m);
  EXPECT_EQ(p->version, 1);
  EXPECT_EQ(p->pdu->reqid, 1234u);
  ASSERT_EQ(p->vars.size(), 1u);
  EXPECT_EQ(p->vars[0]->type, SMI_SYNTAX_NULL);

  for (unsigned n : {2u, 25u}) {
    SCOPED_TRACE(n);
    Pdu trap = trap_pdu("1.3.6.1.4.1.232.0.11003", n);
    trap.set_type(PDU_V2TRAP);
    ASSERT_EQ(m.load(trap, OctetStr("public"), version2c), 0);
    auto q = parse(m);
    // The timestamp and the trap id are put before the bindings, so 2 become 4. With 25 the total
    // stays at 25, which leaves room for 23 of them, and the last one kept holds 22.
    ASSERT_EQ(q->vars.size(), n == 2 ? 4u : 25u);
    EXPECT_EQ(arcs(q->vars[0]->name, q->vars[0]->name_length), "1.3.6.1.2.1.1.3.0");
    EXPECT_EQ(q->vars[0]->type, SMI_SYNTAX_TIME_TICKS);
    EXPECT_EQ(*reinterpret_cast<std::uint32_t*>(q->vars[0]->val.string), 12345u);
    EXPECT_EQ(arcs(q->vars[1]->name, q->vars[1]->name_length), "1.3.6.1.6.3.1.1.4.1.0");
    EXPECT_EQ(arcs(q->vars[1]->val.objid, q->vars[1]->val_len), "1.3.6.1.4.1.232.0.11003");
    EXPECT_EQ(*q->vars.back()->val.integer, n == 2 ? 1 : 22);  // the first 23 kept
  }
}

TEST_F(SnmpMessageTest, RoundTripOfEveryValueKind) {
  Pdu pdu;
  pdu.set_type(PDU_RESPONSE);
  // Above 2147483647, so an id handled as a signed number on the way would show up in the
  // comparison below.
  set_request_id(&pdu, 4000000000u);
  set_error_status(&pdu, 2);
  set_error_index(&pdu, 1);
  // Several values sit at the edges: a negative integer, an arc above the signed range, the
  // largest Counter32, and a Counter64 whose halves differ, so that swapping them would be seen.
  const std::unique_ptr<SnmpSyntax> values[] = {
      std::make_unique<SnmpInt32>(-7),
      std::make_unique<OctetStr>("text"),
      std::make_unique<Oid>("1.3.6.1.4.1.232.4000000000"),
      std::make_unique<IpAddress>("192.168.1.2"),
      std::make_unique<Counter32>(4294967295u),
      std::make_unique<Gauge32>(5u),
      std::make_unique<TimeTicks>(8640000u),
      std::make_unique<SnmpUInt32>(9u),
      std::make_unique<Counter64>(0xFFFFFFFFu, 1u),
  };
  for (const auto& v : values) {
    Vb vb(Oid("1.3.6.1.2.1.1.1.0"));
    vb.set_value(*v);
    pdu += vb;
  }
  // A binding that was never given a value travels too, and comes back as the tenth with NULL
  // syntax.
  Vb none(Oid("1.3.6.1.2.1.1.3.0"));
  pdu += none;

  SnmpMessage m;
  ASSERT_EQ(m.load(pdu, OctetStr("c"), version2c), 0);
  Pdu out;
  OctetStr community;
  // Starts as the other version, so the check for version2c proves that unload wrote it.
  snmp_version version = version1;
  ASSERT_EQ(m.unload(out, community, version), 0);
  EXPECT_EQ(community, "c");
  EXPECT_EQ(version, version2c);
  EXPECT_EQ(out.get_type(), PDU_RESPONSE);
  EXPECT_EQ(out.get_request_id(), 4000000000u);
  EXPECT_EQ(out.get_error_status(), 2);
  EXPECT_EQ(out.get_error_index(), 1);
  ASSERT_EQ(out.get_vb_count(), 10);
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(out.vb(i).get_syntax(), values[i]->get_syntax());
    EXPECT_STREQ(out.vb(i).get_printable_value(), values[i]->get_printable());
  }
  EXPECT_EQ(out.vb(9).get_syntax(), SMI_SYNTAX_NULL);
}

TEST_F(SnmpMessageTest, UnloadOfAV1TrapAndOddAddresses) {
  Pdu pdu = trap_pdu("1.3.6.1.4.1.232.0.6061");
  pdu.set_type(PDU_V1TRAP);
  SnmpMessage m;
  ASSERT_EQ(m.load(pdu, OctetStr("public"), version1), 0);
  Pdu out;
  OctetStr community;
  snmp_version version;
  ASSERT_EQ(m.unload(out, community, version), 0);
  EXPECT_EQ(out.get_type(), PDU_V1TRAP);
  TimeTicks t;
  out.get_notify_timestamp(t);
  EXPECT_EQ(static_cast<std::uint32_t>(t), 12345u);
  // The timestamp comes back from an SNMPv1 trap, but the notify id is not rebuilt from the
  // generic and specific numbers.
  Oid id;
  out.get_notify_id(id);
  EXPECT_FALSE(id.valid());

  // IpAddress bindings of 4 and of 3 octets, as a peer might send them.
  const unsigned char msg[] = {
      0x30, 0x2F, 0x02, 0x01, 0x01, 0x04, 0x01, 'p', 0xA7, 0x27, 0x02, 0x01, 0x01, 0x02,
      0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x1C,
      0x30, 0x09, 0x06, 0x01, 0x2B, 0x40, 0x04, 0xC0, 0xA8, 0x01, 0x02,
      0x30, 0x08, 0x06, 0x01, 0x2B, 0x40, 0x03, 0xC0, 0xA8, 0x01,
      0x30, 0x05, 0x06, 0x01, 0x2B, 0x81, 0x00};
  // Length octets in msg enclose one another, so a change in the size of one binding must be
  // carried into each length around it.
  ASSERT_EQ(m.load(msg, sizeof msg), 0);
  ASSERT_EQ(m.unload(out, community, version), 0);
  // The earlier unload already filled out, so a count of exactly 3 also shows that old bindings
  // are not kept.
  ASSERT_EQ(out.get_vb_count(), 3);
  EXPECT_STREQ(out.vb(0).get_printable_value(), "192.168.1.2");
  EXPECT_EQ(out.vb(0).get_syntax(), SMI_SYNTAX_IP_ADDRESS);
  EXPECT_EQ(out.vb(1).get_syntax(), SMI_SYNTAX_NULL);  // a short address gives no value
  EXPECT_EQ(out.vb(2).get_syntax(), SMI_SYNTAX_NO_SUCH_INSTANCE);
}

}  // namespace
}  // namespace vuredev
