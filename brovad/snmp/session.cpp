/*
 * Sends SNMP requests and traps over one UDP socket per session and decodes the datagrams that
 * come back. The public operations store an action code in the PDU's type field and call
 * snmp_engine, which reads it back, resolves the target, numbers and encodes the message, sends it
 * and records it in snmpEventList under its request id. The waiting forms then block on that id,
 * while the call-back forms return at once. Traps are sent without an event entry, and
 * notification registrations live in notifyEventList, keyed by session. Both lists must exist
 * before a session uses them and until it is destroyed.
 */
#include "session.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "eventlist.h"

namespace vuredev {

// Starting at the last id makes the first call to MyMakeReqId wrap round and give out 1000.
std::uint32_t current_rid = 32767;

namespace {

constexpr std::uint32_t kFirstRid = 1000;
constexpr std::uint32_t kLastRid = 32767;
// read_datagram passes this as the limit for buf, so a caller's buffer must be at least this
// large.
constexpr std::size_t kReceiveBuffer = 2048;

// An inform is in neither this group nor the waiting one, because both of its forms share one
// action code and only the call-back pointer tells them apart.
bool is_callback_action(int action) {
  return action == VD_ACTION_GET_ASYNC || action == VD_ACTION_GETNEXT_ASYNC ||
         action == VD_ACTION_SET_ASYNC || action == VD_ACTION_GETBULK_ASYNC;
}

bool is_waiting_action(int action) {
  return action == VD_ACTION_GET || action == VD_ACTION_GETNEXT || action == VD_ACTION_SET ||
         action == VD_ACTION_GETBULK;
}

// One datagram; interrupted reads are repeated. The length, or -22.
int read_datagram(int socket, unsigned char* buf, sockaddr_storage* from) {
  for (;;) {
    // recvfrom overwrites len with the size of the sender's address, so it is set again for each
    // try.
    socklen_t len = sizeof *from;
    const ssize_t n = recvfrom(socket, buf, kReceiveBuffer, 0, reinterpret_cast<sockaddr*>(from),
                               &len);
    if (n < 0 && errno == EINTR) continue;
    // An empty datagram counts as a failure too, since there is no message in it to decode.
    if (n <= 0) return VD_TL_FAILED;
    return static_cast<int>(n);
  }
}

// The destination of a request or trap: a UDP address with the given port
// where none is carried. 0, or a status code.
int destination(const GenAddress& address, unsigned short default_port, UdpAddress& out) {
  if (!address.valid()) return VD_INVALID_TARGET;
  if (address.get_type() != type_ip && address.get_type() != type_udp) return VD_TL_UNSUPPORTED;
  out = UdpAddress(address);
  if (!out.valid()) return VD_RESOURCE_UNAVAIL;
  // A plain IP address has no port, so it always takes the default; a UDP address keeps its own
  // unless that is 0.
  if (address.get_type() == type_ip || out.get_port() == 0) out.set_port(default_port);
  return 0;
}

}  // namespace

// Steps through 1000..32767 and wraps, skipping ids that still have an entry in snmpEventList,
// since a reused id would make two outstanding requests indistinguishable. The loop bound lets
// each of the 31768 ids be tried once. Without an event list the next id is taken as it comes.
std::uint32_t MyMakeReqId() {
  for (std::uint32_t tries = 0; tries <= kLastRid - kFirstRid; ++tries) {
    ++current_rid;
    if (current_rid > kLastRid || current_rid < kFirstRid) current_rid = kFirstRid;
    if (!snmpEventList || !snmpEventList->GetEntry(current_rid)) return current_rid;
  }
  return current_rid;  // every id outstanding: nothing better to give
}

void map_action(int action, unsigned short& pdu_action) {
  switch (action) {
    case VD_ACTION_GETNEXT_ASYNC:
    case VD_ACTION_GETNEXT: pdu_action = PDU_GETNEXT; break;
    case VD_ACTION_SET_ASYNC:
    case VD_ACTION_SET: pdu_action = PDU_SET; break;
    case VD_ACTION_GETBULK_ASYNC:
    case VD_ACTION_GETBULK: pdu_action = PDU_GETBULK; break;
    case VD_ACTION_INFORM: pdu_action = PDU_INFORM; break;
    // Both get forms end here, as does a code that is not listed.
    default: pdu_action = PDU_GET; break;
  }
}

// Takes only a valid UDP address, whose value is four address bytes followed by the port with its
// high byte first. Returns 0, or -1 for an unusable address or a failed send.
int send_snmp_request(int socket, const unsigned char* octets, std::uint32_t length,
                      const Address& address) {
  if (address.get_type() != type_udp || !address.valid()) return -1;
  const SmiOCTETS& bytes = address.smival.value.string;
  if (bytes.len < 6 || !bytes.ptr) return -1;
  char dotted[16];
  std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", bytes.ptr[0], bytes.ptr[1], bytes.ptr[2],
                bytes.ptr[3]);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = inet_addr(dotted);
  // Port bytes 0 and 161 give (0 << 8) | 161 = 161, which htons then puts in network order.
  to.sin_port = htons(static_cast<unsigned short>((bytes.ptr[4] << 8) | bytes.ptr[5]));
  if (sendto(socket, octets, length, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
    return -1;
  return 0;
}

// On success the result is the error status carried in the decoded PDU, so a non-zero value can
// also mean that the message arrived intact but reports an error.
int receive_snmp_response(int socket, Pdu& pdu) {
  unsigned char buf[kReceiveBuffer];
  sockaddr_storage from{};
  const int n = read_datagram(socket, buf, &from);
  if (n < 0) return n;
  SnmpMessage m;
  if (m.load(buf, static_cast<std::uint32_t>(n)) != 0) return VD_FAILED;
  OctetStr community;
  snmp_version version;
  if (m.unload(pdu, community, version) != 0) return VD_FAILED;
  return pdu.get_error_status();
}

int receive_snmp_notification(int socket, Pdu& pdu, CTarget& target) {
  unsigned char buf[kReceiveBuffer];
  sockaddr_storage from{};
  const int n = read_datagram(socket, buf, &from);
  if (n < 0) return n;
  // The sender is read as a sockaddr_in below, so other address families are refused before
  // decoding.
  if (from.ss_family != AF_INET) return VD_TL_FAILED;
  SnmpMessage m;
  if (m.load(buf, static_cast<std::uint32_t>(n)) != 0) return VD_FAILED;
  OctetStr community;
  snmp_version version;
  if (m.unload(pdu, community, version) != 0) return VD_FAILED;
  const auto* sender = reinterpret_cast<const sockaddr_in*>(&from);
  char dotted[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &sender->sin_addr, dotted, sizeof dotted);
  // Only the sender's IP address is kept, not its source port. The received community fills both
  // the read and the write side of the target.
  target.set_address(IpAddress(dotted));
  target.set_readcommunity(community);
  target.set_writecommunity(community);
  return 0;
}

// ---- Snmp -------------------------------------------------------------------

Snmp::Snmp(int& status, unsigned short) {
  iv_snmp_session = socket(AF_INET, SOCK_DGRAM, 0);
  ++ref_count;
  status = 0;
  // Marks the object as built; the destructor skips its clean-up while this is non-zero.
  construct_status = 0;
}

Snmp::~Snmp() {
  if (construct_status != 0) return;
  if (iv_snmp_session >= 0) close(iv_snmp_session);
  if (ref_count > 0) --ref_count;
  snmpEventList->DeleteSocketEntry(iv_snmp_session);
  // In a destructor a virtual call reaches this class's own version, so an override in a derived
  // class is not run here.
  notify_unregister();
}

int Snmp::cancel(std::uint32_t request_id) { return snmpEventList->DeleteEntry(request_id); }

int Snmp::get(Pdu& pdu, SnmpTarget& target) {
  pdu.set_type(VD_ACTION_GET);
  return snmp_engine(pdu, 0, 0, target, nullptr, nullptr);
}
int Snmp::get(Pdu& pdu, SnmpTarget& target, snmp_callback cb, void* data) {
  pdu.set_type(VD_ACTION_GET_ASYNC);
  return snmp_engine(pdu, 0, 0, target, cb, data);
}
int Snmp::get_next(Pdu& pdu, SnmpTarget& target) {
  pdu.set_type(VD_ACTION_GETNEXT);
  return snmp_engine(pdu, 0, 0, target, nullptr, nullptr);
}
int Snmp::get_next(Pdu& pdu, SnmpTarget& target, snmp_callback cb, void* data) {
  pdu.set_type(VD_ACTION_GETNEXT_ASYNC);
  return snmp_engine(pdu, 0, 0, target, cb, data);
}
int Snmp::set(Pdu& pdu, SnmpTarget& target) {
  pdu.set_type(VD_ACTION_SET);
  return snmp_engine(pdu, 0, 0, target, nullptr, nullptr);
}
int Snmp::set(Pdu& pdu, SnmpTarget& target, snmp_callback cb, void* data) {
  pdu.set_type(VD_ACTION_SET_ASYNC);
  return snmp_engine(pdu, 0, 0, target, cb, data);
}
int Snmp::get_bulk(Pdu& pdu, SnmpTarget& target, int non_repeaters, int max_reps) {
  pdu.set_type(VD_ACTION_GETBULK);
  return snmp_engine(pdu, non_repeaters, max_reps, target, nullptr, nullptr);
}
int Snmp::get_bulk(Pdu& pdu, SnmpTarget& target, int non_repeaters, int max_reps,
                   snmp_callback cb, void* data) {
  pdu.set_type(VD_ACTION_GETBULK_ASYNC);
  return snmp_engine(pdu, non_repeaters, max_reps, target, cb, data);
}
// Uses the same action code as the call-back form; the null call-back is what makes the engine
// wait.
int Snmp::inform(Pdu& pdu, SnmpTarget& target) {
  pdu.set_type(VD_ACTION_INFORM);
  return snmp_engine(pdu, 0, 0, target, nullptr, nullptr);
}
int Snmp::inform(Pdu& pdu, SnmpTarget& target, snmp_callback cb, void* data) {
  pdu.set_type(VD_ACTION_INFORM);
  return snmp_engine(pdu, 0, 0, target, cb, data);
}

// Fire and forget: the trap takes a request id from the shared counter but gets no event entry, so
// no answer or time-out follows. The read community is used, and the version alone chooses between
// the two trap PDU types.
int Snmp::trap(Pdu& pdu, SnmpTarget& target) {
  if (!pdu.valid()) return VD_INVALID_PDU;
  if (!target.valid()) return VD_INVALID_TARGET;
  OctetStr read, write;
  GenAddress address;
  std::uint32_t timeout = 0;
  int retries = 0;
  snmp_version version = version1;
  if (!target.resolve_to_C(read, write, address, timeout, retries, version))
    return VD_UNSUPPORTED;
  set_request_id(&pdu, MyMakeReqId());
  UdpAddress to;
  if (const int status = destination(address, SNMP_TRAP_PORT, to)) return status;
  pdu.set_type(version == version1 ? PDU_V1TRAP : PDU_V2TRAP);
  SnmpMessage message;
  if (const int status = message.load(Pdu(pdu), read, version)) return status;
  if (send_snmp_request(iv_snmp_session, message.data(), message.len(), to) != 0)
    return VD_TL_FAILED;
  return VD_SUCCESS;
}

// Checks come first, then the PDU is changed, encoded and sent. An early failure therefore leaves
// the caller's PDU with the action code as its type, while a later one leaves it renumbered and
// with its final type.
int Snmp::snmp_engine(Pdu& pdu, int non_reps, int max_reps, SnmpTarget& target,
                      snmp_callback cb, void* data) {
  if (!pdu.valid()) return VD_INVALID_PDU;
  const int action = pdu.get_type();
  unsigned short pdu_action = PDU_GET;
  map_action(action, pdu_action);
  // A call-back form given a null pointer stops here, before anything is sent.
  if ((cb && is_waiting_action(action)) || (!cb && is_callback_action(action)))
    return VD_INVALID_CALLBACK;
  // An inform given a call-back returns at once like the other call-back
  // forms; the answer goes to the call-back.
  const bool returns_at_once = is_callback_action(action) || (action == VD_ACTION_INFORM && cb);

  if (!target.valid()) return VD_INVALID_TARGET;
  OctetStr read, write;
  GenAddress address;
  std::uint32_t timeout = 0;
  int retries = 0;
  snmp_version version = version1;
  if (!target.resolve_to_C(read, write, address, timeout, retries, version))
    return VD_INVALID_TARGET;
  UdpAddress to;
  if (const int status = destination(address, SNMP_REQUEST_PORT, to)) return status;

  const bool reads = action == VD_ACTION_GET_ASYNC || action == VD_ACTION_GETNEXT_ASYNC ||
                     action == VD_ACTION_GETBULK_ASYNC || action == VD_ACTION_GET ||
                     action == VD_ACTION_GETNEXT || action == VD_ACTION_GETBULK;
  // Sets and informs use the write community.
  const OctetStr& community = reads ? read : write;

  set_error_index(&pdu, 0);
  const std::uint32_t rid = MyMakeReqId();
  set_request_id(&pdu, rid);
  if (pdu_action == PDU_GETBULK) {
    // GETBULK carries its non-repeaters and max-repetitions in the places of the error status and
    // error index. Version 1 has no such operation, so the request goes out as a GETNEXT and both
    // numbers are dropped.
    if (version == version2c) {
      set_error_status(&pdu, non_reps);
      set_error_index(&pdu, max_reps);
    } else {
      pdu_action = PDU_GETNEXT;
    }
  }
  pdu.set_type(pdu_action);
  SnmpMessage message;
  if (const int status = message.load(Pdu(pdu), community, version)) {
    std::printf("snmp message load error !\n");
    return status;
  }
  if (send_snmp_request(iv_snmp_session, message.data(), message.len(), to) != 0)
    return VD_TL_FAILED;
  // The entry is added only after a successful send, so a failed send leaves nothing to time out
  // or cancel.
  snmpEventList->AddEntry(rid, this, iv_snmp_session, target, pdu, message.data(), message.len(),
                          to, cb, data);
  if (returns_at_once) return VD_SUCCESS;
  return SNMPBlockForResponse(rid, pdu);
}

int Snmp::notify_register(const OidCollection& ids, const TargetCollection& targets,
                          snmp_callback cb, void* data) {
  return notify_register(ids, targets, AddressCollection(), cb, data);
}

int Snmp::notify_register(const OidCollection& ids, const TargetCollection& targets,
                          const AddressCollection& addresses, snmp_callback cb, void* data) {
  notifycallback = cb;
  notifycallback_data = data;
  // Any earlier registration of this session is removed first, so registering again replaces the
  // filter and does not add a second one.
  notifyEventList->DeleteEntry(this);
  return notifyEventList->AddEntry(this, ids, targets, addresses);
}

int Snmp::notify_unregister() {
  notifycallback = nullptr;
  notifycallback_data = nullptr;
  notifyEventList->DeleteEntry(this);
  return 0;
}

int Snmp::get_notify_filter(OidCollection& ids, TargetCollection& targets) {
  // The filter lives with the registration; the session's own lists stay
  // empty, so the caller's lists are left as they were.
  if (notify_ids.size()) ids = notify_ids;
  if (notify_targets.size()) targets = notify_targets;
  return 0;
}

}  // namespace vuredev
