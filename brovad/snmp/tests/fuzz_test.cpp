// Bounded fuzzing of the decoders: valid messages of every layout, mutated
// with a fixed seed, go through snmp_parse and SnmpMessage's load/unload.
// Nothing may crash, hang or read past the input (AddressSanitizer in CI).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "address.h"
#include "snmpmsg.h"

namespace vuredev {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes encode(unsigned short type, snmp_version version) {
  Pdu pdu;
  pdu.set_type(type);
  set_request_id(&pdu, 1000);
  pdu.set_notify_id(Oid("1.3.6.1.4.1.232.0.6061"));
  pdu.set_notify_timestamp(TimeTicks(4294967295u));
  const SnmpInt32 i(-129);
  const OctetStr s("payload with some length to it");
  const Oid o("1.3.6.1.4.1.232.4000000000.1");
  const IpAddress ip("192.168.1.2");
  const Counter64 c(0x80000000u, 1u);
  const TimeTicks t(8640000u);
  const SnmpSyntax* values[] = {&i, &s, &o, &ip, &c, &t};
  for (const SnmpSyntax* v : values) {
    Vb vb(Oid("1.3.6.1.4.1.232.11.2.1.0"));
    vb.set_value(*v);
    pdu += vb;
  }
  SnmpMessage m;
  EXPECT_EQ(m.load(pdu, OctetStr("public"), version), 0);
  return Bytes(m.data(), m.data() + m.len());
}

void mutate(Bytes& b, std::mt19937& rng) {
  std::uniform_int_distribution<int> kind(0, 6);
  const int rounds = 1 + static_cast<int>(rng() % 4);
  for (int r = 0; r < rounds && !b.empty(); ++r) {
    const std::size_t at = rng() % b.size();
    switch (kind(rng)) {
      case 0: b[at] = static_cast<unsigned char>(rng()); break;
      case 1: b[at] ^= static_cast<unsigned char>(1u << (rng() % 8)); break;
      case 2: b.resize(at); break;
      case 3: b.insert(b.begin() + static_cast<long>(at), static_cast<unsigned char>(rng())); break;
      case 4: b.erase(b.begin() + static_cast<long>(at)); break;
      case 5: {  // lengths are where decoders go wrong
        const unsigned char forms[] = {0x00, 0x7F, 0x80, 0x81, 0x82, 0x84, 0x85, 0xFF};
        b[at] = forms[rng() % sizeof forms];
        break;
      }
      default:
        if (at + 4 < b.size()) std::memset(&b[at], 0xFF, 4);
        break;
    }
  }
}

TEST(DecoderFuzz, MutatedMessagesNeverCrash) {
  const Bytes corpus[] = {
      encode(PDU_V1TRAP, version1), encode(PDU_V2TRAP, version2c),
      encode(PDU_RESPONSE, version2c), encode(PDU_SET, version1),
      encode(PDU_GET, version2c)};
  std::mt19937 rng(20240611);
  int parsed = 0;
  for (int iter = 0; iter < 40000; ++iter) {
    Bytes b = corpus[iter % 5];
    mutate(b, rng);
    // Exactly-sized heap copy so that any over-read is caught.
    std::unique_ptr<unsigned char[]> exact(new unsigned char[b.size() ? b.size() : 1]);
    if (!b.empty()) std::memcpy(exact.get(), b.data(), b.size());

    snmp_pdu* raw = snmp_pdu_create(0);
    unsigned char community[255];
    int clen = sizeof community;
    int version = 0;
    parsed += snmp_parse(raw, exact.get(), community, &clen, &version,
                         static_cast<int>(b.size())) == 0;
    snmp_free_pdu(raw);

    SnmpMessage m;
    if (m.load(exact.get(), static_cast<std::uint32_t>(b.size())) == 0) {
      Pdu pdu;
      OctetStr c;
      snmp_version v;
      if (m.unload(pdu, c, v) == 0) {
        for (int i = 0; i < pdu.get_vb_count(); ++i) {
          pdu.vb(i).get_printable_value();
          pdu.vb(i).get_printable_oid();
        }
      }
    }
  }
  // The mutations must leave some messages decodable, or the test proves
  // nothing about the deeper layers.
  EXPECT_GT(parsed, 1000);
}

}  // namespace
}  // namespace vuredev
