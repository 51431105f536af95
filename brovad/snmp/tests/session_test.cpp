/*
 * Drives sessions over loopback UDP: traps go to a plain socket or a real snmptrapd, requests to
 * peers that stay silent or answer. What a session sends is mostly decoded again through
 * SnmpMessage, so the checks look at fields and not at bytes. Outstanding requests sit in the
 * global snmpEventList and ids come from the global current_rid, so a test that leaves an entry
 * behind would upset the later ones that count entries. Asynchronous answers arrive only while
 * SNMPProcessPendingEvents is pumped, and closing a session ends the callbacks still waiting.
 */
#include "session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "eventlist.h"
#include "fake_resolver.h"
#include "kesta_command.h"
#include "test_support.h"

extern char** environ;

namespace vuredev {
namespace {

using testing::FakeClock;
using testing::FakeResolver;
using testing::UdpPeer;

struct Decoded {
  // Stays when load refuses the bytes and unload never runs, which keeps that case apart from a
  // decoded message with status 0.
  int status = -99;
  Pdu pdu;
  OctetStr community;
  snmp_version version = version1;
};

Decoded decode(const std::vector<unsigned char>& bytes) {
  Decoded d;
  SnmpMessage m;
  if (m.load(bytes.data(), static_cast<std::uint32_t>(bytes.size())) != 0) return d;
  d.status = m.unload(d.pdu, d.community, d.version);
  return d;
}

// Carries one binding of its own, with the value 42 that the snmptrapd test looks for in the log.
Pdu notification() {
  Pdu pdu;
  pdu.set_notify_id(Oid("1.3.6.1.4.1.232.0.11003"));
  pdu.set_notify_timestamp(TimeTicks(12345u));
  Vb vb(Oid("1.3.6.1.4.1.232.11.2.1.0"));
  vb.set_value(42);
  pdu += vb;
  return pdu;
}

TEST(CTargetFields, DefaultsAndValidity) {
  FakeResolver dns;  // the bad address below is asked of it, not of the network
  CTarget t;
  EXPECT_FALSE(t.valid());
  EXPECT_STREQ(t.get_readcommunity(), "public");
  EXPECT_STREQ(t.get_writecommunity(), "public");
  EXPECT_EQ(t.get_version(), version1);
  EXPECT_EQ(t.get_timeout(), 100u);
  EXPECT_EQ(t.get_retry(), 1);
  OctetStr r, w;
  GenAddress a;
  std::uint32_t timeout = 0;
  int retries = 0;
  snmp_version v = version2c;
  // Without a valid address the target hands out none of its fields.
  EXPECT_EQ(t.resolve_to_C(r, w, a, timeout, retries, v), 0);

  EXPECT_EQ(t.set_address(GenAddress("10.1.2.3")), 1);
  EXPECT_TRUE(t.valid());
  // A failed set_address leaves the target invalid although a good address was set before, so it
  // cannot go on being used with the old one.
  EXPECT_EQ(t.set_address(IpAddress("bad..address")), 0);
  EXPECT_FALSE(t.valid());

  CTarget u(IpAddress("10.1.2.3"), "r", "w");
  EXPECT_TRUE(u.valid());
  u.set_version(version2c);
  EXPECT_EQ(u.resolve_to_C(r, w, a, timeout, retries, v), 1);
  EXPECT_EQ(r, "r");
  EXPECT_EQ(w, "w");
  EXPECT_STREQ(a.get_printable(), "10.1.2.3");
  EXPECT_EQ(v, version2c);
  CTarget copy(u);
  copy.set_version(version1);
  EXPECT_TRUE(copy == u);  // the version takes no part
  copy.set_timeout(5);
  EXPECT_FALSE(copy == u);
  // clone returns a new object as a base pointer and the caller owns it, hence the unique_ptr.
  std::unique_ptr<SnmpTarget> c(u.clone());
  EXPECT_TRUE(c->valid());
}

TEST(SessionStatus, Texts) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {0, "Success"},
      {2, "SNMP: Variable does not exist"},
      {18, "SNMP: Cannot create variable, Inconsistent Name"},
      {19, "SNMP: Unknown Error Status"},
      {-5, "VureDev: SNMP request timed out"},
      {-9, "Unknown error code"},
      {-23, "VureDev: Blocked Mode Shutdown"},
      {-24, "Unknown error code"},
  };
  // Unknown codes get one of two texts: 19, just past the last SNMP error status 18, is still
  // reported as an SNMP status, while the unassigned negatives -9 and -24 get the general text.
  for (const auto& c : cases) EXPECT_STREQ(Snmp::error_msg(c.code), c.text) << c.code;
}

TEST(SessionRequestIds, StartAndWrap) {
  // Puts the global counter at its upper end, so the next id wraps to 1000 instead of becoming
  // 32768.
  current_rid = 32767;
  EXPECT_EQ(MyMakeReqId(), 1000u);
  EXPECT_EQ(MyMakeReqId(), 1001u);
  // Ids still outstanding are skipped.
  CTarget t(IpAddress("127.0.0.1"));
  Pdu pdu;
  const unsigned char raw[1] = {0};
  snmpEventList->AddEntry(1000, nullptr, -1, t, pdu, raw, 1, UdpAddress("127.0.0.1/1"), nullptr,
                          nullptr);
  // The same wrap again, but 1000 is now in the list, so the first free id is 1001.
  current_rid = 32767;
  EXPECT_EQ(MyMakeReqId(), 1001u);
  // Takes the hand-made entry out again, since other tests expect an empty list. The second delete
  // finds nothing and says so.
  EXPECT_EQ(snmpEventList->DeleteEntry(1000), 0);
  EXPECT_EQ(snmpEventList->DeleteEntry(1000), VD_INVALID_REQID);
}

TEST(SessionTrap, RefusedTrapsAndTargets) {
  int status = -1;
  Snmp snmp(status, 0);
  EXPECT_EQ(status, 0);
  Pdu pdu = notification();
  CTarget none;
  EXPECT_EQ(snmp.trap(pdu, none), VD_INVALID_TARGET);

  Vb list[26];
  // One binding more than a PDU can hold is a simple way to get an invalid one. The target is
  // good, so the refusal can only concern the PDU.
  Pdu invalid(list, 26);
  CTarget t(UdpAddress("127.0.0.1/9"));
  EXPECT_EQ(snmp.trap(invalid, t), VD_INVALID_PDU);

  CTarget ipx(GenAddress("0a0b0c0d-0a0b0c0d0e0f"));
  // The address parses and the target is valid, so the error below comes from the choice of
  // transport and not from the target check.
  ASSERT_TRUE(ipx.valid());
  EXPECT_EQ(snmp.trap(pdu, ipx), VD_TL_UNSUPPORTED);

  Pdu no_id;
  EXPECT_EQ(snmp.trap(no_id, t), VD_INVALID_NOTIFYID);
}

TEST(SessionTrap, ReachesThePortTheAddressCarries) {
  UdpPeer sink;
  int status = -1;
  CTarget target;
  target.set_address(GenAddress(sink.address().c_str()));
  // SNMPv1 carries the notification id and time in the trap header, which leaves one binding.
  // SNMPv2c sends them as two bindings ahead of the payload, hence three.
  for (snmp_version v : {version1, version2c}) {
    SCOPED_TRACE(v);
    target.set_version(v);
    Snmp snmp(status, 0);
    Pdu pdu = notification();
    ASSERT_EQ(snmp.trap(pdu, target), 0);
    Decoded d = decode(sink.receive(2000));
    ASSERT_EQ(d.status, 0);
    EXPECT_EQ(d.community, "public");
    EXPECT_EQ(d.version, v);
    EXPECT_EQ(d.pdu.get_type(), v == version1 ? PDU_V1TRAP : PDU_V2TRAP);
    EXPECT_EQ(d.pdu.get_vb_count(), v == version1 ? 1 : 3);
  }
}

// A plain address, or a port of 0, means the trap port.
TEST(SessionTrap, DefaultsToPort162) {
  // The test takes port 162 itself, as the target names no other. Binding it can need privileges
  // or collide with a running receiver, and then the test is skipped, not failed.
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(162);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    GTEST_SKIP() << "loopback port 162 not free to this test";
  }
  int status = -1;
  const IpAddress plain("127.0.0.1");
  const UdpAddress port_zero("127.0.0.1/0");
  // A braced list needs a single element type, so both addresses are cast to their base class.
  for (const Address* to : {static_cast<const Address*>(&plain),
                            static_cast<const Address*>(&port_zero)}) {
    SCOPED_TRACE(to->get_printable());
    Snmp snmp(status, 0);
    CTarget target{*to};
    Pdu pdu = notification();
    ASSERT_EQ(snmp.trap(pdu, target), 0);
    // Bounds the wait to 2 seconds; recv on this blocking socket would hang if no trap came.
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    unsigned char buf[2048];
    // Also empties the socket, so the second round cannot pass on the first round's datagram.
    EXPECT_GT(recv(fd, buf, sizeof buf, 0), 0);
  }
  close(fd);
}

// Starts snmptrapd on a loopback port of the test's own; stops it at the end.
class Snmptrapd {
 public:
  // Each early return leaves ready_ false, which is how the caller learns that the start failed.
  // Configuration, log and pid file share one fresh directory, so parallel runs do not collide.
  Snmptrapd() {
    char dir_template[] = "/tmp/vuredev-trapd-XXXXXX";
    if (!mkdtemp(dir_template)) return;
    dir_ = dir_template;
    std::ofstream(dir_ + "/snmptrapd.conf") << "disableAuthorization yes\n";
    {
      // Borrows a port number the system considers free. The peer's scope ends here so that the
      // port is released before the daemon tries to bind it.
      UdpPeer free_port;
      port_ = free_port.port;
    }
    const std::string program = kesta::resolve_command("snmptrapd");
    if (program.empty()) return;
    const std::string listen = "udp:127.0.0.1:" + std::to_string(port_);
    const std::string log = dir_ + "/log";
    const std::string conf = dir_ + "/snmptrapd.conf";
    // -f keeps the daemon in the foreground, so pid_ is the process to stop later. -C with -c
    // reads only this configuration, and -On with an empty -m prints numeric OIDs, which the log
    // checks rely on.
    std::vector<std::string> args = {program, "-f", "-Lf", log, "-On", "-C", "-c", conf,
                                     "-M", "/dev/null", "-m", "", "-p", dir_ + "/pid", listen};
    std::vector<char*> argv;
    // The pointers refer into the strings of args, which must stay alive and unchanged until the
    // spawn. The list ends with a null pointer, as posix_spawn requires.
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
      // A failed spawn may leave pid_ with any value; -1 keeps the destructor from signalling a
      // stranger.
      pid_ = -1;
      return;
    }
    // Listening once the port can no longer be bound.
    for (int i = 0; i < 100; ++i) {
      // A successful bind means the daemon is not there yet, and the probe closes its socket at
      // once to leave the port free. 100 tries 50 ms apart give up after about 5 seconds.
      const int fd = socket(AF_INET, SOCK_DGRAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(port_);
      const bool taken = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0;
      close(fd);
      if (taken) {
        ready_ = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~Snmptrapd() {
    // The check matters, because kill with -1 would signal every process the user may reach.
    // Waiting reaps the child and makes sure it has stopped writing before its directory is
    // removed.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int st = 0;
      waitpid(pid_, &st, 0);
    }
    if (!dir_.empty()) {
      // With an error_code, file system errors are not thrown, which inside a destructor would end
      // the program.
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }
  bool ready() const { return ready_; }
  unsigned short port() const { return port_; }
  // The log once it holds `needle`, or what it holds after 5 seconds.
  std::string wait_for(const std::string& needle) const {
    std::string text;
    for (int i = 0; i < 100; ++i) {
      // Reopened and read from the start in each round, because the daemon keeps appending to it.
      std::ifstream in(dir_ + "/log");
      std::stringstream ss;
      ss << in.rdbuf();
      text = ss.str();
      if (text.find(needle) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return text;
  }

 private:
  std::string dir_;
  unsigned short port_ = 0;
  pid_t pid_ = -1;
  bool ready_ = false;
};

TEST(SessionTrap, ArrivesAtSnmptrapd) {
  if (kesta::resolve_command("snmptrapd").empty()) GTEST_SKIP() << "snmptrapd not installed";
  Snmptrapd trapd;
  // A missing snmptrapd skips the test, but one that is installed and does not start fails it.
  ASSERT_TRUE(trapd.ready());
  std::snprintf(host_ipaddr, sizeof host_ipaddr, "%s", "10.0.0.5");
  int status = -1;
  Snmp snmp(status, 0);
  CTarget target;
  target.set_version(version1);
  const std::string addr = "127.0.0.1/" + std::to_string(trapd.port());
  target.set_address(GenAddress(addr.c_str()));
  Pdu pdu = notification();
  ASSERT_EQ(snmp.trap(pdu, target), 0);
  // The bindings are logged after the header, so once the value is there the header text checked
  // below is complete.
  const std::string log = trapd.wait_for("INTEGER: 42");
  EXPECT_NE(log.find("TRAP, SNMP v1, community public"), std::string::npos) << log;
  // The id 1.3.6.1.4.1.232.0.11003 splits into enterprise and specific code, and the 0 between
  // them is dropped. The time stamp 12345 is in hundredths: 123.45 seconds, or 2 minutes 3.45.
  EXPECT_NE(log.find(".1.3.6.1.4.1.232 Enterprise Specific Trap (11003) Uptime: 0:02:03.45"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("10.0.0.5"), std::string::npos) << log;
  host_ipaddr[0] = '\0';
}

TEST(SessionRequest, SilentAgentTimesOutAfterTwoSends) {
  FakeClock clock(5);  // every reading of the time moves it 5 ms on
  UdpPeer silent;
  int status = -1;
  Snmp snmp(status, 0);
  CTarget target(GenAddress(silent.address().c_str()));
  target.set_timeout(100);
  target.set_retry(1);
  Pdu pdu;
  Vb vb(Oid("1.3.6.1.2.1.1.5.0"));
  pdu += vb;
  EXPECT_EQ(snmp.get(pdu, target), VD_TIMEOUT);
  // The timeout counts hundredths of a second, so 100 is 1000 ms. The first send and one retry
  // each wait that long, at least 2000 ms on the fake clock.
  EXPECT_GE(clock.elapsed_ms(), 2000);
  // Both datagrams are still queued in the peer's socket; receive(0) does not wait, and an empty
  // result ends the count.
  int sends = 0;
  while (!silent.receive(0).empty()) ++sends;
  EXPECT_EQ(sends, 2);
  EXPECT_EQ(snmpEventList->GetCount(), 0);
}

TEST(SessionRequest, RefusedRequests) {
  FakeResolver dns;  // the MAC text is first tried as a host name
  int status = -1;
  Snmp snmp(status, 0);
  Pdu pdu;
  CTarget target(GenAddress("127.0.0.1/9"));
  // The extra arguments select the asynchronous overload, where a null callback is an error and
  // does not turn the call into a waiting one.
  EXPECT_EQ(snmp.get(pdu, target, nullptr, nullptr), VD_INVALID_CALLBACK);
  CTarget none;
  EXPECT_EQ(snmp.get(pdu, none), VD_INVALID_TARGET);
  CTarget mac(GenAddress("aa:bb:cc:dd:ee:ff"));
  EXPECT_EQ(snmp.get_next(pdu, mac), VD_TL_UNSUPPORTED);
  Vb list[26];
  Pdu invalid(list, 26);
  EXPECT_EQ(snmp.set(invalid, target), VD_INVALID_PDU);
  EXPECT_EQ(snmp.cancel(4242), VD_INVALID_REQID);
}

struct Answers {
  int calls = 0;
  int reason = 0;
  std::uint32_t rid = 0;
  std::string value;
};

// Gets the test's Answers through data, which must therefore outlive the request. The printed text
// is copied into a string, because the pointer belongs to the PDU. An answer without bindings
// leaves the old value.
void record(int reason, Snmp*, Pdu& pdu, SnmpTarget&, void* data) {
  auto* a = static_cast<Answers*>(data);
  ++a->calls;
  a->reason = reason;
  a->rid = pdu.get_request_id();
  if (pdu.get_vb_count()) a->value = pdu.vb(0).get_printable_value();
}

TEST(SessionRequest, GetBulkShapesByVersion) {
  UdpPeer agent;
  int status = -1;
  Snmp snmp(status, 0);
  Answers answers;
  for (snmp_version v : {version1, version2c}) {
    SCOPED_TRACE(v);
    CTarget target(GenAddress(agent.address().c_str()), "get", "set");
    target.set_version(v);
    Pdu pdu;
    Vb vb(Oid("1.3.6.1.2.1.2.2"));
    pdu += vb;
    // SNMPv1 has no GETBULK, so the request goes out as GETNEXT and the 1 and 10 are dropped. In
    // SNMPv2c non-repeaters and max-repetitions take the places of error status and error index,
    // which is where the decoded PDU shows them.
    ASSERT_EQ(snmp.get_bulk(pdu, target, 1, 10, record, &answers), 0);
    Decoded d = decode(agent.receive(2000));
    ASSERT_EQ(d.status, 0);
    EXPECT_EQ(d.community, "get");
    if (v == version1) {
      EXPECT_EQ(d.pdu.get_type(), PDU_GETNEXT);
      EXPECT_EQ(d.pdu.get_error_index(), 0);
    } else {
      EXPECT_EQ(d.pdu.get_type(), PDU_GETBULK);
      EXPECT_EQ(d.pdu.get_error_status(), 1);
      EXPECT_EQ(d.pdu.get_error_index(), 10);
    }
    // Nobody answers, so the request has to be cancelled. Answers is destroyed before snmp, and a
    // callback still outstanding when the session closes would get a dangling pointer.
    EXPECT_EQ(snmp.cancel(pdu.get_request_id()), 0);
  }
}

// A loopback agent on its own thread: it answers every request with the
// value "answer", first once with a request id nobody asked for.
void serve_once(UdpPeer* agent, bool stray_first) {
  sockaddr_in from{};
  Decoded d = decode(agent->receive(5000, &from));
  if (d.status != 0) return;
  // Round 0 sends the stray reply, with the asked id plus 7, and round 1 the real one. Without
  // stray_first the loop starts at 1 and sends a single reply.
  for (int round = stray_first ? 0 : 1; round < 2; ++round) {
    Pdu reply;
    reply.set_type(PDU_RESPONSE);
    set_request_id(&reply, round == 0 ? d.pdu.get_request_id() + 7 : d.pdu.get_request_id());
    Vb vb(Oid("1.3.6.1.2.1.1.5.0"));
    vb.set_value(round == 0 ? "stray" : "answer");
    reply += vb;
    SnmpMessage m;
    if (m.load(reply, d.community, d.version) != 0) return;
    agent->send_to(from, m.data(), m.len());
  }
}

TEST(SessionRequest, WaitingGetTakesTheMatchingAnswer) {
  UdpPeer agent;
  // The get below blocks this thread until an answer comes, so the agent needs one of its own. Its
  // socket is already bound, so a request sent before the thread runs is queued.
  std::thread responder(serve_once, &agent, true);
  int status = -1;
  Snmp snmp(status, 0);
  CTarget target(GenAddress(agent.address().c_str()));
  target.set_timeout(300);
  Pdu pdu;
  Vb vb(Oid("1.3.6.1.2.1.1.5.0"));
  pdu += vb;
  const int result = snmp.get(pdu, target);
  // Joined before any check, because an ASSERT that returned with the thread still joinable would
  // terminate the program.
  responder.join();
  EXPECT_EQ(result, 0);
  ASSERT_EQ(pdu.get_vb_count(), 1);
  EXPECT_STREQ(pdu.vb(0).get_printable_value(), "answer");
  EXPECT_EQ(snmpEventList->GetCount(), 0);
}

TEST(SessionRequest, CallbackGetsTheAnswerOnce) {
  UdpPeer agent;
  int status = -1;
  Snmp snmp(status, 0);
  CTarget target(GenAddress(agent.address().c_str()));
  Pdu pdu;
  Vb vb(Oid("1.3.6.1.2.1.1.5.0"));
  pdu += vb;
  Answers answers;
  ASSERT_EQ(snmp.get(pdu, target, record, &answers), 0);
  // With a callback, get returns once the request is sent. It is already queued at the agent,
  // which can therefore answer on this same thread.
  serve_once(&agent, false);
  // Pumps until the callback has run, for about a second at most.
  for (int i = 0; i < 200 && answers.calls == 0; ++i) {
    SNMPProcessPendingEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(answers.calls, 1);
  EXPECT_EQ(answers.reason, VD_ASYNC_RESPONSE);
  // get wrote the id it chose into the caller's PDU, so the two can be compared.
  EXPECT_EQ(answers.rid, pdu.get_request_id());
  EXPECT_EQ(answers.value, "answer");
  EXPECT_EQ(snmpEventList->GetCount(), 0);
}

TEST(SessionRequest, ClosingEndsOutstandingCallbacks) {
  UdpPeer agent;
  // Declared outside the block so that it is still alive when the closing session calls back into
  // it.
  Answers answers;
  {
    int status = -1;
    Snmp snmp(status, 0);
    CTarget target(GenAddress(agent.address().c_str()));
    for (int i = 0; i < 2; ++i) {
      // Gone at the end of its round while the request stays outstanding, so the entry cannot
      // depend on the caller's PDU.
      Pdu pdu;
      Vb vb(Oid("1.3.6.1.2.1.1.5.0"));
      pdu += vb;
      ASSERT_EQ(snmp.get_next(pdu, target, record, &answers), 0);
    }
    EXPECT_EQ(snmpEventList->GetCount(), 2);
  }
  EXPECT_EQ(answers.calls, 2);
  EXPECT_EQ(answers.reason, VD_SESSION_DESTROYED);
  EXPECT_EQ(snmpEventList->GetCount(), 0);
}

}  // namespace
}  // namespace vuredev
