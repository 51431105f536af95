// VureDev against net-snmp, both ways: traps VureDev encodes are decoded by
// net-snmp's library with the same fields, and messages net-snmp makes (its
// library and its snmptrap command) are unloaded by VureDev with the same
// fields.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "address.h"
#include "kesta_command.h"
#include "netsnmp_peer.h"
#include "snmpmsg.h"
#include "test_support.h"

namespace vuredev {
namespace {

class InteropTest : public testing::HostAddressTest {};

// Builds one Pdu together with a list of what net-snmp should read from it, then encodes it as a
// v1 and as a v2c trap and compares the decoded fields.
TEST_F(InteropTest, V1TrapFromVureDevDecodesInNetSnmp) {
  Pdu pdu;
  pdu.set_type(PDU_V1TRAP);
  pdu.set_notify_id(Oid("1.3.6.1.4.1.232.0.11003"));
  // The largest 32-bit value; treated as signed anywhere on the way, it would come back as -1.
  pdu.set_notify_timestamp(TimeTicks(4294967295u));
  struct Expect {
    const char* name;
    int type;
    std::string value;
  };
  std::vector<Expect> expect;
  // Adds the binding and its expected decoding in one step, so both lists keep the same order and
  // can be compared by index. The type is the ASN.1 tag byte seen on the wire.
  auto add = [&](const char* name, const SnmpSyntax& v, int type, std::string text) {
    Vb vb{Oid(name)};
    vb.set_value(v);
    pdu += vb;
    expect.push_back({name, type, std::move(text)});
  };
  // -129 is the first negative number that no longer fits one byte; it is encoded as FF 7F.
  add("1.3.6.1.4.1.232.11.2.1.0", SnmpInt32(-129), 0x02, "-129");
  add("1.3.6.1.4.1.232.11.2.2.0", OctetStr("host01"), 0x04, "host01");
  // The last arc is above the signed 32-bit range and takes five base-128 bytes.
  add("1.3.6.1.4.1.232.11.2.3.0", Oid("1.3.6.1.4.1.232.4000000000"), 0x06,
      "1.3.6.1.4.1.232.4000000000");
  add("1.3.6.1.4.1.232.11.2.4.0", IpAddress("192.168.1.2"), 0x40,
      std::string("\xC0\xA8\x01\x02", 4));
  add("1.3.6.1.4.1.232.11.2.5.0", TimeTicks(123456u), 0x43, "123456");
  add("1.3.6.1.4.1.232.11.2.6.0", Counter32(4294967295u), 0x41, "4294967295");
  // Both 32-bit halves are all ones, which makes 2^64 - 1.
  add("1.3.6.1.4.1.232.11.2.7.0", Counter64(0xFFFFFFFFu, 0xFFFFFFFFu), 0x46,
      "18446744073709551615");

  SnmpMessage m;
  ASSERT_EQ(m.load(pdu, OctetStr("public"), version1), 0);
  peer::Message got;
  ASSERT_TRUE(peer::netsnmp_decode(m.data(), m.len(), &got));
  EXPECT_EQ(got.version, 0);
  EXPECT_EQ(got.community, "public");
  // A v1 trap has no single identifier, so 1.3.6.1.4.1.232.0.11003 is split: the last arc becomes
  // the specific number, the 0 before it is dropped and the rest is the enterprise. Generic 6
  // means enterprise-specific.
  EXPECT_EQ(got.enterprise, "1.3.6.1.4.1.232");
  EXPECT_EQ(got.generic, 6);
  EXPECT_EQ(got.specific, 11003);
  EXPECT_EQ(got.time, 4294967295u);
  // The test sets no agent address on the Pdu; the encoder supplies it.
  EXPECT_EQ(got.agent_addr, "10.0.0.5");
  ASSERT_EQ(got.bindings.size(), expect.size());
  for (std::size_t i = 0; i < expect.size(); ++i) {
    SCOPED_TRACE(expect[i].name);
    EXPECT_EQ(got.bindings[i].name, expect[i].name);
    EXPECT_EQ(got.bindings[i].type, expect[i].type);
    EXPECT_EQ(got.bindings[i].value, expect[i].value);
  }

  // And an SNMPv2c trap.
  pdu.set_type(PDU_V2TRAP);
  ASSERT_EQ(m.load(pdu, OctetStr("public"), version2c), 0);
  peer::Message v2;
  ASSERT_TRUE(peer::netsnmp_decode(m.data(), m.len(), &v2));
  // The version field holds 0 for SNMPv1 and 1 for SNMPv2c.
  EXPECT_EQ(v2.version, 1);
  // In v2c the time and the trap identifier travel as two leading bindings, so seven values give
  // nine.
  ASSERT_EQ(v2.bindings.size(), expect.size() + 2);
  EXPECT_EQ(v2.bindings[0].name, "1.3.6.1.2.1.1.3.0");
  EXPECT_EQ(v2.bindings[0].value, "4294967295");
  EXPECT_EQ(v2.bindings[1].value, "1.3.6.1.4.1.232.0.11003");
}

TEST_F(InteropTest, V1TrapFromNetSnmpLibraryUnloads) {
  peer::Message trap;
  trap.community = "secret";
  trap.enterprise = "1.3.6.1.4.1.232";
  trap.agent_addr = "10.9.8.7";
  trap.generic = 6;
  trap.specific = 6061;
  // 2^31, the first value that a signed 32-bit integer can't hold.
  trap.time = 2147483648u;
  trap.bindings = {{"1.3.6.1.4.1.232.11.2.1.0", 0x02, "-5"},
                   {"1.3.6.1.4.1.232.11.2.2.0", 0x04, "text"},
                   {"1.3.6.1.4.1.232.11.2.3.0", 0x06, "1.3.6.1.4.1.232.9"},
                   {"1.3.6.1.4.1.232.11.2.4.0", 0x43, "8640000"}};
  const std::vector<unsigned char> bytes = peer::netsnmp_encode_v1_trap(trap);
  ASSERT_FALSE(bytes.empty());
  SnmpMessage m;
  ASSERT_EQ(m.load(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 0);
  Pdu pdu;
  OctetStr community;
  // Starts with the wrong version, so the check below passes only if unload really sets it.
  snmp_version version = version2c;
  ASSERT_EQ(m.unload(pdu, community, version), 0);
  EXPECT_EQ(community, "secret");
  EXPECT_EQ(version, version1);
  EXPECT_EQ(pdu.get_type(), PDU_V1TRAP);
  TimeTicks t;
  pdu.get_notify_timestamp(t);
  EXPECT_EQ(static_cast<std::uint32_t>(t), 2147483648u);
  ASSERT_EQ(pdu.get_vb_count(), 4);
  // Printed forms, in the order of the bindings: 8640000 hundredths are 86400 seconds, exactly one
  // day.
  const char* values[] = {"-5", "text", "1.3.6.1.4.1.232.9", "1 day 0:00:00.00"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(pdu.vb(i).get_printable_oid(), trap.bindings[i].name.c_str());
    EXPECT_EQ(pdu.vb(i).get_syntax(), static_cast<SmiUINT32>(trap.bindings[i].type));
    EXPECT_STREQ(pdu.vb(i).get_printable_value(), values[i]);
  }
}

TEST_F(InteropTest, SnmptrapCommandMessagesUnload) {
  if (kesta::resolve_command("snmptrap").empty()) GTEST_SKIP() << "snmptrap not installed";
  // Must exist before the command runs, as the destination names its port; the datagram then waits
  // in the socket until it is read.
  testing::UdpPeer sink;
  const std::string dest = "udp:127.0.0.1:" + std::to_string(sink.port);
  // The empty module list and /dev/null as MIB directory keep the command from loading MIB files,
  // so it works with numeric names only.
  const std::vector<std::string> common = {"-m", "", "-M", "/dev/null", "-c", "public"};

  // The bindings member counts what unload yields: two from the v1 trap, but four from v2c, where
  // time and trap identifier are bindings too.
  struct Case {
    std::vector<std::string> args;
    unsigned short type;
    snmp_version version;
    int bindings;
  } cases[] = {
      {{"-v", "1", dest, "1.3.6.1.4.1.232", "10.0.0.7", "6", "11003", "12345",
        "1.3.6.1.4.1.232.11.2.1.0", "i", "42", "1.3.6.1.4.1.232.11.2.2.0", "s", "hello"},
       PDU_V1TRAP, version1, 2},
      {{"-v", "2c", dest, "12345", "1.3.6.1.4.1.232.0.11003", "1.3.6.1.4.1.232.11.2.1.0", "i",
        "42", "1.3.6.1.4.1.232.11.2.2.0", "s", "hello"},
       PDU_V2TRAP, version2c, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    std::vector<std::string> argv = {"snmptrap"};
    argv.insert(argv.end(), common.begin(), common.end());
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    kesta::CommandOptions opts;
    opts.timeout_ms = 10000;
    // Error output lands in r.out, so the assertion below can show why the command failed.
    opts.merge_stderr = true;
    const kesta::CommandResult r = kesta::run_command(argv, opts);
    ASSERT_TRUE(r.ok()) << r.out;
    const std::vector<unsigned char> bytes = sink.receive(5000);
    ASSERT_FALSE(bytes.empty());

    SnmpMessage m;
    ASSERT_EQ(m.load(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 0);
    Pdu pdu;
    OctetStr community;
    snmp_version version;
    ASSERT_EQ(m.unload(pdu, community, version), 0);
    EXPECT_EQ(community, "public");
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(pdu.get_type(), c.type);
    ASSERT_EQ(pdu.get_vb_count(), c.bindings);
    const int first = c.bindings - 2;  // v2c leads with sysUpTime.0 and snmpTrapOID.0
    if (c.type == PDU_V1TRAP) {
      TimeTicks t;
      pdu.get_notify_timestamp(t);
      EXPECT_EQ(static_cast<std::uint32_t>(t), 12345u);
      // Enterprise and trap numbers as net-snmp's own decoder sees them.
      peer::Message ref;
      ASSERT_TRUE(peer::netsnmp_decode(bytes.data(), bytes.size(), &ref));
      EXPECT_EQ(ref.enterprise, "1.3.6.1.4.1.232");
      EXPECT_EQ(ref.specific, 11003);
    } else {
      EXPECT_STREQ(pdu.vb(0).get_printable_oid(), "1.3.6.1.2.1.1.3.0");
      // 12345 hundredths are 123.45 seconds, that is 2 minutes and 3.45 seconds.
      EXPECT_STREQ(pdu.vb(0).get_printable_value(), "0:02:03.45");
      EXPECT_STREQ(pdu.vb(1).get_printable_oid(), "1.3.6.1.6.3.1.1.4.1.0");
      EXPECT_STREQ(pdu.vb(1).get_printable_value(), "1.3.6.1.4.1.232.0.11003");
    }
    EXPECT_STREQ(pdu.vb(first).get_printable_oid(), "1.3.6.1.4.1.232.11.2.1.0");
    EXPECT_STREQ(pdu.vb(first).get_printable_value(), "42");
    EXPECT_STREQ(pdu.vb(first + 1).get_printable_value(), "hello");
  }
}

}  // namespace
}  // namespace vuredev
