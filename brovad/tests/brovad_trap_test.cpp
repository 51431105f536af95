// The trap relay: the Notify walk and its conversions, the trap targets of
// snmp.xml, the host's vmk0 address, and the agent's stream cut into PDUs.
#include "brovad_notify.h"
#include "brovad_reverse.h"
#include "brovad_trap.h"

#include "fixture_host.h"
#include "syslog_capture.h"

#include "smival.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace brovad_test;

// A relayed binding as "OID SYNTAX value": integers in decimal, octets in
// hexadecimal, addresses and identifiers as text.
std::string describe(const vuredev::Vb &v)
{
    // The text keeps the syntax beside the value, so a binding relayed with the right number but
    // the wrong SNMP type still fails the comparison.
    std::string out = std::string(v.get_printable_oid()) + " ";
    switch (v.get_syntax()) {
    // Read back as signed, so a Counter32 of 4294967295 relayed as an INTEGER prints as -1: the
    // same 32 bits, not a clamped value.
    case vuredev::SMI_SYNTAX_INTEGER32: {
        int32_t i = 0;
        v.get_value(i);
        return out + "INTEGER " + std::to_string(i);
    }
    // TimeTicks stay unsigned and carry their own label, which lets the walk test tell them from
    // the counters that become INTEGER.
    case vuredev::SMI_SYNTAX_TIME_TICKS: {
        uint32_t u = 0;
        v.get_value(u);
        return out + "TimeTicks " + std::to_string(u);
    }
    // The length returned by get_value bounds the loop, not a terminator, so the octets 'a', 0,
    // 'b' print as 610062. The buffer takes at most 256 bytes, far more than the walk cases need.
    case vuredev::SMI_SYNTAX_OCTET_STRING: {
        unsigned char buf[256];
        uint32_t len = 0;
        v.get_value(buf, len, sizeof buf);
        // Each byte gives two digits, high half first: 'h' is 0x68 and becomes "68".
        static const char d[] = "0123456789abcdef";
        std::string hex;
        for (uint32_t i = 0; i < len; ++i)
            hex += std::string{d[buf[i] >> 4], d[buf[i] & 15]};
        return out + "OCTETS " + hex;
    }
    case vuredev::SMI_SYNTAX_IP_ADDRESS:
        return out + "IpAddress " + v.get_printable_value();
    case vuredev::SMI_SYNTAX_OBJECT_ID:
        return out + "OID " + v.get_printable_value();
    // A syntax no case expects is still printed, by number, so a wrong conversion shows up in the
    // failure message instead of vanishing.
    default:
        return out + "syntax " + std::to_string(v.get_syntax());
    }
}

std::vector<std::string> describe(const NotifyTrap &t)
{
    // Order is kept, so comparing the result with a list also checks that the bindings are relayed
    // in the order of the Notify.
    std::vector<std::string> out;
    for (const vuredev::Vb &v : t.vbs)
        out.push_back(describe(v));
    return out;
}

// The first argument of oid stands for a prefix: 4 followed by {1, 232, ...} reads back as
// 1.3.6.1.4.1.232 and so on, while 0 means the identifier is spelled out in full. These two
// bindings frame many cases: the first shows that the walk began, the second shows whether it went
// on past what lies between.
const Bytes kInt7 = vb(2, oid(4, {1, 232, 11, 2, 8, 1, 0}), u32(7));
const Bytes kInt8 = vb(2, oid(4, {1, 232, 11, 2, 8, 2, 0}), u32(8));

// Each case feeds one hand-built Notify to walk_notify and compares the three results it leaves in
// NotifyTrap. Uptime and trap identity are taken out into their own fields and do not appear among
// the relayed bindings. Where the input turns bad midway, the bindings before that point must
// survive and those after it must not appear, even when a well-formed one follows.
TEST(NotifyWalk, ConvertsTheBindings)
{
    // An uptime of 0 and an empty trap_oid are what a NotifyTrap holds when the Notify has no such
    // binding.
    struct Case {
        const char *what;
        Bytes pdu;
        uint32_t uptime;
        std::string trap_oid;
        std::vector<std::string> relayed;
    };
    // The value takes eight bytes where an INTEGER takes four. Stepping over it by the wrong size
    // would misread the INTEGER placed behind it, which is how the case notices.
    Bytes counter64 = vb(70, oid(4, {1, 232, 1, 4, 0}), {1, 2, 3, 4, 5, 6, 7, 8});
    // Five bytes do not fill a multiple of four, so the value is padded to eight; the INTEGER
    // after it is found only if the walk skips the three padding bytes too.
    Bytes five = octets({'h', 'e', 'l', 'l', 'o'});
    // Parentheses matter here: this is twenty elements of 9, while braces would make the two
    // elements 20 and 9.
    std::vector<uint32_t> many(20, 9);
    const Case cases[] = {
        {"uptime, trap identity and one INTEGER",
         notify({uptime(12345), trap_oid({1, 232, 0, 11003}), kInt7}),
         12345,
         "1.3.6.1.4.1.232.0.11003",
         {"1.3.6.1.4.1.232.11.2.8.1.0 INTEGER 7"}},
        {"Counter32 and Gauge32 as INTEGER, TimeTicks kept",
         notify({vb(65, oid(4, {1, 232, 1, 1, 0}), u32(4294967295u)), vb(66, oid(4, {1, 232, 1, 2, 0}), u32(3)),
                 vb(67, oid(4, {1, 232, 1, 3, 0}), u32(99))}),
         0,
         "",
         {"1.3.6.1.4.1.232.1.1.0 INTEGER -1", "1.3.6.1.4.1.232.1.2.0 INTEGER 3",
          "1.3.6.1.4.1.232.1.3.0 TimeTicks 99"}},
        {"a Counter64 between two INTEGERs is stepped over",
         notify({kInt7, counter64, kInt8}),
         0,
         "",
         {"1.3.6.1.4.1.232.11.2.8.1.0 INTEGER 7", "1.3.6.1.4.1.232.11.2.8.2.0 INTEGER 8"}},
        {"an OCTET STRING of 5 bytes takes its padding",
         notify({vb(4, oid(4, {1, 232, 1, 5, 0}), five), kInt8}),
         0,
         "",
         {"1.3.6.1.4.1.232.1.5.0 OCTETS 68656c6c6f", "1.3.6.1.4.1.232.11.2.8.2.0 INTEGER 8"}},
        {"strings and Opaque whole, zero bytes included; the community dropped",
         notify({vb(4, oid(6, {3, 18, 1, 4, 0}), octets({'p', 'u', 'b'})),
                 vb(4, oid(4, {1, 232, 1, 6, 0}), octets({'a', 0, 'b'})),
                 vb(68, oid(4, {1, 232, 1, 7, 0}), octets({1, 0, 2, 3}))}),
         0,
         "",
         {"1.3.6.1.4.1.232.1.6.0 OCTETS 610062", "1.3.6.1.4.1.232.1.7.0 OCTETS 01000203"}},
        {"addresses, identifiers, a name without prefix; Null and exceptions dropped",
         notify({vb(64, oid(4, {1, 232, 1, 8, 0}), octets({192, 0, 2, 99})), vb(5, oid(4, {1, 232, 1, 9, 0})),
                 vb(6, oid(0, {1, 3, 6, 1, 4, 1, 232, 1, 10, 0}), oid(0, {1, 3, 6, 1, 4, 1, 232, 99})),
                 vb(128, oid(4, {1, 232, 1, 11, 0})), vb(130, oid(4, {1, 232, 1, 12, 0}))}),
         0,
         "",
         {"1.3.6.1.4.1.232.1.8.0 IpAddress 192.0.2.99", "1.3.6.1.4.1.232.1.10.0 OID 1.3.6.1.4.1.232.99"}},
        {"a later uptime and trap identity replace earlier ones",
         notify({uptime(1), trap_oid({1, 232, 0, 1}), uptime(2), trap_oid({1, 232, 0, 6061})}),
         2,
         "1.3.6.1.4.1.232.0.6061",
         {}},
        {"the header's payload length ends the walk before the bytes do",
         [&] {
             // The PDU holds two bindings but gets the payload length of a PDU with one. Copying
             // the four header bytes at offset 16 from a real PDU keeps the byte order that notify
             // writes.
             Bytes p = notify({kInt7, kInt8});
             Bytes shorter = notify({kInt7});
             std::memcpy(p.data() + 16, shorter.data() + 16, 4);
             return p;
         }(),
         0,
         "",
         {"1.3.6.1.4.1.232.11.2.8.1.0 INTEGER 7"}},
        {"a payload length past the bytes received: what fits",
         [&] {
             // The header claims 4000 bytes, and cutting two from the end leaves the last INTEGER
             // with half of its four-byte value. The first binding is whole and is relayed; the
             // second must not be read past the end of the buffer.
             Bytes p = notify({kInt7, kInt8}, 4000);
             p.resize(p.size() - 2);
             return p;
         }(),
         0,
         "",
         {"1.3.6.1.4.1.232.11.2.8.1.0 INTEGER 7"}},
        {"an unknown type ends the walk; what was gathered stands",
         notify({kInt7, vb(99, oid(4, {1, 232, 1, 13, 0}), u32(1)), kInt8}),
         0,
         "",
         {"1.3.6.1.4.1.232.11.2.8.1.0 INTEGER 7"}},
        {"an octet length past the PDU ends the walk",
         notify({kInt7, vb(4, oid(4, {1, 232, 1, 14, 0}), u32(1000)), kInt8}),
         0,
         "",
         {"1.3.6.1.4.1.232.11.2.8.1.0 INTEGER 7"}},
        {"a name too long for its text ends the walk",
         notify({kInt7, vb(2, oid(4, std::vector<uint32_t>(80, 4000000000u)), u32(1)), kInt8}),
         0,
         "",
         {"1.3.6.1.4.1.232.11.2.8.1.0 INTEGER 7"}},
        {"a name of 20 sub-identifiers",
         notify({vb(2, oid(4, many), u32(5))}),
         0,
         "",
         {"1.3.6.1.4.9.9.9.9.9.9.9.9.9.9.9.9.9.9.9.9.9.9.9.9 INTEGER 5"}},
    };
    for (const Case &c : cases) {
        // A new NotifyTrap for each case, so a uptime or binding of the case before cannot satisfy
        // this one.
        NotifyTrap t;
        walk_notify(c.pdu.data(), c.pdu.size(), t);
        EXPECT_EQ(t.uptime, c.uptime) << c.what;
        EXPECT_EQ(t.trap_oid, c.trap_oid) << c.what;
        EXPECT_EQ(describe(t), c.relayed) << c.what;
    }
}

// snmpEnabled is checked through four outputs: its return value, snmp_enabled, numDest and
// trapTargets. numDest counts entries found in the file, while trapTargets holds only the usable
// ones and at most three, so the two differ: four entries give 4 and three targets, and three
// entries with two unusable ones give 3 and one target.
TEST(TrapTargets, ComeFromSnmpXml)
{
    struct Case {
        const char *what;
        std::string xml;
        int enabled;
        int entries;
        std::vector<std::string> targets;  // "address port community"
    };
    const Case cases[] = {
        {"four entries on one line: the first three, each with its port and community",
         "<enable>true</enable>\n<targets>192.0.2.1@1162/alpha;192.0.2.2@162/beta;192.0.2.3@9/c;192.0.2.4@9/d</targets>\n",
         1,
         4,
         {"192.0.2.1 1162 alpha", "192.0.2.2 162 beta", "192.0.2.3 9 c"}},
        {"no port or community: 162 and public; the fourth of the file is left",
         "<targets>192.0.2.1@;192.0.2.2@/;192.0.2.3@2000</targets>\n<targets>192.0.2.4@3/z</targets>\n"
         "<enable>true</enable>\n",
         1,
         4,
         {"192.0.2.1 162 public", "192.0.2.2 162 public", "192.0.2.3 2000 public"}},
        {"host SNMP disabled: no targets", "<enable>false</enable>\n<targets>192.0.2.1@162/public</targets>\n", 0,
         0, {}},
        {"an address too long, a bad port: left out",
         "<enable>true</enable>\n<targets>192.0.2.1.192.0.2.1.192.0.2.1.199@1/a;192.0.2.2@70000/b;192.0.2.3@5/c"
         "</targets>\n",
         1,
         3,
         {"192.0.2.3 5 c"}},
        {"tags on separate lines hold no list", "<enable>true</enable>\n<targets>192.0.2.1@1/a\n</targets>\n", 1, 0,
         {}},
    };
    for (const Case &c : cases) {
        kesta::testing::FixtureHost host("");
        host.write("/etc/vmware/snmp.xml", c.xml);
        // The list is a global shared with the other tests; emptying it first keeps targets of an
        // earlier case out of the comparison.
        trapTargets.clear();
        EXPECT_EQ(snmpEnabled(), c.enabled) << c.what;
        // The global has to agree with the return value because send_trap_to_host goes by the
        // global, as the stream test below shows.
        EXPECT_EQ(snmp_enabled, c.enabled) << c.what;
        EXPECT_EQ(numDest, c.entries) << c.what;
        std::vector<std::string> got;
        for (const TrapTarget &t : trapTargets)
            got.push_back(t.address + " " + std::to_string(t.port) + " " + t.community);
        EXPECT_EQ(got, c.targets) << c.what;
    }
    kesta::testing::FixtureHost none("");
    trapTargets.clear();
    // No snmp.xml was written for this host, and a missing file counts as SNMP disabled.
    EXPECT_EQ(snmpEnabled(), 0) << "no configuration";
}

TEST(HostAddress, IsVmk0FromTheThirdLine)
{
    struct Case {
        const char *what;
        const char *listing;  // nullptr: no file
        const char *address;
    };
    const Case cases[] = {
        {"vmk0 on the third line", "Name IPv4\n---- ----\nvmk0 10.0.0.5 255.0.0.0 10.255.255.255 STATIC\n",
         "10.0.0.5"},
        {"the first vmk0 after the heading",
         "vmk0 10.0.0.1 x x x\nvmk0 10.0.0.2 x x x\nvmk1 10.0.0.3 x x x\nvmk0 10.0.0.4 x x x\nvmk0 10.0.0.6 x x x\n",
         "10.0.0.4"},
        {"no vmk0", "Name IPv4\n---- ----\nvmk1 10.0.0.5 x x x\n", ""},
        {"no file", nullptr, ""},
    };
    for (const Case &c : cases) {
        kesta::testing::FixtureHost host("");
        if (c.listing != nullptr)
            host.write("/opt/kesta/ipv4.txt", c.listing);
        // A leftover value makes the failing cases meaningful: without vmk0, or without the file,
        // get_host_ipaddress must empty the buffer and not just leave it alone.
        std::strcpy(host_ipaddr, "stale");
        get_host_ipaddress();
        EXPECT_STREQ(host_ipaddr, c.address) << c.what;
    }
}

// Feeds proxy_kestad_trap through a socket pair and counts what arrives at a local sink. The steps
// build on each other, since the same KestadStream carries unfinished bytes from one call to the
// next, and each count covers only the traps since the previous count.
TEST(AgentStream, EveryWholePduIsRelayedAndPartsWait)
{
    kesta::testing::FixtureHost host("");
    TrapSink sink;
    trapTargets = {TrapTarget{"127.0.0.1", sink.port(), "public"}};
    snmp_enabled = 1;
    // The test writes as the agent on sv[0]; the relay reads from sv[1].
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    KestadStream stream;
    Bytes one = notify({uptime(5), trap_oid({1, 232, 0, 18012}), kInt7});
    Bytes two = notify({uptime(6), trap_oid({1, 232, 0, 18012}), kInt8});

    // Two PDUs in one read: two traps.
    Bytes both = one;
    // Joined into one write, so a single call finds both PDUs waiting and has to go on after the
    // first instead of returning.
    both.insert(both.end(), two.begin(), two.end());
    ASSERT_EQ(::write(sv[0], both.data(), both.size()), static_cast<ssize_t>(both.size()));
    EXPECT_EQ(proxy_kestad_trap(sv[1], stream), 0);
    EXPECT_EQ(sink.count(), 2);

    // A PDU cut in two reads: one trap, after its second part.
    ASSERT_EQ(::write(sv[0], one.data(), 9), 9);
    // Nine bytes end before the payload length at offset 16, so the relay cannot yet know how long
    // the PDU is. It reports no error and holds the bytes in the stream.
    EXPECT_EQ(proxy_kestad_trap(sv[1], stream), 0);
    EXPECT_EQ(sink.count(100), 0);
    ASSERT_EQ(::write(sv[0], one.data() + 9, one.size() - 9), static_cast<ssize_t>(one.size() - 9));
    EXPECT_EQ(proxy_kestad_trap(sv[1], stream), 0);
    EXPECT_EQ(sink.count(), 1);
    // Once the PDU is complete its bytes must leave the buffer, or they would be taken for the
    // start of the next one.
    EXPECT_TRUE(stream.pending.empty());

    // A length no PDU can have: the bytes held are dropped, the next PDU is
    // relayed again.
    Bytes huge = notify({kInt7}, 100000);
    ASSERT_EQ(::write(sv[0], huge.data(), huge.size()), static_cast<ssize_t>(huge.size()));
    // Waiting for the 100000 bytes claimed would swallow the PDUs that follow as payload. The call
    // fails with -1 and empties the buffer, which lets the next write start on a PDU boundary.
    EXPECT_EQ(proxy_kestad_trap(sv[1], stream), -1);
    EXPECT_TRUE(stream.pending.empty());
    ASSERT_EQ(::write(sv[0], two.data(), two.size()), static_cast<ssize_t>(two.size()));
    EXPECT_EQ(proxy_kestad_trap(sv[1], stream), 0);
    EXPECT_EQ(sink.count(), 1);

    // Host SNMP disabled: nothing goes out.
    snmp_enabled = 0;
    EXPECT_EQ(send_trap_to_host(one.data(), one.size()), 0);
    EXPECT_EQ(sink.count(100), 0);
    snmp_enabled = 1;
    Bytes reset = notify({trap_oid({1, 232, 0, 6061})});
    // The trap identity ending in 6061 is answered with 1, other traps with 0. The result
    // therefore marks this notification for the caller and does not tell whether a trap was sent.
    EXPECT_EQ(send_trap_to_host(reset.data(), reset.size()), 1) << "the reset notification";
    EXPECT_EQ(sink.count(), 1) << "the reset notification is relayed too";
    ::close(sv[0]);
    ::close(sv[1]);
    // The target names this test's sink, which is gone after the test, so the global list must not
    // keep it.
    trapTargets.clear();
}

// The send lines written to syslog so far, each from its "brovad_rev: "
// on (the identity and process id before it vary).
std::vector<std::string> send_lines(kesta::testing::SyslogCapture &log)
{
    // Reading takes the lines out of the capture until next returns an empty string, so each call
    // yields only what was logged since the last one.
    std::vector<std::string> out;
    for (std::string l = log.next(); !l.empty(); l = log.next()) {
        // The match begins at the bracket closing the process id, and adding 3 skips "]: " so that
        // the text starts with "brovad_rev: ". Other lines are dropped.
        std::size_t at = l.find("]: brovad_rev: ");
        if (at != std::string::npos)
            out.push_back(l.substr(at + 3));
    }
    return out;
}

// A Notify that cannot be sent says so beside its "Sending trap" line, at
// the same level, naming the target and the reason; the next trap goes out.
TEST(TrapSend, ATrapThatIsNotSentSaysSoAndTheNextGoesOut)
{
    kesta::testing::FixtureHost host("");
    kesta::testing::SyslogCapture log(host);
    TrapSink sink;
    trapTargets = {TrapTarget{"127.0.0.1", sink.port(), "public"}};
    snmp_enabled = 1;

    // A trap OID whose text is longer than 255 characters: no trap OID.
    std::vector<uint32_t> long_arcs = {1, 232, 0};
    // Each of these arcs adds eleven characters, a dot and ten digits. With 25 of them, 275
    // characters follow the 17 of 1.3.6.1.4.1.232.0, giving 292, which is over the limit of 255.
    for (int i = 0; i < 25; ++i)
        long_arcs.push_back(4000000000u);
    Bytes long_oid = notify({uptime(5), trap_oid(long_arcs), kInt7});
    // A string of 1,800 bytes: more than one SNMP message holds.
    Bytes big = notify({uptime(5), trap_oid({1, 232, 0, 11003}),
                        vb(4, oid(4, {1, 232, 11, 2, 8, 3, 0}), octets(Bytes(1800, 'x')))});
    // Sent last, after two failures, to show that neither leaves anything behind that stops a good
    // trap.
    Bytes fine = notify({uptime(6), trap_oid({1, 232, 0, 11003}), kInt8});

    // Lines lists the exact log output of the one call, so a surplus line fails as well as a
    // missing one. A trap that goes out has only its "Sending trap" line.
    struct Case {
        const char *what;
        const Bytes *pdu;
        std::vector<std::string> lines;
        int traps;
    } cases[] = {
        {"trap OID over 255 characters", &long_oid,
         {"brovad_rev: Sending trap [] to dest [127.0.0.1] ...\n",
          "brovad_rev: Trap [] to dest [127.0.0.1] not sent: VureDev: Invalid Notification Id\n"},
         0},
        {"a string of 1,800 bytes", &big,
         {"brovad_rev: Sending trap [1.3.6.1.4.1.232.0.11003] to dest [127.0.0.1] ...\n",
          "brovad_rev: Trap [1.3.6.1.4.1.232.0.11003] to dest [127.0.0.1] not sent: "
          "SNMP: Cannot create/set variable, Wrong Encoding\n"},
         0},
        {"the next trap", &fine, {"brovad_rev: Sending trap [1.3.6.1.4.1.232.0.11003] to dest [127.0.0.1] ...\n"}, 1},
    };
    for (const Case &c : cases) {
        // A failed send still returns 0, so the sink's count and the log are what tell the first
        // two cases from the third.
        EXPECT_EQ(send_trap_to_host(c.pdu->data(), c.pdu->size()), 0) << c.what;
        EXPECT_EQ(sink.count(), c.traps) << c.what;
        EXPECT_EQ(send_lines(log), c.lines) << c.what;
    }
    trapTargets.clear();
}

// Types without a name, such as 5, 128 and 1000, must give an empty string.
TEST(VbType, DebugNames)
{
    const std::pair<int, const char *> cases[] = {
        {2, "INTEGER"},   {4, "OCTET_STRING"}, {6, "OID"},       {64, "IPADDRESS"}, {65, "COUNTER32"},
        {66, "GAUGE32"},  {67, "TIMETICKS"},   {68, "OPAQUE"},   {70, "COUNTER64"}, {5, ""},
        {128, ""},        {1000, ""},
    };
    for (auto [type, name] : cases) {
        char text[64];
        // Filled without a terminator, so get_vbtype_str has to write its own, also for the empty
        // name; otherwise the comparison would meet the x characters.
        std::memset(text, 'x', sizeof text);
        get_vbtype_str(type, text);
        EXPECT_STREQ(text, name) << type;
    }
}

}  // namespace
