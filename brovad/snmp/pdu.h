// One SNMP operation: up to 25 bindings with the request and notification
// fields. Accessors return 1 for success and 0 for an index or count out of
// range, with the PDU unchanged.
#pragma once

#include <cstdint>

#include "smi.h"
#include "vb.h"

namespace vuredev {

inline constexpr int PDU_VB_LIMIT = 25;

class Pdu {
 public:
  Pdu() = default;
  Pdu(const Vb* list, int n);
  Pdu(const Pdu& other);
  Pdu& operator=(const Pdu& other);
  ~Pdu();

  // Appends a copy; a full PDU ignores the call.
  Pdu& operator+=(const Vb& vb);
  int get_vblist(Vb* out, int n) const;
  int set_vblist(const Vb* in, int n);
  int get_vb(Vb& out, int i) const;
  int set_vb(const Vb& in, int i);
  int trim(int p);
  int delete_vb(int p);

  int get_vb_count() const { return vb_count; }
  int get_error_status() const { return error_status; }
  int get_error_index() const { return error_index; }
  std::uint32_t get_request_id() const { return request_id; }
  unsigned short get_type() const { return pdu_type; }
  void set_type(unsigned short type) { pdu_type = type; }
  int valid() const { return validity; }

  void set_notify_timestamp(const TimeTicks& t) { notify_timestamp = t; }
  void get_notify_timestamp(TimeTicks& t) const { t = notify_timestamp; }
  void set_notify_id(const Oid& id) { notify_id = id; }
  void get_notify_id(Oid& id) const { id = notify_id; }
  void set_notify_enterprise(const Oid& e) { notify_enterprise = e; }
  void get_notify_enterprise(Oid& e) const { e = notify_enterprise; }

  // Binding i, for readers that only look (0 <= i < get_vb_count()).
  const Vb& vb(int i) const { return *vbs[i]; }

  friend void set_error_status(Pdu* pdu, int status);
  friend void set_error_index(Pdu* pdu, int index);
  friend void clear_error_status(Pdu* pdu);
  friend void clear_error_index(Pdu* pdu);
  friend void set_request_id(Pdu* pdu, std::uint32_t rid);

 private:
  void clear_vbs();
  void copy_fields(const Pdu& other);

  Vb* vbs[PDU_VB_LIMIT] = {};
  int vb_count = 0;
  int error_status = 0;
  int error_index = 0;
  int validity = 1;
  std::uint32_t request_id = 0;
  unsigned short pdu_type = 0;
  TimeTicks notify_timestamp;
  Oid notify_id;
  Oid notify_enterprise;
};

void set_error_status(Pdu* pdu, int status);
void set_error_index(Pdu* pdu, int index);
void clear_error_status(Pdu* pdu);
void clear_error_index(Pdu* pdu);
void set_request_id(Pdu* pdu, std::uint32_t rid);

}  // namespace vuredev
