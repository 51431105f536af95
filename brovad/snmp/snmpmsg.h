// One SNMP message: a Pdu, a community and a version encoded into octets,
// or received octets decoded back. Results are the status codes of
// snmperrs.h.
#pragma once

#include <cstdint>

#include "asn1.h"
#include "pdu.h"
#include "smi.h"

// The host's management address as text, put into every SNMPv1 trap as the
// agent address. brovad owns and fills it; the library carries a weak
// default (empty) so that it links without brovad.
extern char host_ipaddr[32];

namespace vuredev {

enum snmp_version { version1 = 0, version2c = 1 };

// The well-known trap identifiers, each of its own class.
class snmpTrapsOid : public Oid {
 public:
  snmpTrapsOid() : Oid("1.3.6.1.6.3.1.1.5") {}
};
class coldStartOid : public snmpTrapsOid {
 public:
  coldStartOid() { *this += ".1"; }
};
class warmStartOid : public snmpTrapsOid {
 public:
  warmStartOid() { *this += ".2"; }
};
class linkDownOid : public snmpTrapsOid {
 public:
  linkDownOid() { *this += ".3"; }
};
class linkUpOid : public snmpTrapsOid {
 public:
  linkUpOid() { *this += ".4"; }
};
class authenticationFailureOid : public snmpTrapsOid {
 public:
  authenticationFailureOid() { *this += ".5"; }
};
class egpNeighborLossOid : public snmpTrapsOid {
 public:
  egpNeighborLossOid() { *this += ".6"; }
};
class snmpTrapEnterpriseOid : public Oid {
 public:
  snmpTrapEnterpriseOid() : Oid("1.3.6.1.6.3.1.1.4.3.0") {}
};

extern const coldStartOid coldStart;
extern const warmStartOid warmStart;
extern const linkDownOid linkDown;
extern const linkUpOid linkUp;
extern const authenticationFailureOid authenticationFailure;
extern const egpNeighborLossOid egpNeighborLoss;
extern const snmpTrapEnterpriseOid snmpTrapEnterprise;

class SnmpMessage {
 public:
  SnmpMessage() = default;

  // Encodes; the PDU's type decides the layout.
  int load(const Pdu& pdu, const OctetStr& community, snmp_version version);
  // Takes a received message unchanged: 0, or 8 for more than 1500 octets.
  int load(const unsigned char* octets, std::uint32_t length);
  int unload(Pdu& pdu, OctetStr& community, snmp_version& version) const;

  int valid() const { return valid_flag; }
  const unsigned char* data() const { return databuff; }
  std::uint32_t len() const { return bufflen; }

 private:
  unsigned char databuff[MAX_MESSAGE] = {};
  std::uint32_t bufflen = MAX_MESSAGE;
  int valid_flag = 0;
};

// A binding's value as a plain descriptor: 0, -2 (no memory) or -3 (a
// syntax that cannot be sent).
int convertVbToSmival(const Vb& vb, SmiVALUE* value);
void freeSmivalDescriptor(SmiVALUE* value);

}  // namespace vuredev
