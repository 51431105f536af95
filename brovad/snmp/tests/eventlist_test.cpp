/*
 * Exercises the msec time type, the timer, input and request-id lists, and the notification
 * listener that Snmp objects share. The lists and the listen port are process-wide state, so the
 * tests take back what they add, and NothingToWatch relies on finding no timer or input left over.
 * Msec.Arithmetic and the deadline test use a FakeClock, which is moved by hand; the main loop
 * test creates none. The listener tests send traps over loopback and pump events until the
 * call-back counts change.
 */
#include "eventlist.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace vuredev {
namespace {

using testing::FakeClock;
using testing::UdpPeer;

msec at(long sec, long ms) {
  msec m;
  timeval t{sec, ms * 1000};
  m = t;
  return m;
}

TEST(Msec, Arithmetic) {
  FakeClock clock;
  msec a = at(5, 600);
  // Milliseconds carry into and borrow from the seconds: 5.600 + 0.400 is 6.000, and 5.600 - 0.700
  // is 4.900.
  a += 400u;
  EXPECT_EQ(a.seconds(), 6);
  EXPECT_EQ(a.milliseconds(), 0);
  msec b = at(5, 600);
  b -= 700u;
  EXPECT_EQ(b.seconds(), 4);
  EXPECT_EQ(b.milliseconds(), 900);
  msec c = at(1, 999);
  // A timeval counts microseconds, so 2000 of them are 2 ms: 1.999 + 2.002 gives 4.001.
  c += timeval{2, 2000};
  EXPECT_EQ(c.seconds(), 4);
  EXPECT_EQ(c.milliseconds(), 1);

  msec inf;
  inf.SetInfinite();
  const msec copy = inf;
  // Infinity absorbs both operations; if it moved, a timer that must never expire would become an
  // ordinary deadline.
  inf += 400u;
  inf -= 700u;
  EXPECT_TRUE(inf == copy);
  EXPECT_TRUE(at(2000000000, 0) < inf);
  EXPECT_FALSE(inf < at(1, 0));
  EXPECT_TRUE(inf > at(1, 0));
  EXPECT_TRUE(at(1, 5) < at(1, 6));
  EXPECT_TRUE(at(1, 5) <= at(1, 5));
  EXPECT_EQ(static_cast<std::uint32_t>(at(3, 250)), 3250u);

  timeval d{};
  // GetDelta stores the time left from the object until its argument. An infinite argument gives a
  // finite billion seconds, 10.800 to 12.300 gives 1.5 s, and a moment already past gives zero,
  // not a negative wait.
  at(10, 0).GetDelta(inf, d);
  EXPECT_EQ(d.tv_sec, 1000000000);
  at(10, 800).GetDelta(at(12, 300), d);
  EXPECT_EQ(d.tv_sec, 1);
  EXPECT_EQ(d.tv_usec, 500000);
  at(10, 0).GetDelta(at(9, 0), d);
  EXPECT_EQ(d.tv_sec, 0);
  EXPECT_EQ(d.tv_usec, 0);
  EXPECT_EQ(std::string(at(10, 7).get_printable()).substr(9), "007");
}

TEST(EventList, NothingToWatch) {
  // With no timer pending the answer is the largest signed 32-bit number, not 0, which would mean
  // that one is due now.
  EXPECT_EQ(SNMPGetNextTimeout(), 2147483647u);
  int maxfds = -1;
  fd_set r, w, e;
  SNMPGetFdSets(maxfds, r, w, e);
  EXPECT_EQ(maxfds, 0);
  EXPECT_EQ(eventList.GetCount(), 4);
}

struct Fired {
  std::vector<UtId> timers;
  std::vector<UdId> inputs;
};

void on_timer(void* data, UtId id) { static_cast<Fired*>(data)->timers.push_back(id); }
// Reading the byte makes the descriptor unready again; left in the pipe, it would trigger another
// call-back on the next pass.
void on_input(void* data, int source, UdId id) {
  static_cast<Fired*>(data)->inputs.push_back(id);
  char c;
  if (read(source, &c, 1) != 1) return;
}

TEST(EventList, TimersFireOnceInDeadlineOrder) {
  FakeClock clock;
  Fired fired;
  // Added out of deadline order, so that the firing order checked below can't simply be the order
  // of insertion.
  const UtId early = SNMPAddTimeOut(100, on_timer, &fired);
  const UtId late = SNMPAddTimeOut(300, on_timer, &fired);
  const UtId same1 = SNMPAddTimeOut(200, on_timer, &fired);
  const UtId same2 = SNMPAddTimeOut(200, on_timer, &fired);
  const UtId removed = SNMPAddTimeOut(150, on_timer, &fired);
  SNMPRemoveTimeOut(removed);
  EXPECT_EQ(SNMPGetNextTimeout(), 10u);  // hundredths

  // One millisecond short of the deadline nothing fires; the next one makes now equal to the
  // deadline, and that already counts as due.
  clock.advance_ms(99);
  SNMPProcessPendingEvents();
  EXPECT_TRUE(fired.timers.empty());
  clock.advance_ms(1);
  SNMPProcessPendingEvents();
  EXPECT_EQ(fired.timers, std::vector<UtId>{early});

  clock.advance_ms(100);
  SNMPProcessPendingEvents();
  // Same deadline: both in one pass, the one added later first.
  EXPECT_EQ(fired.timers, (std::vector<UtId>{early, same2, same1}));
  // The clock now stands at 1200 ms, far beyond the 300 ms deadline. The second pass shows that a
  // fired timer is dropped, not repeated.
  clock.advance_ms(1000);
  SNMPProcessPendingEvents();
  SNMPProcessPendingEvents();
  EXPECT_EQ(fired.timers, (std::vector<UtId>{early, same2, same1, late}));
  EXPECT_EQ(utEventList->GetCount(), 0);
  EXPECT_EQ(SNMPGetNextTimeout(), 2147483647u);
}

void exit_loop(void*, UtId) { SNMPExitMainLoop(); }

TEST(EventList, MainLoopRunsUntilAskedToStop) {
  Fired fired;
  SNMPAddTimeOut(10, on_timer, &fired);
  // The loop returns only after something calls SNMPExitMainLoop, so this timer is what ends the
  // test; the 10 ms one has to fire before it.
  SNMPAddTimeOut(30, exit_loop, nullptr);
  EXPECT_EQ(SNMPMainLoop(), 1);
  EXPECT_EQ(fired.timers.size(), 1u);
  EXPECT_EQ(utEventList->GetCount(), 0);
}

TEST(EventList, InputsCallBackWhileReadyAndUntilRemoved) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Fired fired;
  const UdId id = SNMPAddInput(fds[0], UdInputReadMask, on_input, &fired);
  // The write end is watched for exceptions only, so its being writable must not cause a
  // call-back.
  const UdId other = SNMPAddInput(fds[1], UdInputExceptMask, on_input, &fired);
  EXPECT_NE(id, other);
  int maxfds = 0;
  fd_set r, w, e;
  SNMPGetFdSets(maxfds, r, w, e);
  // One more than the highest descriptor, the form in which select() takes its first argument.
  EXPECT_EQ(maxfds, std::max(fds[0], fds[1]) + 1);
  EXPECT_TRUE(FD_ISSET(fds[0], &r));
  EXPECT_TRUE(FD_ISSET(fds[1], &e));

  SNMPProcessPendingEvents();
  EXPECT_TRUE(fired.inputs.empty());
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  SNMPProcessPendingEvents();  // the call-back drains the pipe
  EXPECT_EQ(fired.inputs, std::vector<UdId>{id});
  SNMPRemoveInput(id);
  SNMPRemoveInput(other);
  SNMPProcessPendingEvents();
  EXPECT_EQ(fired.inputs.size(), 1u);
  EXPECT_EQ(udEventList->GetCount(), 0);
  close(fds[0]);
  close(fds[1]);
}

TEST(EventList, RequestIdStack) {
  // An id of 0 stands for an empty stack, in PeekId as well as in PopId.
  EXPECT_EQ(snmpEventList->PeekId(), 0u);
  EXPECT_EQ(snmpEventList->Done(), 0);
  snmpEventList->PushId(1200);
  snmpEventList->PushId(1300);
  EXPECT_EQ(snmpEventList->PeekId(), 1300u);
  EXPECT_EQ(snmpEventList->Done(), 1);  // no such request queued: its wait is over
  EXPECT_EQ(snmpEventList->PopId(), 1300u);
  EXPECT_EQ(snmpEventList->PopId(), 1200u);
  EXPECT_EQ(snmpEventList->PopId(), 0u);
  EXPECT_EQ(snmpEventList->PeekId(), 0u);
}

struct Heard {
  int calls = 0;
  int reason = 0;
  std::string from;
  std::string community;
};

// The community is read through a cast, so the target handed in must really be a CTarget. That
// holds for the community-based v2c traps sent here.
void on_notify(int reason, Snmp*, Pdu&, SnmpTarget& target, void* data) {
  auto* h = static_cast<Heard*>(data);
  ++h->calls;
  h->reason = reason;
  GenAddress a;
  target.get_address(a);
  h->from = a.get_printable();
  h->community = static_cast<CTarget&>(target).get_readcommunity();
}

// After binding to port 0 only the socket knows its number; getsockname yields it in network byte
// order.
unsigned short bound_port(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

// The helper has to return void for ASSERT_EQ to compile, and a failed assertion leaves only this
// function, not the calling test.
void send_trap(unsigned short port, const char* community) {
  int status = 0;
  Snmp sender(status, 0);
  CTarget target(UdpAddress(("127.0.0.1/" + std::to_string(port)).c_str()));
  target.set_readcommunity(community);
  target.set_version(version2c);
  Pdu pdu;
  pdu.set_notify_id(Oid("1.3.6.1.4.1.232.0.1"));
  ASSERT_EQ(sender.trap(pdu, target), 0);
}

// Gives up quietly after 400 rounds of 5 ms, about 2 seconds, so callers check the counts
// afterwards. The count is taken by reference because the call-backs change it during the loop.
void pump_until(const int& calls, int want) {
  for (int i = 0; i < 400 && calls < want; ++i) {
    SNMPProcessPendingEvents();
    usleep(5000);
  }
}

TEST(EventList, NotificationListenerAndFilter) {
  CNotifyEventQueue::set_listen_port(0);  // a port of the system's choosing, not 162
  int status = 0;
  Snmp a(status, 0), b(status, 0);
  Heard heard_a, heard_b;

  TargetCollection only_public;
  only_public += CTarget(IpAddress("127.0.0.1"), "public", "public");
  ASSERT_EQ(a.notify_register(OidCollection(), only_public, on_notify, &heard_a), 0);
  const int fd = notifyEventList->GetNotifyFd();
  ASSERT_GE(fd, 0);
  ASSERT_EQ(b.notify_register(OidCollection(), TargetCollection(), on_notify, &heard_b), 0);
  EXPECT_EQ(notifyEventList->GetNotifyFd(), fd);  // shared
  const unsigned short port = bound_port(fd);

  send_trap(port, "public");
  pump_until(heard_b.calls, 1);
  EXPECT_EQ(heard_a.calls, 1);
  EXPECT_EQ(heard_a.reason, VD_NOTIFICATION);
  EXPECT_EQ(heard_a.from, "127.0.0.1");
  EXPECT_EQ(heard_a.community, "public");
  EXPECT_EQ(heard_b.calls, 1);

  send_trap(port, "private");  // passes b's empty filter only
  // Waiting for b shows that the trap did arrive, so a's unchanged count means its filter refused
  // it.
  pump_until(heard_b.calls, 2);
  EXPECT_EQ(heard_a.calls, 1);
  EXPECT_EQ(heard_b.calls, 2);

  // An identifier list passes nothing: received notifications carry no
  // notification identifier.
  OidCollection ids;
  ids += Oid("1.3.6.1.4.1.232.0.1");
  // Registering again replaces b's former filter: b hears nothing more, although its empty filter
  // accepted everything before.
  ASSERT_EQ(b.notify_register(ids, TargetCollection(), on_notify, &heard_b), 0);
  send_trap(port, "public");
  pump_until(heard_a.calls, 2);
  EXPECT_EQ(heard_a.calls, 2);
  EXPECT_EQ(heard_b.calls, 2);

  EXPECT_EQ(a.notify_unregister(), 0);
  EXPECT_EQ(notifyEventList->GetNotifyFd(), fd);
  EXPECT_EQ(b.notify_unregister(), 0);
  EXPECT_EQ(notifyEventList->GetNotifyFd(), -1);  // the last one closes it
  // The port setting outlives the Snmp objects, so it is put back for later tests.
  CNotifyEventQueue::set_listen_port(SNMP_TRAP_PORT);
}

TEST(EventList, ListenerPortInUseIsReported) {
  // The peer keeps its port bound for the whole test, so the listener can't bind it; the
  // registration reports this and leaves no descriptor open.
  UdpPeer holder;
  CNotifyEventQueue::set_listen_port(holder.port);
  int status = 0;
  Snmp a(status, 0);
  Heard heard;
  EXPECT_EQ(a.notify_register(OidCollection(), TargetCollection(), on_notify, &heard),
            VD_TL_IN_USE);
  EXPECT_EQ(notifyEventList->GetNotifyFd(), -1);
  a.notify_unregister();
  CNotifyEventQueue::set_listen_port(SNMP_TRAP_PORT);
}

}  // namespace
}  // namespace vuredev
