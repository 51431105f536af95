/*
 * Keeps what is needed to reach an SNMP entity and hands it all out in one call. Validity follows
 * the address alone: the constructors that take an address and set_address recompute it, and
 * resolve_to_C writes none of its outputs while it is 0.
 */
#include "target.h"

namespace vuredev {

CTarget::CTarget() = default;

CTarget::CTarget(const Address& address) : my_address(address) { validity = my_address.valid(); }

CTarget::CTarget(const Address& address, const char* read, const char* write)
    : read_community(read), write_community(write), my_address(address) {
  validity = my_address.valid();
}

CTarget::CTarget(const Address& address, const OctetStr& read, const OctetStr& write)
    : read_community(read), write_community(write), my_address(address) {
  validity = my_address.valid();
}

int CTarget::resolve_to_C(OctetStr& read, OctetStr& write, GenAddress& address,
                          std::uint32_t& t, int& r, snmp_version& v) const {
  if (!validity) return 0;
  read = read_community;
  write = write_community;
  address = my_address;
  t = timeout;
  r = retries;
  v = version;
  return 1;
}

// Succeeds even for a target that is not valid, so check valid() before using the address.
int CTarget::get_address(GenAddress& address) const {
  address = my_address;
  return 1;
}

int CTarget::set_address(const Address& address) {
  my_address = GenAddress(address);
  validity = my_address.valid() ? 1 : 0;
  return validity;
}

// The version is not compared: an SNMPv1 and an SNMPv2c target that otherwise match are equal.
bool operator==(const CTarget& a, const CTarget& b) {
  return a.read_community == b.read_community && a.write_community == b.write_community &&
         a.my_address == b.my_address && a.timeout == b.timeout && a.retries == b.retries;
}

}  // namespace vuredev
