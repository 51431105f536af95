// The library's single-threaded event machinery over select: four event
// sources in a fixed list (application timers, application inputs, the
// notification listener, outstanding requests), driven by a main loop, a
// one-pass step, or the blocking wait of a request.
#pragma once

#include <sys/select.h>

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "msec.h"
#include "pdu.h"
#include "session.h"
#include "target.h"

namespace vuredev {

class CEvents {
 public:
  virtual ~CEvents() = default;
  // 0 and the earliest deadline, or non-zero when the source has none.
  virtual int GetNextTimeout(msec& timeout) = 0;
  virtual void GetFdSets(int& maxfds, fd_set& readfds, fd_set& writefds, fd_set& exceptfds) = 0;
  virtual int GetCount() = 0;
  virtual int HandleEvents(int maxfds, const fd_set& readfds, const fd_set& writefds,
                           const fd_set& exceptfds) = 0;
  virtual int DoRetries(const msec& now) = 0;
  virtual int Done() = 0;
};

// ---- outstanding requests ---------------------------------------------------

class CSNMPMessage {
 public:
  CSNMPMessage(std::uint32_t id, Snmp* snmp, int socket, const SnmpTarget& target,
               const Pdu& pdu, const unsigned char* raw, std::uint32_t raw_len,
               const Address& address, snmp_callback cb, void* data);

  std::uint32_t GetId() const { return m_uniqueId; }
  void ResetId(std::uint32_t id) { m_uniqueId = id; }
  void SetSendTime();  // deadline = now + time-out
  const msec& GetSendTime() const { return m_sendTime; }
  int GetSocket() const { return m_socket; }
  int GetPdu(int& reason, Pdu& pdu) const {
    reason = m_reason;
    pdu = m_pdu;
    return 0;
  }
  void SetPdu(int reason, const Pdu& pdu);
  int GetReceived() const { return m_received; }
  bool HasCallback() const { return m_callBack != nullptr; }

  // Resends the stored octets (a retry used up) or, with none left, ends
  // the request with -5; 1 when the request is finished and must go.
  int ResendMessage(int& send_status);
  // Calls the call-back once, with the stored answer.
  void Callback(int reason);

 private:
  std::uint32_t m_uniqueId;
  msec m_sendTime;
  Snmp* m_snmp;
  int m_socket;
  std::unique_ptr<SnmpTarget> m_target;
  Pdu m_pdu;
  std::vector<unsigned char> m_rawPdu;
  GenAddress m_address;
  snmp_callback m_callBack;
  void* m_callData;
  int m_reason = 0;
  int m_received = 0;
};

class CSNMPMessageQueue : public CEvents {
 public:
  CSNMPMessageQueue();
  ~CSNMPMessageQueue() override;

  CSNMPMessage* AddEntry(std::uint32_t id, Snmp* snmp, int socket, const SnmpTarget& target,
                         const Pdu& pdu, const unsigned char* raw, std::uint32_t raw_len,
                         const Address& address, snmp_callback cb, void* data);
  CSNMPMessage* GetEntry(std::uint32_t id);
  int DeleteEntry(std::uint32_t id);
  void DeleteSocketEntry(int socket);
  void PushId(std::uint32_t id);
  std::uint32_t PeekId() const;
  std::uint32_t PopId();

  int GetNextTimeout(msec& timeout) override;
  void GetFdSets(int& maxfds, fd_set& readfds, fd_set& writefds, fd_set& exceptfds) override;
  int GetCount() override { return m_msgCount; }
  int HandleEvents(int maxfds, const fd_set& readfds, const fd_set& writefds,
                   const fd_set& exceptfds) override;
  int DoRetries(const msec& now) override;
  int Done() override;

 private:
  CSNMPMessage* GetNextTimeoutEntry();

  std::list<std::unique_ptr<CSNMPMessage>> m_head;  // newest first
  int m_msgCount = 0;
  std::vector<std::uint32_t> m_idStack{0};
};

// ---- notification listener --------------------------------------------------

class CNotifyEvent {
 public:
  CNotifyEvent(Snmp* snmp, const OidCollection& ids, const TargetCollection& targets,
               const AddressCollection& addresses);
  Snmp* GetId() const { return m_snmp; }
  int notify_filter(const Oid& trapid, const SnmpTarget& sender) const;
  int Callback(SnmpTarget& target, Pdu& pdu, int status);

 private:
  Snmp* m_snmp;
  TargetCollection notify_targets;
  OidCollection notify_ids;
  AddressCollection notify_addresses;
};

class CNotifyEventQueue : public CEvents {
 public:
  CNotifyEventQueue() = default;
  ~CNotifyEventQueue() override;

  int AddEntry(Snmp* snmp, const OidCollection& ids, const TargetCollection& targets,
               const AddressCollection& addresses);
  CNotifyEvent* GetEntry(Snmp* snmp);
  void DeleteEntry(Snmp* snmp);
  int GetNotifyFd() const { return m_notify_fd; }

  // The UDP port the listener binds (162 unless changed; 0 lets the system
  // choose). Takes effect when the listener next opens.
  static void set_listen_port(unsigned short port) { listen_port = port; }

  int GetNextTimeout(msec&) override { return 1; }
  void GetFdSets(int& maxfds, fd_set& readfds, fd_set& writefds, fd_set& exceptfds) override;
  int GetCount() override { return m_msgCount; }
  int HandleEvents(int maxfds, const fd_set& readfds, const fd_set& writefds,
                   const fd_set& exceptfds) override;
  int DoRetries(const msec&) override { return 0; }
  int Done() override { return 0; }

 private:
  std::list<std::unique_ptr<CNotifyEvent>> m_head;
  int m_msgCount = 0;
  int m_notify_fd = -1;
  static inline unsigned short listen_port = SNMP_TRAP_PORT;
};

// ---- application inputs and timers ------------------------------------------

using UdId = std::uint32_t;
using UtId = std::uint32_t;
using UdInputMask = int;  // 1 readable, 2 writable, 4 exception
inline constexpr UdInputMask UdInputReadMask = 1;
inline constexpr UdInputMask UdInputWriteMask = 2;
inline constexpr UdInputMask UdInputExceptMask = 4;
using ud_callback = void (*)(void* data, int source, UdId id);
using ut_callback = void (*)(void* data, UtId id);

class CUDEvent {
 public:
  CUDEvent(UdId id, int source, UdInputMask condition, ud_callback cb, void* data)
      : m_uniqueId(id), m_source(source), m_condition(condition), m_callBack(cb),
        m_callData(data) {}
  UdId GetId() const { return m_uniqueId; }
  int GetSource() const { return m_source; }
  UdInputMask GetCondition() const { return m_condition; }
  void Callback() const {
    if (m_callBack) m_callBack(m_callData, m_source, m_uniqueId);
  }

 private:
  UdId m_uniqueId;
  int m_source;
  UdInputMask m_condition;
  ud_callback m_callBack;
  void* m_callData;
};

class CUDEventQueue : public CEvents {
 public:
  UdId AddEntry(int source, UdInputMask condition, ud_callback cb, void* data);
  CUDEvent* GetEntry(UdId id);
  void DeleteEntry(UdId id);
  UdId MakeId();

  int GetNextTimeout(msec&) override { return VD_INVALID_OPERATION; }
  void GetFdSets(int& maxfds, fd_set& readfds, fd_set& writefds, fd_set& exceptfds) override;
  int GetCount() override { return m_msgCount; }
  int HandleEvents(int maxfds, const fd_set& readfds, const fd_set& writefds,
                   const fd_set& exceptfds) override;
  int DoRetries(const msec&) override { return 0; }
  int Done() override { return 0; }

 private:
  std::list<std::unique_ptr<CUDEvent>> m_head;
  int m_msgCount = 0;
  UdId m_id = 0;
};

class CUTEvent {
 public:
  CUTEvent(UtId id, const msec& timeout, ut_callback cb, void* data)
      : m_uniqueId(id), m_timeout(timeout), m_callBack(cb), m_callData(data) {}
  UtId GetId() const { return m_uniqueId; }
  const msec& GetTimeout() const { return m_timeout; }
  void Callback() const {
    if (m_callBack) m_callBack(m_callData, m_uniqueId);
  }

 private:
  UtId m_uniqueId;
  msec m_timeout;
  ut_callback m_callBack;
  void* m_callData;
};

class CUTEventQueue : public CEvents {
 public:
  UtId AddEntry(std::uint32_t interval_ms, ut_callback cb, void* data);
  CUTEvent* GetEntry(UtId id);
  void DeleteEntry(UtId id);
  UtId MakeId();
  CUTEvent* GetNextTimeoutEntry();

  int GetNextTimeout(msec& timeout) override;
  void GetFdSets(int&, fd_set&, fd_set&, fd_set&) override {}
  int GetCount() override { return m_msgCount; }
  int HandleEvents(int maxfds, const fd_set& readfds, const fd_set& writefds,
                   const fd_set& exceptfds) override;
  int DoRetries(const msec& now) override;
  int Done() override { return 0; }

 private:
  std::list<std::unique_ptr<CUTEvent>> m_head;
  int m_msgCount = 0;
  UtId m_id = 0;
};

// ---- the source list --------------------------------------------------------

class CEventList {
 public:
  CEventList();
  ~CEventList() = default;
  CEventList(const CEventList&) = delete;
  CEventList& operator=(const CEventList&) = delete;

  // New sources go to the front.
  CEvents* AddEntry(CEvents* events);
  int GetCount() const { return m_msgCount; }
  void SetDone() { ++m_done; }
  int GetDone() const { return m_done; }

  int GetNextTimeout(msec& timeout);
  void GetFdSets(int& maxfds, fd_set& readfds, fd_set& writefds, fd_set& exceptfds);
  int HandleEvents(int maxfds, const fd_set& readfds, const fd_set& writefds,
                   const fd_set& exceptfds);
  int DoRetries(const msec& now);
  int Done();

 private:
  std::list<std::unique_ptr<CEvents>> m_head;
  int m_msgCount = 0;
  int m_done = 0;
};

extern CEventList eventList;
extern CSNMPMessageQueue* snmpEventList;
extern CNotifyEventQueue* notifyEventList;
extern CUDEventQueue* udEventList;
extern CUTEventQueue* utEventList;

// ---- entry points -----------------------------------------------------------

int SNMPMainLoop();
void SNMPExitMainLoop();
void SNMPProcessEvents();
int SNMPProcessPendingEvents();
void SNMPGetFdSets(int& maxfds, fd_set& readfds, fd_set& writefds, fd_set& exceptfds);
// Hundredths of a second until the earliest deadline (0 when it has
// passed), or 2147483647 when there is none.
std::uint32_t SNMPGetNextTimeout();
UdId SNMPAddInput(int source, UdInputMask condition, ud_callback cb, const void* data);
void SNMPRemoveInput(UdId id);
UtId SNMPAddTimeOut(std::uint32_t interval_ms, ut_callback cb, const void* data);
void SNMPRemoveTimeOut(UtId id);
int SNMPBlockForResponse(std::uint32_t id, Pdu& pdu);
void yield_pump();

}  // namespace vuredev
