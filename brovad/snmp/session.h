// The SNMP session: one UDP socket and the manager operations over it.
// Every operation returns a status code of snmperrs.h (error_msg gives its
// text); nothing is logged.
#pragma once

#include <cstdint>

#include "address.h"
#include "pdu.h"
#include "snmperrs.h"
#include "snmpmsg.h"
#include "target.h"

namespace vuredev {

class Snmp;

// reason: -5 time-out, -6 response, -7 notification, -8 session closing,
// -22 transport failure.
using snmp_callback = void (*)(int reason, Snmp* session, Pdu& pdu, SnmpTarget& target,
                               void* data);

// Action codes of the request engine: the PDU tags of the waiting forms and
// the call-back forms 21 to 24.
inline constexpr int VD_ACTION_GET = 0xA0;
inline constexpr int VD_ACTION_GETNEXT = 0xA1;
inline constexpr int VD_ACTION_SET = 0xA3;
inline constexpr int VD_ACTION_GETBULK = 0xA5;
inline constexpr int VD_ACTION_INFORM = 0xA6;
inline constexpr int VD_ACTION_GET_ASYNC = 21;
inline constexpr int VD_ACTION_GETNEXT_ASYNC = 22;
inline constexpr int VD_ACTION_SET_ASYNC = 23;
inline constexpr int VD_ACTION_GETBULK_ASYNC = 24;

inline constexpr unsigned short SNMP_REQUEST_PORT = 161;
inline constexpr unsigned short SNMP_TRAP_PORT = 162;

// The library-wide request-id counter; ids run from 1000 to 32767.
extern std::uint32_t current_rid;
std::uint32_t MyMakeReqId();
void map_action(int action, unsigned short& pdu_action);

int send_snmp_request(int socket, const unsigned char* octets, std::uint32_t length,
                      const Address& address);
int receive_snmp_response(int socket, Pdu& pdu);
int receive_snmp_notification(int socket, Pdu& pdu, CTarget& target);

class Snmp {
 public:
  // The port is not used: the system picks the source port at the first
  // send. status is always 0; a socket that did not open shows as -22 at
  // the first send.
  Snmp(int& status, unsigned short port = 0);
  virtual ~Snmp();
  Snmp(const Snmp&) = delete;
  Snmp& operator=(const Snmp&) = delete;

  virtual int cancel(std::uint32_t request_id);
  virtual int get(Pdu& pdu, SnmpTarget& target);
  virtual int get(Pdu& pdu, SnmpTarget& target, snmp_callback cb, void* data);
  virtual int get_next(Pdu& pdu, SnmpTarget& target);
  virtual int get_next(Pdu& pdu, SnmpTarget& target, snmp_callback cb, void* data);
  virtual int set(Pdu& pdu, SnmpTarget& target);
  virtual int set(Pdu& pdu, SnmpTarget& target, snmp_callback cb, void* data);
  virtual int get_bulk(Pdu& pdu, SnmpTarget& target, int non_repeaters, int max_reps);
  virtual int get_bulk(Pdu& pdu, SnmpTarget& target, int non_repeaters, int max_reps,
                       snmp_callback cb, void* data);
  virtual int trap(Pdu& pdu, SnmpTarget& target);
  virtual int inform(Pdu& pdu, SnmpTarget& target);
  // Returns at once; the answer reaches the call-back.
  virtual int inform(Pdu& pdu, SnmpTarget& target, snmp_callback cb, void* data);
  virtual int notify_register(const OidCollection& ids, const TargetCollection& targets,
                              snmp_callback cb, void* data);
  virtual int notify_register(const OidCollection& ids, const TargetCollection& targets,
                              const AddressCollection& addresses, snmp_callback cb, void* data);
  virtual int notify_unregister();
  virtual int get_notify_filter(OidCollection& ids, TargetCollection& targets);

  static const char* error_msg(int code) { return status_text(code); }
  snmp_callback get_notify_callback() const { return notifycallback; }
  void* get_notify_callback_data() const { return notifycallback_data; }

  static int get_ref_count() { return ref_count; }

 protected:
  int snmp_engine(Pdu& pdu, int non_reps, int max_reps, SnmpTarget& target, snmp_callback cb,
                  void* data);

  int iv_snmp_session = -1;
  int construct_status = VD_FAILED;
  TargetCollection notify_targets;
  OidCollection notify_ids;
  snmp_callback notifycallback = nullptr;
  void* notifycallback_data = nullptr;

  static inline int ref_count = 0;
};

}  // namespace vuredev
