/*
 * Converts between a Pdu, with its community and version, and the octets of an SNMP message.
 * Encoding fills a C-style snmp_pdu record, turns each binding into a plain SmiVALUE descriptor
 * and lets snmp_build write into the message's own buffer; decoding runs snmp_parse into such a
 * record and rebuilds the Pdu from it. Both loads mark the message invalid first and valid only on
 * success, and unload refuses an invalid one. A scoped holder releases the record on every return
 * path.
 */
#include "snmpmsg.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "address.h"
#include "snmperrs.h"

__attribute__((weak)) char host_ipaddr[32];

namespace vuredev {

// The header's extern declarations give these const objects external linkage. They are built by
// constructors at start-up, so a static initialiser in another source file must not count on them
// being ready.
const coldStartOid coldStart;
const warmStartOid warmStart;
const linkDownOid linkDown;
const linkUpOid linkUp;
const authenticationFailureOid authenticationFailure;
const egpNeighborLossOid egpNeighborLoss;
const snmpTrapEnterpriseOid snmpTrapEnterprise;

namespace {

// The working record; a lent enterprise is detached before it is freed.
struct WorkingPdu {
  explicit WorkingPdu(int command) : pdu(snmp_pdu_create(command)) {}
  ~WorkingPdu() {
    // Null when snmp_pdu_create failed; the callers then return early and still run this
    // destructor.
    if (!pdu) return;
    if (lent) {
      // In load the lending Oid is already destroyed here, since locals die in reverse order, so
      // the pointer is cleared without being read through.
      pdu->enterprise = nullptr;
      pdu->enterprise_length = 0;
    }
    snmp_free_pdu(pdu);
  }
  // A copy would free the same record twice.
  WorkingPdu(const WorkingPdu&) = delete;
  WorkingPdu& operator=(const WorkingPdu&) = delete;
  snmp_pdu* pdu;
  // Set only in load. After unload's parse it stays false, so the enterprise the parser stored
  // remains the record's own.
  bool lent = false;
};

// The position in the table is the SNMPv1 generic-trap number, so the order must not change:
// coldStart gives 0, linkDown 2, egpNeighborLoss 5. Every other identifier gives 6,
// enterpriseSpecific.
int generic_trap_of(const Oid& id) {
  const Oid* known[] = {&coldStart, &warmStart, &linkDown, &linkUp, &authenticationFailure,
                        &egpNeighborLoss};
  for (int i = 0; i < 6; ++i) {
    if (id == *known[i]) return i;
  }
  return 6;
}

// Yields null instead of throwing, which lets the caller return a status code. The result must be
// released with delete[].
template <typename T>
T* new_array(std::size_t n) {
  return new (std::nothrow) T[n];
}

}  // namespace

// Strings and identifiers are copied to the heap, and the caller releases them with
// freeSmivalDescriptor. Pass a zeroed descriptor if it will also be freed after an error: the
// early error returns have already set the syntax but leave the pointer as it was.
int convertVbToSmival(const Vb& vb, SmiVALUE* value) {
  value->syntax = vb.get_syntax();
  const SnmpSyntax* v = vb.value();
  switch (value->syntax) {
    case SMI_SYNTAX_INTEGER32: {
      std::int32_t n = 0;
      if (vb.get_value(n) != 0) return VD_INTERNAL_ERROR;
      value->value.sNumber = n;
      return VD_SUCCESS;
    }
    case SMI_SYNTAX_NULL:
      return VD_SUCCESS;
    case SMI_SYNTAX_BITS:
    case SMI_SYNTAX_OCTET_STRING:
    case SMI_SYNTAX_IP_ADDRESS: {
      if (!v || !v->valid()) return VD_INTERNAL_ERROR;
      const SmiOCTETS& s = v->smival.value.string;
      value->value.string.len = s.len;
      value->value.string.ptr = nullptr;
      // An empty string keeps a null pointer and length 0, with no allocation.
      if (s.len) {
        value->value.string.ptr = new_array<SmiBYTE>(s.len);
        if (!value->value.string.ptr) {
          // With the syntax back at NULL, a later freeSmivalDescriptor has nothing to release.
          value->syntax = SMI_SYNTAX_NULL;
          return VD_RESOURCE_UNAVAIL;
        }
        std::memcpy(value->value.string.ptr, s.ptr, s.len);
      }
      return VD_SUCCESS;
    }
    case SMI_SYNTAX_OBJECT_ID: {
      if (!v) return VD_INTERNAL_ERROR;
      const SmiOID& o = v->smival.value.oid;
      value->value.oid.len = o.len;
      value->value.oid.ptr = nullptr;
      if (o.len) {
        value->value.oid.ptr = new_array<SmiUINT32>(o.len);
        if (!value->value.oid.ptr) {
          value->syntax = SMI_SYNTAX_NULL;
          return VD_RESOURCE_UNAVAIL;
        }
        // The length counts arcs, not bytes: 9 arcs copy 36 bytes.
        std::memcpy(value->value.oid.ptr, o.ptr, o.len * sizeof(SmiUINT32));
      }
      return VD_SUCCESS;
    }
    // These four share one unsigned field; only the syntax tells them apart.
    case SMI_SYNTAX_COUNTER32:
    case SMI_SYNTAX_GAUGE32:
    case SMI_SYNTAX_TIME_TICKS:
    case SMI_SYNTAX_UINTEGER32: {
      std::uint32_t n = 0;
      if (vb.get_value(n) != 0) return VD_INTERNAL_ERROR;
      value->value.uNumber = n;
      return VD_SUCCESS;
    }
    case SMI_SYNTAX_COUNTER64:
      if (!v) return VD_INTERNAL_ERROR;
      value->value.hNumber = v->smival.value.hNumber;
      return VD_SUCCESS;
    // A syntax without a case, such as SMI_SYNTAX_OPAQUE, is refused, and load then gives up the
    // whole message.
    default:
      return VD_INTERNAL_ERROR;
  }
}

// The syntax selects which pointer is deleted, so it must not be changed between conversion and
// release. Resetting it to NULL at the end makes a second call do nothing.
void freeSmivalDescriptor(SmiVALUE* value) {
  switch (value->syntax) {
    case SMI_SYNTAX_BITS:
    case SMI_SYNTAX_OCTET_STRING:
    case SMI_SYNTAX_IP_ADDRESS:
    case SMI_SYNTAX_OPAQUE:
      delete[] value->value.string.ptr;
      value->value.string.ptr = nullptr;
      break;
    case SMI_SYNTAX_OBJECT_ID:
      delete[] value->value.oid.ptr;
      value->value.oid.ptr = nullptr;
      break;
    default:
      break;
  }
  value->syntax = SMI_SYNTAX_NULL;
}

// On every error return the message stays invalid and len() reports MAX_MESSAGE, because both are
// set before anything can fail.
int SnmpMessage::load(const Pdu& pdu, const OctetStr& community, snmp_version version) {
  bufflen = MAX_MESSAGE;
  valid_flag = 0;
  const unsigned short type = pdu.get_type();
  WorkingPdu work(type);
  if (!work.pdu) return VD_RESOURCE_UNAVAIL;
  work.pdu->reqid = pdu.get_request_id();
  work.pdu->errstat = static_cast<std::uint32_t>(pdu.get_error_status());
  work.pdu->errindex = static_cast<std::uint32_t>(pdu.get_error_index());

  Oid enterprise;  // lent to the working record, so it outlives it
  TimeTicks timestamp;
  pdu.get_notify_timestamp(timestamp);
  Oid id;
  pdu.get_notify_id(id);

  if (type == PDU_V1TRAP) {
    char hostname[256] = {};
    if (gethostname(hostname, 255) == 0) {
      std::printf("gethostname() returned 0\n");
      work.pdu->agent_addr.sin_family = AF_INET;
      work.pdu->agent_addr.sin_port = 0;
      // One byte longer than host_ipaddr, so the text is terminated even when all 32 bytes are in
      // use.
      char text[sizeof host_ipaddr + 1] = {};
      std::memcpy(text, host_ipaddr, sizeof host_ipaddr);
      work.pdu->agent_addr.sin_addr.s_addr = inet_addr(text);
    }
    // The enterprise-specific branch reads the last arc, trims it and then reads the new last arc,
    // which takes at least two arcs.
    if (!id.valid() || id.len() < 2) return VD_INVALID_NOTIFYID;
    int specific = 0;
    const int generic = generic_trap_of(id);
    if (generic < 6) {
      pdu.get_notify_enterprise(enterprise);
    } else {
      // For 1.3.6.1.4.1.232.0.6061 the last arc gives specific 6061; the 0 before it is dropped as
      // well, leaving enterprise 1.3.6.1.4.1.232. Without the 0 the same enterprise results.
      specific = static_cast<int>(id[static_cast<int>(id.len()) - 1]);
      id.trim(1);
      if (id[static_cast<int>(id.len()) - 1] == 0) id.trim(1);
      enterprise = id;
    }
    if (enterprise.len()) {
      work.pdu->enterprise = enterprise.oidval()->ptr;
      work.pdu->enterprise_length = static_cast<int>(enterprise.len());
      work.lent = true;
    }
    work.pdu->trap_type = generic;
    work.pdu->specific_type = specific;
    work.pdu->time = static_cast<std::uint32_t>(timestamp);
  }

  // An SNMPv2 trap leads with sysUpTime.0 and snmpTrapOID.0.
  Pdu v2;
  // Lets one loop below encode either the caller's bindings or the extended list. The list is
  // declared outside the branch because this pointer may refer to it until the loop ends.
  const Pdu* source = &pdu;
  if (type == PDU_V2TRAP) {
    Vb up(Oid("1.3.6.1.2.1.1.3.0"));
    up.set_value(timestamp);
    Vb trap_oid(Oid("1.3.6.1.6.3.1.1.4.1.0"));
    // The identifier is still whole here, since only the SNMPv1 branch trims it.
    trap_oid.set_value(id);
    v2 += up;
    v2 += trap_oid;
    for (int i = 0; i < pdu.get_vb_count(); ++i) v2 += pdu.vb(i);
    source = &v2;
  }

  const bool request = type == PDU_GET || type == PDU_GETNEXT || type == PDU_GETBULK;
  for (int i = 0; i < source->get_vb_count(); ++i) {
    Vb vb(source->vb(i));
    // A request carries names only. The value is dropped from a copy, so the caller's Pdu keeps
    // it.
    if (request) vb.set_null();
    // Zeroed so that the release after a failed conversion finds a null pointer.
    SmiVALUE value{};
    const int status = convertVbToSmival(vb, &value);
    if (status != VD_SUCCESS) {
      freeSmivalDescriptor(&value);
      return status;
    }
    const int added = snmp_add_var(work.pdu, vb.oid().smival.value.oid.ptr,
                                   static_cast<int>(vb.oid().len()), &value);
    // The descriptor goes before the record is encoded, so snmp_add_var must not hold on to its
    // pointers.
    freeSmivalDescriptor(&value);
    if (added != 0) return VD_RESOURCE_UNAVAIL;
  }

  // Holds the room available on entry to snmp_build and the size of the message afterwards.
  int length = MAX_MESSAGE;
  if (snmp_build(work.pdu, databuff, &length, version, community.data(),
                 static_cast<int>(community.len())) != 0)
    return VD_ERR_WRONG_ENCODING;
  bufflen = static_cast<std::uint32_t>(length);
  valid_flag = 1;
  return VD_SUCCESS;
}

// Null octets give a valid message of length 0, whatever length up to the limit was passed. The
// size check must precede the copy into the fixed buffer.
int SnmpMessage::load(const unsigned char* octets, std::uint32_t length) {
  bufflen = MAX_MESSAGE;
  valid_flag = 0;
  if (length > static_cast<std::uint32_t>(MAX_MESSAGE)) return VD_ERR_WRONG_LENGTH;
  if (length && octets) std::memcpy(databuff, octets, length);
  bufflen = octets ? length : 0;
  valid_flag = 1;
  return VD_SUCCESS;
}

// The Pdu is emptied before the validity check, so its old contents are lost even on failure;
// community and version are written only after a successful parse.
int SnmpMessage::unload(Pdu& pdu, OctetStr& community, snmp_version& version) const {
  pdu = Pdu();
  if (!valid_flag) return VD_INVALID;
  WorkingPdu work(0);
  if (!work.pdu) return VD_INTERNAL_ERROR;
  u_char comm[MAX_COMMUNITY];
  int clen = sizeof comm;
  int ver = 0;
  if (snmp_parse(work.pdu, databuff, comm, &clen, &ver, static_cast<int>(bufflen)) != 0)
    return VD_INTERNAL_ERROR;

  community.set_data(comm, static_cast<std::uint32_t>(clen));
  version = ver == 1 ? version2c : version1;
  const snmp_pdu& r = *work.pdu;
  set_request_id(&pdu, r.reqid);
  set_error_status(&pdu, static_cast<int>(r.errstat));
  set_error_index(&pdu, static_cast<int>(r.errindex));
  pdu.set_type(static_cast<unsigned short>(r.command));
  // In an SNMPv2 trap sysUpTime.0 and snmpTrapOID.0 are ordinary leading bindings, and the loop
  // below gives them no special treatment.
  pdu.set_notify_timestamp(TimeTicks(r.time));

  for (const variable_list* v = r.variables; v; v = v->next_variable) {
    Vb vb(Oid(v->name, v->name_length));
    const u_char* val = v->val.string;  // null when the value did not decode
    std::uint32_t u = 0;
    // Shared by the 32-bit cases below; a value of another length leaves it 0.
    if (val && v->val_len == 4) std::memcpy(&u, val, 4);
    switch (v->type) {
      case SMI_SYNTAX_INTEGER32:
        if (val) vb.set_value(SnmpInt32(static_cast<std::int32_t>(u)));
        break;
      case SMI_SYNTAX_OCTET_STRING:
      case SMI_SYNTAX_OPAQUE:
        if (val) vb.set_value(OctetStr(val, static_cast<std::uint32_t>(v->val_len)));
        break;
      case SMI_SYNTAX_OBJECT_ID:
        if (val) vb.set_value(Oid(v->val.objid, v->val_len));
        break;
      case SMI_SYNTAX_IP_ADDRESS:
        // Only a whole address makes a value; a short one leaves none.
        if (val && v->val_len == 4) {
          char text[16];
          std::snprintf(text, sizeof text, "%d.%d.%d.%d", val[0], val[1], val[2], val[3]);
          vb.set_value(IpAddress(text));
        }
        break;
      case SMI_SYNTAX_COUNTER32:
        if (val) vb.set_value(Counter32(u));
        break;
      case SMI_SYNTAX_GAUGE32:
        if (val) vb.set_value(Gauge32(u));
        break;
      case SMI_SYNTAX_TIME_TICKS:
        if (val) vb.set_value(TimeTicks(u));
        break;
      case SMI_SYNTAX_UINTEGER32:
        if (val) vb.set_value(SnmpUInt32(u));
        break;
      case SMI_SYNTAX_COUNTER64:
        if (val) vb.set_value(Counter64(v->val.c64->high, v->val.c64->low));
        break;
      case SMI_SYNTAX_NO_SUCH_OBJECT:
      case SMI_SYNTAX_NO_SUCH_INSTANCE:
      case SMI_SYNTAX_END_OF_MIB_VIEW:
        set_exception_status(&vb, v->type);
        break;
      // An unknown type still yields a binding with its name but no value, so the later bindings
      // keep their positions.
      default:
        break;
    }
    pdu += vb;
  }
  return VD_SUCCESS;
}

}  // namespace vuredev
