/*
 * Wraps net-snmp's library as a second decoder and SNMPv1 trap encoder to compare against. Both
 * directions work on a plain Message, with identifiers as dotted text and numbers as decimal text,
 * so callers need no net-snmp types. Each entry point first runs ensure_init, which sets the
 * library up once per process. Decoding peels off the community header, parses the PDU and copies
 * its fields out; encoding fills a session and a PDU and lets snmp_build serialize them.
 */
#include "netsnmp_peer.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/snmp_impl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace peer {

namespace {

std::string dotted(const oid* name, std::size_t len) {
  std::string s;
  for (std::size_t i = 0; i < len; ++i) {
    if (i) s += '.';
    s += std::to_string(name[i]);
  }
  return s;
}

// On entry *len is the capacity of out, on success the number of arcs written: "1.3.6" gives 1, 3,
// 6 and a length of 3. A part without digits returns false and leaves *len as it was; parsing also
// ends when out is full.
bool parse_oid(const std::string& text, oid* out, std::size_t* len) {
  std::size_t n = 0;
  const char* p = text.c_str();
  while (*p && n < *len) {
    char* end = nullptr;
    out[n++] = std::strtoul(p, &end, 10);
    if (end == p) return false;
    p = *end == '.' ? end + 1 : end;
  }
  *len = n;
  return true;
}

void ensure_init() {
  static bool done = false;
  if (done) return;
  done = true;
  // The options and environment variables have to be set before init_snmp, which is the call that
  // acts on them.
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
  // Numeric names only: no MIB files are read.
  setenv("MIBS", "", 1);
  setenv("MIBDIRS", "/dev/null", 1);
  init_snmp("vuredev-interop");
}

}  // namespace

bool netsnmp_decode(const unsigned char* data, std::size_t len, Message* out) {
  ensure_init();
  // The parser takes a non-const pointer, so it works on a copy and the caller's bytes stay
  // untouched.
  std::vector<u_char> copy(data, data + len);
  u_char community[256];
  std::size_t clen = sizeof community;
  long version = -1;
  std::size_t left = copy.size();
  // Returns the start of the PDU behind the community, or null on failure. It also lowers left to
  // the bytes that remain and changes clen from buffer size to community length.
  u_char* p = snmp_comstr_parse(copy.data(), &left, community, &clen, &version);
  if (!p) return false;
  // Zeroed memory from the C allocator, because snmp_free_pdu releases it with free() and must
  // find null pointers where a failed parse filled nothing in.
  netsnmp_pdu* pdu = static_cast<netsnmp_pdu*>(calloc(1, sizeof(netsnmp_pdu)));
  pdu->version = version;
  const bool ok = snmp_pdu_parse(pdu, p, &left) == 0;
  if (ok) {
    out->version = static_cast<int>(version);
    out->community.assign(reinterpret_cast<char*>(community), clen);
    out->command = pdu->command;
    out->reqid = static_cast<std::uint32_t>(pdu->reqid);
    // Only the v1 trap has these header fields; for other messages they keep the values the
    // caller's Message came with.
    if (pdu->command == SNMP_MSG_TRAP) {
      out->enterprise = dotted(pdu->enterprise, pdu->enterprise_length);
      char addr[16];
      std::snprintf(addr, sizeof addr, "%u.%u.%u.%u", pdu->agent_addr[0], pdu->agent_addr[1],
                    pdu->agent_addr[2], pdu->agent_addr[3]);
      out->agent_addr = addr;
      out->generic = pdu->trap_type;
      out->specific = pdu->specific_type;
      out->time = static_cast<std::uint32_t>(pdu->time);
    }
    for (netsnmp_variable_list* v = pdu->variables; v; v = v->next_variable) {
      Binding b;
      b.name = dotted(v->name, v->name_length);
      b.type = v->type;
      switch (v->type) {
        case ASN_INTEGER:
          b.value = std::to_string(*v->val.integer);
          break;
        case ASN_COUNTER:
        case ASN_GAUGE:
        case ASN_TIMETICKS:
        case ASN_UINTEGER:
          // The library keeps these unsigned 32-bit values in a long; the mask removes sign
          // extension, so all ones prints as 4294967295 and not as a 64-bit number.
          b.value = std::to_string(static_cast<unsigned long>(*v->val.integer) & 0xFFFFFFFFul);
          break;
        case ASN_OCTET_STR:
        case ASN_IPADDRESS:
        case ASN_OPAQUE:
          b.value.assign(reinterpret_cast<char*>(v->val.string), v->val_len);
          break;
        case ASN_OBJECT_ID:
          // val_len counts bytes, not arcs, hence the division.
          b.value = dotted(v->val.objid, v->val_len / sizeof(oid));
          break;
        case ASN_COUNTER64:
          // Widened before the shift, since shifting the high half within 32 bits would lose it.
          b.value = std::to_string((static_cast<unsigned long long>(v->val.counter64->high) << 32) |
                                   v->val.counter64->low);
          break;
        default:
          break;
      }
      out->bindings.push_back(b);
    }
  }
  snmp_free_pdu(pdu);
  return ok;
}

std::vector<unsigned char> netsnmp_encode_v1_trap(const Message& m) {
  ensure_init();
  netsnmp_session session;
  snmp_sess_init(&session);
  session.version = SNMP_VERSION_1;
  // The session only points at the caller's string, so m has to stay alive until snmp_build is
  // done.
  session.community = reinterpret_cast<u_char*>(const_cast<char*>(m.community.c_str()));
  session.community_len = m.community.size();
  netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_TRAP);
  pdu->version = SNMP_VERSION_1;
  oid ent[MAX_OID_LEN];
  std::size_t elen = MAX_OID_LEN;
  parse_oid(m.enterprise, ent, &elen);
  // Allocated with malloc because snmp_free_pdu later frees the enterprise along with the PDU.
  pdu->enterprise = static_cast<oid*>(malloc(elen * sizeof(oid)));
  std::memcpy(pdu->enterprise, ent, elen * sizeof(oid));
  pdu->enterprise_length = elen;
  unsigned a[4] = {};
  std::sscanf(m.agent_addr.c_str(), "%u.%u.%u.%u", &a[0], &a[1], &a[2], &a[3]);
  for (int i = 0; i < 4; ++i) pdu->agent_addr[i] = static_cast<u_char>(a[i]);
  pdu->trap_type = m.generic;
  pdu->specific_type = m.specific;
  pdu->time = m.time;
  for (const Binding& b : m.bindings) {
    oid name[MAX_OID_LEN];
    std::size_t nlen = MAX_OID_LEN;
    parse_oid(b.name, name, &nlen);
    if (b.type == ASN_INTEGER) {
      long v = std::strtol(b.value.c_str(), nullptr, 10);
      snmp_pdu_add_variable(pdu, name, nlen, ASN_INTEGER, &v, sizeof v);
    } else if (b.type == ASN_TIMETICKS) {
      // Read as unsigned, so that times of 2^31 and above aren't cut off at the signed limit where
      // long has 32 bits.
      long v = static_cast<long>(std::strtoul(b.value.c_str(), nullptr, 10));
      snmp_pdu_add_variable(pdu, name, nlen, ASN_TIMETICKS, &v, sizeof v);
    } else if (b.type == ASN_OBJECT_ID) {
      oid val[MAX_OID_LEN];
      std::size_t vlen = MAX_OID_LEN;
      parse_oid(b.value, val, &vlen);
      snmp_pdu_add_variable(pdu, name, nlen, ASN_OBJECT_ID, val, vlen * sizeof(oid));
    } else {
      // Other types go in as the raw bytes of the value, without conversion: an address has to be
      // given as four bytes, not as dotted text.
      snmp_pdu_add_variable(pdu, name, nlen, static_cast<u_char>(b.type), b.value.data(),
                            b.value.size());
    }
  }
  // snmp_build may enlarge the buffer, so it takes the addresses of buf and size, and the memory
  // must come from malloc.
  std::size_t size = 2048;
  u_char* buf = static_cast<u_char*>(malloc(size));
  std::size_t offset = 0;
  std::vector<unsigned char> out;
  if (snmp_build(&buf, &size, &offset, &session, pdu) == 0) {
    // Built from the end of the buffer backwards when reverse encoding is
    // on; forwards otherwise.
#ifdef NETSNMP_USE_REVERSE_ASNENCODING
    out.assign(buf + size - offset, buf + size);
#else
    out.assign(buf, buf + offset);
#endif
  } else {
    std::fprintf(stderr, "net-snmp build: %s\n", snmp_api_errstring(snmp_errno));
  }
  free(buf);
  snmp_free_pdu(pdu);
  // Empty if the build failed, which is how callers notice it.
  return out;
}

}  // namespace peer
