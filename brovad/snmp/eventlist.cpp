#include "eventlist.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace vuredev {

CSNMPMessageQueue* snmpEventList = nullptr;
CNotifyEventQueue* notifyEventList = nullptr;
CUDEventQueue* udEventList = nullptr;
CUTEventQueue* utEventList = nullptr;
CEventList eventList;

namespace {

// Passes of "handle what is ready" in one call; a descriptor that stays
// ready without yielding anything cannot hold the caller for ever.
constexpr int kMaxReadyPasses = 256;

void add_fd(int fd, int& maxfds, fd_set& set) {
  if (fd < 0 || fd >= FD_SETSIZE) return;
  FD_SET(fd, &set);
  if (fd + 1 > maxfds) maxfds = fd + 1;
}

bool is_set(int fd, int maxfds, const fd_set& set) {
  return fd >= 0 && fd < maxfds && fd < FD_SETSIZE && FD_ISSET(fd, &set);
}

// The queues are plain lists searched by key (an id or a session).
template <typename List, typename Key>
auto find_entry(List& list, Key key) -> decltype(list.front().get()) {
  for (auto& e : list) {
    if (e->GetId() == key) return e.get();
  }
  return nullptr;
}

template <typename List, typename Key>
bool erase_entry(List& list, int& count, Key key) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if ((*it)->GetId() == key) {
      list.erase(it);
      --count;
      return true;
    }
  }
  return false;
}

// The earliest deadline; on a tie the one nearer the front (added later).
template <typename List, typename Deadline>
auto earliest_entry(List& list, Deadline deadline) -> decltype(list.front().get()) {
  decltype(list.front().get()) best = nullptr;
  for (auto& e : list) {
    if (!best || deadline(*e) < deadline(*best)) best = e.get();
  }
  return best;
}

// The last id + 1, skipping 0 and ids still in use.
template <typename Queue, typename Id>
Id next_free_id(Queue& queue, Id& last) {
  do {
    ++last;
  } while (last == 0 || queue.GetEntry(last));
  return last;
}

}  // namespace

// ---- CSNMPMessage -----------------------------------------------------------

CSNMPMessage::CSNMPMessage(std::uint32_t id, Snmp* snmp, int socket, const SnmpTarget& target,
                           const Pdu& pdu, const unsigned char* raw, std::uint32_t raw_len,
                           const Address& address, snmp_callback cb, void* data)
    : m_uniqueId(id), m_snmp(snmp), m_socket(socket), m_target(target.clone()), m_pdu(pdu),
      m_rawPdu(raw, raw + raw_len), m_address(address), m_callBack(cb), m_callData(data) {
  set_error_status(&m_pdu, 0);
  set_error_index(&m_pdu, 0);
  set_request_id(&m_pdu, id);
  SetSendTime();
}

void CSNMPMessage::SetSendTime() {
  m_sendTime.refresh();
  m_sendTime += m_target->get_timeout() * 10u;
}

void CSNMPMessage::SetPdu(int reason, const Pdu& pdu) {
  m_reason = reason;
  m_pdu = pdu;
  m_received = 1;
}

void CSNMPMessage::Callback(int reason) {
  const snmp_callback cb = m_callBack;
  m_callBack = nullptr;  // once only
  if (cb) cb(reason, m_snmp, m_pdu, *m_target, m_callData);
}

int CSNMPMessage::ResendMessage(int& send_status) {
  send_status = 0;
  if (m_received) {
    SetSendTime();
    return 0;
  }
  if (m_target->get_retry() <= 0) {
    Callback(VD_TIMEOUT);
    return 1;
  }
  m_target->set_retry(m_target->get_retry() - 1);
  SetSendTime();
  if (send_snmp_request(m_socket, m_rawPdu.data(), static_cast<std::uint32_t>(m_rawPdu.size()),
                        m_address) != 0)
    send_status = VD_TL_FAILED;
  return 0;
}

// ---- CSNMPMessageQueue ------------------------------------------------------

CSNMPMessageQueue::CSNMPMessageQueue() = default;
CSNMPMessageQueue::~CSNMPMessageQueue() = default;

CSNMPMessage* CSNMPMessageQueue::AddEntry(std::uint32_t id, Snmp* snmp, int socket,
                                          const SnmpTarget& target, const Pdu& pdu,
                                          const unsigned char* raw, std::uint32_t raw_len,
                                          const Address& address, snmp_callback cb, void* data) {
  m_head.push_front(std::make_unique<CSNMPMessage>(id, snmp, socket, target, pdu, raw, raw_len,
                                                   address, cb, data));
  ++m_msgCount;
  return m_head.front().get();
}

CSNMPMessage* CSNMPMessageQueue::GetEntry(std::uint32_t id) { return find_entry(m_head, id); }

int CSNMPMessageQueue::DeleteEntry(std::uint32_t id) {
  return erase_entry(m_head, m_msgCount, id) ? 0 : VD_INVALID_REQID;
}

void CSNMPMessageQueue::DeleteSocketEntry(int socket) {
  // Call-backs may send or cancel requests: collect first, then finish
  // each one that is still queued.
  std::vector<std::uint32_t> ids;
  for (auto& m : m_head) {
    if (m->GetSocket() == socket) ids.push_back(m->GetId());
  }
  for (std::uint32_t id : ids) {
    CSNMPMessage* m = GetEntry(id);
    if (!m) continue;
    m->Callback(VD_SESSION_DESTROYED);
    DeleteEntry(id);
  }
}

void CSNMPMessageQueue::PushId(std::uint32_t id) { m_idStack.push_back(id); }

std::uint32_t CSNMPMessageQueue::PeekId() const { return m_idStack.back(); }

std::uint32_t CSNMPMessageQueue::PopId() {
  if (m_idStack.size() <= 1) return 0;  // only the bottom entry
  const std::uint32_t id = m_idStack.back();
  m_idStack.pop_back();
  return id;
}

CSNMPMessage* CSNMPMessageQueue::GetNextTimeoutEntry() {
  return earliest_entry(m_head, [](const CSNMPMessage& m) { return m.GetSendTime(); });
}

int CSNMPMessageQueue::GetNextTimeout(msec& timeout) {
  CSNMPMessage* m = GetNextTimeoutEntry();
  if (!m) return 1;
  timeout = m->GetSendTime();
  return 0;
}

void CSNMPMessageQueue::GetFdSets(int& maxfds, fd_set& readfds, fd_set&, fd_set&) {
  for (auto& m : m_head) add_fd(m->GetSocket(), maxfds, readfds);
}

int CSNMPMessageQueue::HandleEvents(int maxfds, const fd_set& readfds, const fd_set&,
                                    const fd_set&) {
  std::vector<int> sockets;
  for (auto& m : m_head) {
    const int fd = m->GetSocket();
    if (!is_set(fd, maxfds, readfds)) continue;
    bool seen = false;
    for (int s : sockets) seen = seen || s == fd;
    if (!seen) sockets.push_back(fd);
  }
  for (int fd : sockets) {
    Pdu answer;
    const int status = receive_snmp_response(fd, answer);
    const std::uint32_t rid = answer.get_request_id();
    if (rid == 0) continue;
    CSNMPMessage* m = GetEntry(rid);
    if (!m) continue;  // an answer to nothing we asked: dropped
    m->SetPdu(status, answer);
    // A request with a call-back ends here; one without waits, answered,
    // for its blocking wait.
    if (m->HasCallback()) {
      m->Callback(VD_ASYNC_RESPONSE);
      DeleteEntry(rid);
    }
  }
  return 0;
}

int CSNMPMessageQueue::DoRetries(const msec& now) {
  // Each request is looked at once per pass at most, so a zero time-out
  // cannot keep the pass going.
  for (int budget = m_msgCount; budget > 0; --budget) {
    CSNMPMessage* m = GetNextTimeoutEntry();
    if (!m || m->GetSendTime() > now) return 0;
    const std::uint32_t id = m->GetId();
    int send_status = 0;
    if (m->ResendMessage(send_status)) {
      DeleteEntry(id);
      continue;
    }
    if (send_status) return send_status;
  }
  return 0;
}

int CSNMPMessageQueue::Done() {
  const std::uint32_t id = PeekId();
  if (id == 0) return 0;
  CSNMPMessage* m = GetEntry(id);
  if (!m) return 1;
  return m->GetReceived();
}

// ---- CNotifyEvent, CNotifyEventQueue ----------------------------------------

CNotifyEvent::CNotifyEvent(Snmp* snmp, const OidCollection& ids, const TargetCollection& targets,
                           const AddressCollection& addresses)
    : m_snmp(snmp), notify_targets(targets), notify_ids(ids), notify_addresses(addresses) {}

int CNotifyEvent::notify_filter(const Oid& trapid, const SnmpTarget& sender) const {
  bool id_ok = notify_ids.size() == 0;
  for (int i = 0; !id_ok && i < notify_ids.size(); ++i) id_ok = *notify_ids.get(i) == trapid;
  if (!id_ok) return 0;
  if (notify_targets.size() == 0) return 1;
  GenAddress from;
  sender.get_address(from);
  OctetStr from_community;
  if (const auto* c = dynamic_cast<const CTarget*>(&sender)) c->get_readcommunity(from_community);
  for (int i = 0; i < notify_targets.size(); ++i) {
    const SnmpTarget* t = notify_targets.get(i);
    GenAddress addr;
    t->get_address(addr);
    if (!addr.valid() || !(addr == from)) continue;
    OctetStr community;
    if (const auto* c = dynamic_cast<const CTarget*>(t)) c->get_readcommunity(community);
    if (std::strcmp(community.get_printable(), from_community.get_printable()) == 0) return 1;
  }
  return 0;
}

int CNotifyEvent::Callback(SnmpTarget& target, Pdu& pdu, int status) {
  Oid trapid;
  pdu.get_notify_id(trapid);
  if (!m_snmp) return 0;
  if (!notify_filter(trapid, target)) return 0;
  const snmp_callback cb = m_snmp->get_notify_callback();
  if (cb) {
    cb(status == VD_TL_FAILED ? VD_TL_FAILED : VD_NOTIFICATION, m_snmp, pdu, target,
       m_snmp->get_notify_callback_data());
  }
  return 1;
}

CNotifyEventQueue::~CNotifyEventQueue() {
  if (m_notify_fd >= 0) close(m_notify_fd);
}

int CNotifyEventQueue::AddEntry(Snmp* snmp, const OidCollection& ids,
                                const TargetCollection& targets,
                                const AddressCollection& addresses) {
  if (m_msgCount == 0 || m_notify_fd < 0) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return VD_TL_FAILED;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(listen_port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      std::perror("bind");
      close(fd);
      return VD_TL_IN_USE;
    }
    if (m_notify_fd >= 0) close(m_notify_fd);
    m_notify_fd = fd;
  }
  m_head.push_front(std::make_unique<CNotifyEvent>(snmp, ids, targets, addresses));
  ++m_msgCount;
  return 0;
}

CNotifyEvent* CNotifyEventQueue::GetEntry(Snmp* snmp) { return find_entry(m_head, snmp); }

void CNotifyEventQueue::DeleteEntry(Snmp* snmp) {
  erase_entry(m_head, m_msgCount, snmp);
  if (m_msgCount == 0 && m_notify_fd >= 0) {
    close(m_notify_fd);
    m_notify_fd = -1;
  }
}

void CNotifyEventQueue::GetFdSets(int& maxfds, fd_set& readfds, fd_set&, fd_set&) {
  add_fd(m_notify_fd, maxfds, readfds);
}

int CNotifyEventQueue::HandleEvents(int maxfds, const fd_set& readfds, const fd_set&,
                                    const fd_set&) {
  if (!is_set(m_notify_fd, maxfds, readfds)) return 0;
  Pdu pdu;
  CTarget target;
  const int status = receive_snmp_notification(m_notify_fd, pdu, target);
  if (status == 0 || status == VD_TL_FAILED) {
    // Call-backs may register or unregister: visit the sessions registered
    // now, each once, while it is still registered.
    std::vector<Snmp*> sessions;
    for (auto& e : m_head) sessions.push_back(e->GetId());
    for (Snmp* s : sessions) {
      if (CNotifyEvent* e = GetEntry(s)) e->Callback(target, pdu, status);
    }
  }
  return status;
}

// ---- CUDEventQueue ----------------------------------------------------------

UdId CUDEventQueue::MakeId() { return next_free_id(*this, m_id); }

UdId CUDEventQueue::AddEntry(int source, UdInputMask condition, ud_callback cb, void* data) {
  const UdId id = MakeId();
  m_head.push_front(std::make_unique<CUDEvent>(id, source, condition, cb, data));
  ++m_msgCount;
  return id;
}

CUDEvent* CUDEventQueue::GetEntry(UdId id) { return find_entry(m_head, id); }

void CUDEventQueue::DeleteEntry(UdId id) { erase_entry(m_head, m_msgCount, id); }

void CUDEventQueue::GetFdSets(int& maxfds, fd_set& readfds, fd_set& writefds,
                              fd_set& exceptfds) {
  for (auto& e : m_head) {
    if (e->GetCondition() & UdInputReadMask) add_fd(e->GetSource(), maxfds, readfds);
    if (e->GetCondition() & UdInputWriteMask) add_fd(e->GetSource(), maxfds, writefds);
    if (e->GetCondition() & UdInputExceptMask) add_fd(e->GetSource(), maxfds, exceptfds);
  }
}

int CUDEventQueue::HandleEvents(int maxfds, const fd_set& readfds, const fd_set& writefds,
                                const fd_set& exceptfds) {
  std::vector<UdId> ready;
  for (auto& e : m_head) {
    const int fd = e->GetSource();
    if (is_set(fd, maxfds, readfds) || is_set(fd, maxfds, writefds) ||
        is_set(fd, maxfds, exceptfds))
      ready.push_back(e->GetId());
  }
  for (UdId id : ready) {
    if (CUDEvent* e = GetEntry(id)) e->Callback();
  }
  return 0;
}

// ---- CUTEventQueue ----------------------------------------------------------

UtId CUTEventQueue::MakeId() { return next_free_id(*this, m_id); }

UtId CUTEventQueue::AddEntry(std::uint32_t interval_ms, ut_callback cb, void* data) {
  const UtId id = MakeId();
  msec deadline;
  deadline += interval_ms;
  m_head.push_front(std::make_unique<CUTEvent>(id, deadline, cb, data));
  ++m_msgCount;
  return id;
}

CUTEvent* CUTEventQueue::GetEntry(UtId id) { return find_entry(m_head, id); }

void CUTEventQueue::DeleteEntry(UtId id) { erase_entry(m_head, m_msgCount, id); }

CUTEvent* CUTEventQueue::GetNextTimeoutEntry() {
  return earliest_entry(m_head, [](const CUTEvent& e) { return e.GetTimeout(); });
}

int CUTEventQueue::GetNextTimeout(msec& timeout) {
  CUTEvent* e = GetNextTimeoutEntry();
  if (!e) return 1;
  timeout = e->GetTimeout();
  return 0;
}

int CUTEventQueue::DoRetries(const msec& now) {
  // Timers added by a call-back wait for the next pass.
  for (int budget = m_msgCount; budget > 0; --budget) {
    CUTEvent* e = GetNextTimeoutEntry();
    if (!e || e->GetTimeout() > now) break;
    const UtId id = e->GetId();
    e->Callback();
    DeleteEntry(id);
  }
  return 0;
}

int CUTEventQueue::HandleEvents(int, const fd_set&, const fd_set&, const fd_set&) {
  return DoRetries(msec());
}

// ---- CEventList -------------------------------------------------------------

CEventList::CEventList() {
  snmpEventList = static_cast<CSNMPMessageQueue*>(AddEntry(new CSNMPMessageQueue));
  notifyEventList = static_cast<CNotifyEventQueue*>(AddEntry(new CNotifyEventQueue));
  udEventList = static_cast<CUDEventQueue*>(AddEntry(new CUDEventQueue));
  utEventList = static_cast<CUTEventQueue*>(AddEntry(new CUTEventQueue));
}

CEvents* CEventList::AddEntry(CEvents* events) {
  m_head.emplace_front(events);
  ++m_msgCount;
  return events;
}

int CEventList::GetNextTimeout(msec& timeout) {
  timeout.SetInfinite();
  for (auto& s : m_head) {
    if (s->GetCount() == 0) continue;
    msec t;
    if (s->GetNextTimeout(t) == 0 && t < timeout) timeout = t;
  }
  return 0;
}

void CEventList::GetFdSets(int& maxfds, fd_set& readfds, fd_set& writefds, fd_set& exceptfds) {
  maxfds = 0;
  FD_ZERO(&readfds);
  FD_ZERO(&writefds);
  FD_ZERO(&exceptfds);
  for (auto& s : m_head) {
    if (s->GetCount()) s->GetFdSets(maxfds, readfds, writefds, exceptfds);
  }
}

int CEventList::HandleEvents(int maxfds, const fd_set& readfds, const fd_set& writefds,
                             const fd_set& exceptfds) {
  int status = 0;
  for (auto& s : m_head) {
    if (s->GetCount()) status = s->HandleEvents(maxfds, readfds, writefds, exceptfds);
  }
  return status;
}

int CEventList::DoRetries(const msec& now) {
  int status = 0;
  for (auto& s : m_head) {
    if (s->GetCount()) status = s->DoRetries(now);
  }
  return status;
}

int CEventList::Done() {
  if (m_done > 0) {
    --m_done;
    return 1;
  }
  for (auto& s : m_head) {
    if (s->GetCount() == 0) continue;
    if (const int d = s->Done()) return d;
  }
  return 0;
}

// ---- entry points -----------------------------------------------------------

void yield_pump() {}

int SNMPProcessPendingEvents() {
  int maxfds = 0;
  fd_set readfds, writefds, exceptfds;
  msec now;
  for (int pass = 0; pass < kMaxReadyPasses; ++pass) {
    eventList.GetFdSets(maxfds, readfds, writefds, exceptfds);
    timeval zero{0, 0};
    const int n = select(maxfds, &readfds, &writefds, &exceptfds, &zero);
    now.refresh();
    if (n <= 0) break;
    eventList.HandleEvents(maxfds, readfds, writefds, exceptfds);
  }
  return eventList.DoRetries(now);
}

void SNMPProcessEvents() {
  msec now;
  msec deadline;
  eventList.GetNextTimeout(deadline);
  timeval wait{};
  now.GetDelta(deadline, wait);
  int maxfds = 0;
  fd_set readfds, writefds, exceptfds;
  eventList.GetFdSets(maxfds, readfds, writefds, exceptfds);
  select(maxfds, &readfds, &writefds, &exceptfds, &wait);
  SNMPProcessPendingEvents();
}

int SNMPMainLoop() {
  int status = 0;
  do {
    SNMPProcessEvents();
    status = eventList.Done();
  } while (status == 0);
  return status;
}

void SNMPExitMainLoop() { eventList.SetDone(); }

void SNMPGetFdSets(int& maxfds, fd_set& readfds, fd_set& writefds, fd_set& exceptfds) {
  eventList.GetFdSets(maxfds, readfds, writefds, exceptfds);
}

std::uint32_t SNMPGetNextTimeout() {
  msec deadline;
  eventList.GetNextTimeout(deadline);
  if (deadline.IsInfinite()) return 2147483647u;
  msec now;
  if (!(deadline > now)) return 0;  // already due
  const std::uint32_t ms = static_cast<std::uint32_t>(deadline) - static_cast<std::uint32_t>(now);
  return ms / 10u;
}

UdId SNMPAddInput(int source, UdInputMask condition, ud_callback cb, const void* data) {
  return udEventList->AddEntry(source, condition, cb, const_cast<void*>(data));
}

void SNMPRemoveInput(UdId id) { udEventList->DeleteEntry(id); }

UtId SNMPAddTimeOut(std::uint32_t interval_ms, ut_callback cb, const void* data) {
  return utEventList->AddEntry(interval_ms, cb, const_cast<void*>(data));
}

void SNMPRemoveTimeOut(UtId id) { utEventList->DeleteEntry(id); }

int SNMPBlockForResponse(std::uint32_t id, Pdu& pdu) {
  snmpEventList->PushId(id);
  while (!snmpEventList->Done()) {
    yield_pump();
    SNMPProcessPendingEvents();
  }
  snmpEventList->PopId();
  CSNMPMessage* m = snmpEventList->GetEntry(id);
  if (!m) return VD_TIMEOUT;
  int status = 0;
  m->GetPdu(status, pdu);
  snmpEventList->DeleteEntry(id);
  return status;
}

}  // namespace vuredev
