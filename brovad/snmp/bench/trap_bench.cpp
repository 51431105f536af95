// Encode+decode of one SNMPv1 trap, VureDev against net-snmp, on the same
// trap. Prints the time per round trip of each; asserts nothing.
//   vuredev_bench [iterations]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "netsnmp_peer.h"
#include "snmpmsg.h"

using namespace vuredev;

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long iterations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
  std::snprintf(host_ipaddr, sizeof host_ipaddr, "%s", "10.0.0.5");

  Pdu pdu;
  pdu.set_type(PDU_V1TRAP);
  pdu.set_notify_id(Oid("1.3.6.1.4.1.232.0.11003"));
  pdu.set_notify_timestamp(TimeTicks(123456u));
  Vb a(Oid("1.3.6.1.4.1.232.11.2.1.0"));
  a.set_value(42);
  Vb b(Oid("1.3.6.1.4.1.232.11.2.2.0"));
  b.set_value("host01.example");
  Vb c(Oid("1.3.6.1.4.1.232.11.2.3.0"));
  c.set_value(Oid("1.3.6.1.4.1.232.9.4"));
  pdu += a;
  pdu += b;
  pdu += c;

  peer::Message trap;
  trap.community = "public";
  trap.enterprise = "1.3.6.1.4.1.232";
  trap.agent_addr = "10.0.0.5";
  trap.generic = 6;
  trap.specific = 11003;
  trap.time = 123456;
  trap.bindings = {{"1.3.6.1.4.1.232.11.2.1.0", 0x02, "42"},
                   {"1.3.6.1.4.1.232.11.2.2.0", 0x04, "host01.example"},
                   {"1.3.6.1.4.1.232.11.2.3.0", 0x06, "1.3.6.1.4.1.232.9.4"}};

  // The v1 trap encoder reports the host name lookup on standard output;
  // keep that out of the timing report.
  std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;

  long checksum = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (long i = 0; i < iterations; ++i) {
    SnmpMessage m;
    m.load(pdu, OctetStr("public"), version1);
    Pdu out;
    OctetStr community;
    snmp_version version;
    m.unload(out, community, version);
    checksum += out.get_vb_count();
  }
  const double ours = seconds_since(t0);

  t0 = std::chrono::steady_clock::now();
  for (long i = 0; i < iterations; ++i) {
    const std::vector<unsigned char> bytes = peer::netsnmp_encode_v1_trap(trap);
    peer::Message out;
    peer::netsnmp_decode(bytes.data(), bytes.size(), &out);
    checksum += static_cast<long>(out.bindings.size());
  }
  const double theirs = seconds_since(t0);

  std::fprintf(stderr, "v1 trap encode+decode, %ld iterations (checksum %ld)\n", iterations,
               checksum);
  std::fprintf(stderr, "  VureDev:  %8.0f ns per round trip\n", ours * 1e9 / iterations);
  std::fprintf(stderr, "  net-snmp: %8.0f ns per round trip\n", theirs * 1e9 / iterations);
  return 0;
}
