// VureDev's BER layer: encoders and decoders over caller buffers, and the
// record form of one SNMP PDU with its binding list. These names match the
// C names of other SNMP libraries, hence the namespace.
//
// Encoders write at `data`, lower *datalength (room left) by what they wrote
// and return the position after it, or null when it does not fit or the
// arguments are refused (the room count is then unchanged).
// Decoders read at `data` within *datalength bytes, lower it by what they
// consumed and return the position after the item, or null; they never read
// past the bytes they were given. The tag found is stored through `type`.
#pragma once

#include <netinet/in.h>

#include <cstdint>

#include "smival.h"

namespace vuredev {

using u_char = unsigned char;
using oid = std::uint32_t;  // one arc, 32 bits as on the target

struct counter64 {
  std::uint32_t high;
  std::uint32_t low;
};

using ipaddr = sockaddr_in;

struct variable_list {
  variable_list* next_variable;
  oid* name;
  int name_length;
  std::uint8_t type;
  union {
    std::int32_t* integer;
    u_char* string;
    oid* objid;
    u_char* bitstring;
    counter64* c64;
  } val;
  int val_len;
};

struct snmp_pdu {
  int command;
  std::uint32_t reqid;
  std::uint32_t errstat;
  std::uint32_t errindex;
  oid* enterprise;
  int enterprise_length;
  ipaddr agent_addr;
  int trap_type;
  int specific_type;
  std::uint32_t time;
  variable_list* variables;
};

// Structure and PDU tags; message versions.
inline constexpr u_char BER_SEQUENCE = 0x30;
inline constexpr u_char PDU_GET = 0xA0;
inline constexpr u_char PDU_GETNEXT = 0xA1;
inline constexpr u_char PDU_RESPONSE = 0xA2;
inline constexpr u_char PDU_SET = 0xA3;
inline constexpr u_char PDU_V1TRAP = 0xA4;
inline constexpr u_char PDU_GETBULK = 0xA5;
inline constexpr u_char PDU_INFORM = 0xA6;
inline constexpr u_char PDU_V2TRAP = 0xA7;
inline constexpr int MESSAGE_VERSION_1 = 0;
inline constexpr int MESSAGE_VERSION_2C = 1;
inline constexpr int MAX_MESSAGE = 1500;  // octets of the largest message built or taken
inline constexpr int MAX_NAME_ARCS = 64;  // arcs of a decoded name or enterprise
inline constexpr int MAX_COMMUNITY = 255;

// ---- encoders ---------------------------------------------------------------
u_char* asn_build_length(u_char* data, int* datalength, int length);
u_char* asn_build_header(u_char* data, int* datalength, u_char type, int length);
// Always four octets: the tag, 0x82 and two length octets.
u_char* asn_build_sequence(u_char* data, int* datalength, u_char type, int length);
u_char* asn_build_int(u_char* data, int* datalength, u_char type, const std::int32_t* intp,
                      int intsize);
u_char* asn_build_unsigned_int(u_char* data, int* datalength, u_char type,
                               const std::uint32_t* intp, int intsize);
u_char* asn_build_unsigned_int64(u_char* data, int* datalength, u_char type,
                                 const counter64* cp, int countersize);
u_char* asn_build_string(u_char* data, int* datalength, u_char type, const u_char* string,
                         int strlength);
u_char* asn_build_bitstring(u_char* data, int* datalength, u_char type, const u_char* string,
                            int strlength);
u_char* asn_build_objid(u_char* data, int* datalength, u_char type, const oid* objid,
                        int objidlength);
u_char* asn_build_null(u_char* data, int* datalength, u_char type);

// ---- decoders ---------------------------------------------------------------
// The length field at `data` within `datalength` bytes.
const u_char* asn_parse_length(const u_char* data, int datalength, std::uint32_t* length);
// On success *datalength becomes the item's content length.
const u_char* asn_parse_header(const u_char* data, int* datalength, u_char* type);
const u_char* asn_parse_int(const u_char* data, int* datalength, u_char* type,
                            std::int32_t* intp, int intsize);
const u_char* asn_parse_unsigned_int(const u_char* data, int* datalength, u_char* type,
                                     std::uint32_t* intp, int intsize);
const u_char* asn_parse_unsigned_int64(const u_char* data, int* datalength, u_char* type,
                                       counter64* cp, int countersize);
// *strlength: capacity in, octet count out.
const u_char* asn_parse_string(const u_char* data, int* datalength, u_char* type,
                               u_char* string, int* strlength);
const u_char* asn_parse_bitstring(const u_char* data, int* datalength, u_char* type,
                                  u_char* string, int* strlength);
// *objidlength: capacity in arcs in, arcs stored out; arcs beyond the
// capacity are dropped.
const u_char* asn_parse_objid(const u_char* data, int* datalength, u_char* type, oid* objid,
                              int* objidlength);
const u_char* asn_parse_null(const u_char* data, int* datalength, u_char* type);

// ---- PDU records and messages -----------------------------------------------
snmp_pdu* snmp_pdu_create(int command);
void snmp_free_pdu(snmp_pdu* pdu);
// Appends one binding; 0, or -1 for an unknown syntax or no memory.
int snmp_add_var(snmp_pdu* pdu, const oid* name, int name_length, const SmiVALUE* value);

// Encodes the whole message into `packet` (capacity *out_length); 0 and the
// message size in *out_length, or -1.
int snmp_build(const snmp_pdu* pdu, u_char* packet, int* out_length, int version,
               const u_char* community, int community_len);
u_char* snmp_auth_build(u_char* data, int* length, int version, const u_char* community,
                        int community_len, int messagelen);
u_char* snmp_build_var_op(u_char* data, const oid* name, int name_length, u_char type,
                          int val_len, const void* val, int* listlength);

// Decodes one message of `length` octets into a PDU made by
// snmp_pdu_create(0); 0 or -1 (the bindings decoded so far stay in the PDU).
// *community_len: capacity of `community` in, octet count out.
int snmp_parse(snmp_pdu* pdu, const u_char* data, u_char* community, int* community_len,
               int* version, int length);
const u_char* snmp_auth_parse(const u_char* data, int* length, u_char* community,
                              int* community_len, int* version);
// One binding: the name, the value's tag and content length, and the
// position of the value's header. Returns the position after the binding.
const u_char* snmp_parse_var_op(const u_char* data, oid* name, int* name_length, u_char* type,
                                int* val_len, const u_char** val, int* listlength);

}  // namespace vuredev
