// Where and how to reach an SNMP entity: address, communities, version,
// time-out (hundredths of a second) and retries of a request.
#pragma once

#include <cstdint>

#include "address.h"
#include "collect.h"
#include "smi.h"
#include "snmpmsg.h"

namespace vuredev {

// Abstract base that carries the validity, time-out and retries shared by its targets. Code
// holding a base pointer copies the object through clone, because the copy operations are
// protected and so cannot slice a derived target.
class SnmpTarget {
 public:
  virtual ~SnmpTarget() = default;
  // The caller owns the returned object and must delete it.
  virtual SnmpTarget* clone() const = 0;
  // 0 when the target is not valid; otherwise copies everything out, 1.
  virtual int resolve_to_C(OctetStr& read_community, OctetStr& write_community,
                           GenAddress& address, std::uint32_t& timeout, int& retries,
                           snmp_version& version) const = 0;
  virtual int get_address(GenAddress& address) const = 0;
  virtual int set_address(const Address& address) = 0;
  virtual snmp_version get_version() const = 0;

  int valid() const { return validity; }
  void set_timeout(std::uint32_t hundredths) { timeout = hundredths; }
  std::uint32_t get_timeout() const { return timeout; }
  void set_retry(int count) { retries = count; }
  int get_retry() const { return retries; }

  // Affects only targets constructed afterwards. The defaults are static, shared by the whole
  // process and changed without a lock.
  static void set_default_timeout(std::uint32_t hundredths) { default_timeout = hundredths; }
  static void set_default_retries(int count) { default_retries = count; }

 protected:
  SnmpTarget() = default;
  SnmpTarget(const SnmpTarget&) = default;
  SnmpTarget& operator=(const SnmpTarget&) = default;

  // Stays 0 until the derived class has accepted an address.
  int validity = 0;
  // Read from the static default at construction. A copied target keeps the values of its source
  // instead.
  std::uint32_t timeout = default_timeout;
  int retries = default_retries;

  // In hundredths, so 100 is one second.
  static inline std::uint32_t default_timeout = 100;
  static inline int default_retries = 1;
};

class CTarget : public SnmpTarget {
 public:
  // Leaves both communities at "public" and the target not valid until set_address gets a valid
  // address.
  CTarget();
  explicit CTarget(const Address& address);
  CTarget(const Address& address, const char* read, const char* write);
  CTarget(const Address& address, const OctetStr& read, const OctetStr& write);
  CTarget(const CTarget& other) = default;
  CTarget& operator=(const CTarget& other) = default;
  ~CTarget() override = default;

  // Goes through the copy constructor, so validity, timing, communities and version all carry
  // over.
  SnmpTarget* clone() const override { return new CTarget(*this); }
  int resolve_to_C(OctetStr& read_community, OctetStr& write_community, GenAddress& address,
                   std::uint32_t& timeout, int& retries, snmp_version& version) const override;
  int get_address(GenAddress& address) const override;
  int set_address(const Address& address) override;
  snmp_version get_version() const override { return version; }
  void set_version(snmp_version v) { version = v; }

  const char* get_readcommunity() const { return read_community.get_printable(); }
  const char* get_writecommunity() const { return write_community.get_printable(); }
  void get_readcommunity(OctetStr& out) const { out = read_community; }
  void get_writecommunity(OctetStr& out) const { out = write_community; }
  void set_readcommunity(const char* text) { read_community = text; }
  void set_readcommunity(const OctetStr& s) { read_community = s; }
  void set_writecommunity(const char* text) { write_community = text; }
  void set_writecommunity(const OctetStr& s) { write_community = s; }

  // Friendship opens the private communities and address, and also the protected time-out and
  // retries inherited from the base.
  friend bool operator==(const CTarget& a, const CTarget& b);

 private:
  // The defaults apply to the constructors that take no communities.
  OctetStr read_community{"public"};
  OctetStr write_community{"public"};
  GenAddress my_address;
  snmp_version version = version1;
};

// Repeated at namespace scope because a friend declaration alone is found only through
// argument-dependent lookup.
bool operator==(const CTarget& a, const CTarget& b);

using TargetCollection = SnmpCollection<SnmpTarget>;
using OidCollection = SnmpCollection<Oid>;
using AddressCollection = SnmpCollection<GenAddress>;

}  // namespace vuredev
