/*
 * Encodes and decodes SNMP v1 and v2c messages in BER, working in buffers the caller owns. The
 * small asn_ functions each handle one tag-length-value item and hand back the next position, so
 * calls chain by passing that position and the remaining room on. On top of them, snmp_build turns
 * a PDU record into a message from the innermost part outwards, and snmp_parse walks a message
 * from the outside in and fills such a record. The record and its bindings live on the C heap, are
 * filled by snmp_add_var or snmp_parse, and are released together by snmp_free_pdu.
 */
#include "asn1.h"

#include <cstdlib>
#include <cstring>

namespace vuredev {

namespace {

// Octets the length field of `length` takes (shortest form).
int length_octets(int length) {
  // The three sizes match the forms asn_build_length writes: 127 takes one octet, 200 takes two
  // and 300 takes three. Lengths above 0xFFFF are not covered here, so callers have to refuse them
  // first.
  if (length < 0x80) return 1;
  if (length <= 0xFF) return 2;
  return 3;
}

// Base-128 octets of one subidentifier.
int subid_octets(std::uint64_t v) {
  // Starting at one makes zero take an octet too. For 128 the first shift leaves 1, giving two
  // octets, and the second leaves 0 and ends the loop.
  int n = 1;
  while (v >>= 7) ++n;
  return n;
}

// Writes the 7-bit groups from the highest down and does no room check, so the caller must have
// reserved subid_octets(v) octets. For 311 the groups are 2 and 55, written as 0x82 0x37.
u_char* put_subid(u_char* p, std::uint64_t v) {
  const int n = subid_octets(v);
  for (int i = n - 1; i >= 0; --i) {
    u_char b = static_cast<u_char>((v >> (7 * i)) & 0x7F);
    // The top bit means another octet follows, so it is set on all but the last group. The
    // decoder's inner loop relies on that to find the end.
    if (i) b |= 0x80;
    *p++ = b;
  }
  return p;
}

// Octets of an unsigned value in the unsigned rule: from the highest
// non-zero octet down, one 0x00 in front when that octet's top bit is set.
int unsigned_content(std::uint64_t v, int width, u_char* out) {
  // The scan stops at one octet, so zero is still written as a single 0x00. The value 128 in width
  // 4 shrinks to one octet, 0x80, and then gains the leading zero: 0x00 0x80. The output can thus
  // be width + 1 octets, which is why callers pass arrays of 5 and 9.
  int n = width;
  while (n > 1 && ((v >> (8 * (n - 1))) & 0xFF) == 0) --n;
  int k = 0;
  if ((v >> (8 * (n - 1))) & 0x80) out[k++] = 0x00;
  for (int i = n - 1; i >= 0; --i) out[k++] = static_cast<u_char>(v >> (8 * i));
  return k;
}

// Shared tail of the integer and string encoders. Room is tracked in a local copy and stored back
// only after header and content both fit, so a failed call leaves the count as it was, although
// header octets may already have been written to the buffer.
u_char* put_content(u_char* data, int* datalength, u_char type, const u_char* content, int n) {
  int left = *datalength;
  u_char* p = asn_build_header(data, &left, type, n);
  if (!p || left < n) return nullptr;
  // Content may be null when n is zero, and memcpy must not be given a null pointer even for zero
  // bytes.
  if (n) std::memcpy(p, content, static_cast<std::size_t>(n));
  *datalength = left - n;
  return p + n;
}

// Reads one item's header and bounds it: the content position, its length
// in *len. *datalength is left alone.
const u_char* item(const u_char* data, const int* datalength, u_char* type, int* len) {
  // asn_parse_header replaces the count it is given with the content length. Passing a copy keeps
  // the caller's count intact until consume() lowers it, and a decoder can still reject the
  // content in between.
  int left = *datalength;
  const u_char* p = asn_parse_header(data, &left, type);
  if (!p) return nullptr;
  *len = left;
  return p;
}

// Consumed = header + content; lowers *datalength and returns the end.
const u_char* consume(const u_char* data, int* datalength, const u_char* content, int len) {
  *datalength -= static_cast<int>(content - data) + len;
  return content + len;
}

// Identifier decoding shared by the value decoder and the name decoder;
// *dropped tells whether arcs were left out for want of capacity.
const u_char* parse_objid(const u_char* data, int* datalength, u_char* type, oid* objid,
                          int* objidlength, bool* dropped) {
  *dropped = false;
  // The same variable is capacity on entry and arc count on return, so the capacity is saved
  // before anything is stored.
  const int capacity = *objidlength;
  int len = 0;
  const u_char* p = item(data, datalength, type, &len);
  if (!p || !objid || capacity < 1) return nullptr;
  // Empty content is accepted and reported as the single arc 0. This is the one case where a
  // capacity of one is enough.
  if (len == 0) {
    objid[0] = 0;
    *objidlength = 1;
    return consume(data, datalength, p, len);
  }
  // The first subidentifier unpacks into two arcs that are stored without a further capacity
  // check, so there must be room for both.
  if (capacity < 2) return nullptr;
  int stored = 0;
  bool first = true;
  const u_char* end = p + len;
  for (const u_char* q = p; q < end;) {
    std::uint64_t v = 0;
    u_char b;
    do {
      // A subidentifier must end inside the content and fit 32 bits (the
      // first one may carry 2 x 40 more).
      if (q == end) return nullptr;
      b = *q++;
      v = (v << 7) | (b & 0x7F);
      // Checking after each octet also keeps the 64-bit accumulator from overflowing, however many
      // continuation octets the input holds.
      if (v > 0xFFFFFFFFull + 80) return nullptr;
    } while (b & 0x80);
    if (first) {
      first = false;
      oid a0, a1;
      // The first subidentifier is 40 * arc0 + arc1. With arc0 at 0 or 1, arc1 stays below 40, so
      // the range tells them apart: 43 becomes 1.3, while 120 falls in the last branch and becomes
      // 2.40.
      if (v < 40) {
        a0 = 0;
        a1 = static_cast<oid>(v);
      } else if (v < 80) {
        a0 = 1;
        a1 = static_cast<oid>(v - 40);
      } else {
        if (v - 80 > 0xFFFFFFFFull) return nullptr;
        a0 = 2;
        a1 = static_cast<oid>(v - 80);
      }
      objid[stored++] = a0;
      objid[stored++] = a1;
    } else {
      if (v > 0xFFFFFFFFull) return nullptr;
      // Arcs past the capacity are still decoded and checked, so a malformed tail fails the call
      // even when its arcs would not be kept.
      if (stored < capacity)
        objid[stored++] = static_cast<oid>(v);
      else
        *dropped = true;
    }
  }
  *objidlength = stored;
  return consume(data, datalength, p, len);
}

// Walks the links themselves rather than the nodes, so an empty list needs no special case. The
// new node's next_variable must already be null, which calloc provides. Appending at the end keeps
// message order, at the cost of a full walk for each binding.
void append_var(snmp_pdu* pdu, variable_list* var) {
  variable_list** tail = &pdu->variables;
  while (*tail) tail = &(*tail)->next_variable;
  *tail = var;
}

// Asks for at least one byte so that a null result means only that memory ran out, never that the
// block was empty. The source may be null when n is zero. The caller owns the block and releases
// it with free.
void* copy_block(const void* src, std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (p && n) std::memcpy(p, src, n);
  return p;
}

}  // namespace

// ---- encoders ---------------------------------------------------------------

u_char* asn_build_length(u_char* data, int* datalength, int length) {
  // Two length octets are the most this encoder writes, so larger values are refused instead of
  // being cut off. Examples of the three forms: 127 is 0x7F, 200 is 0x81 0xC8 and 300 is 0x82 0x01
  // 0x2C.
  if (!data || !datalength || length < 0 || length > 0xFFFF) return nullptr;
  const int need = length_octets(length);
  if (*datalength < need) return nullptr;
  if (need == 1) {
    data[0] = static_cast<u_char>(length);
  } else if (need == 2) {
    data[0] = 0x81;
    data[1] = static_cast<u_char>(length);
  } else {
    data[0] = 0x82;
    data[1] = static_cast<u_char>(length >> 8);
    data[2] = static_cast<u_char>(length);
  }
  *datalength -= need;
  return data + need;
}

u_char* asn_build_header(u_char* data, int* datalength, u_char type, int length) {
  if (!data || !datalength || *datalength < 1) return nullptr;
  // One octet is set aside for the tag and the length field gets the rest. The caller's count
  // changes only once both have fitted.
  int left = *datalength - 1;
  data[0] = type;
  u_char* p = asn_build_length(data + 1, &left, length);
  if (!p) return nullptr;
  *datalength = left;
  return p;
}

// The length is written in two octets even when a shorter form would do. Because the size is
// fixed, snmp_build_var_op can write its content at data + 4 first and fill in this header once
// the content's size is known.
u_char* asn_build_sequence(u_char* data, int* datalength, u_char type, int length) {
  if (!data || !datalength || *datalength < 4 || length < 0 || length > 0xFFFF) return nullptr;
  data[0] = type;
  data[1] = 0x82;
  data[2] = static_cast<u_char>(length >> 8);
  data[3] = static_cast<u_char>(length);
  *datalength -= 4;
  return data + 4;
}

u_char* asn_build_int(u_char* data, int* datalength, u_char type, const std::int32_t* intp,
                      int intsize) {
  if (!intp || intsize != 4) return nullptr;
  std::uint32_t v = static_cast<std::uint32_t>(*intp);
  int n = 4;
  // The mask covers the top nine bits. When they are all equal, the leading octet only repeats the
  // sign bit of the next one and can go. For 128 this stops at two octets, 0x00 0x80, since 0x80
  // alone would read as -128; for -1 it goes down to the single octet 0xFF.
  const std::uint32_t mask = 0x1FFu << 23;
  while (n > 1 && ((v & mask) == 0 || (v & mask) == mask)) {
    --n;
    v <<= 8;
  }
  u_char content[4];
  // The shifts above moved the significant octets to the top of the word, so they are read from
  // bit 24 downwards.
  for (int i = 0; i < n; ++i) content[i] = static_cast<u_char>(v >> (24 - 8 * i));
  return put_content(data, datalength, type, content, n);
}

u_char* asn_build_unsigned_int(u_char* data, int* datalength, u_char type,
                               const std::uint32_t* intp, int intsize) {
  if (!intp || intsize != 4) return nullptr;
  u_char content[5];
  const int n = unsigned_content(*intp, 4, content);
  return put_content(data, datalength, type, content, n);
}

u_char* asn_build_unsigned_int64(u_char* data, int* datalength, u_char type,
                                 const counter64* cp, int countersize) {
  if (!cp || countersize != 8) return nullptr;
  u_char content[9];
  // The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  const int n = unsigned_content((std::uint64_t{cp->high} << 32) | cp->low, 8, content);
  return put_content(data, datalength, type, content, n);
}

u_char* asn_build_string(u_char* data, int* datalength, u_char type, const u_char* string,
                         int strlength) {
  // A null pointer is fine for an empty string, which is written as a bare header with length
  // zero.
  if (strlength < 0 || (strlength > 0 && !string)) return nullptr;
  return put_content(data, datalength, type, string, strlength);
}

u_char* asn_build_bitstring(u_char* data, int* datalength, u_char type, const u_char* string,
                            int strlength) {
  return asn_build_string(data, datalength, type, string, strlength);
}

// The contents are measured first and written straight behind the header,
// so an identifier of any length fits as long as the room allows.
u_char* asn_build_objid(u_char* data, int* datalength, u_char type, const oid* objid,
                        int objidlength) {
  if (objidlength < 0 || (objidlength > 0 && !objid)) return nullptr;
  int len = 1;
  if (objidlength >= 2) {
    // The first two arcs share one subidentifier. The sum is done in 64 bits because it can exceed
    // 32: 2.4294967295 gives 4294967375.
    len = subid_octets(std::uint64_t{objid[0]} * 40 + objid[1]);
    for (int i = 2; i < objidlength; ++i) len += subid_octets(objid[i]);
  }
  if (len > 0xFFFF) return nullptr;
  int left = *datalength;
  u_char* p = asn_build_header(data, &left, type, len);
  // This is the only room check for the content, since put_subid writes without one. It holds
  // because len was measured with the same subid_octets that put_subid uses.
  if (!p || left < len) return nullptr;
  // Fewer than two arcs cannot form a first subidentifier, so one zero octet is written, matching
  // the initial len of 1. The decoder reads that octet back as 0.0.
  if (objidlength < 2) {
    *p++ = 0x00;
  } else {
    p = put_subid(p, std::uint64_t{objid[0]} * 40 + objid[1]);
    for (int i = 2; i < objidlength; ++i) p = put_subid(p, objid[i]);
  }
  *datalength = left - len;
  return p;
}

u_char* asn_build_null(u_char* data, int* datalength, u_char type) {
  // The tag is the caller's, so the same two octets also serve the exception values such as
  // SMI_SYNTAX_NO_SUCH_OBJECT.
  return asn_build_header(data, datalength, type, 0);
}

// ---- decoders ---------------------------------------------------------------

const u_char* asn_parse_length(const u_char* data, int datalength, std::uint32_t* length) {
  if (!data || datalength < 1 || !length) return nullptr;
  const u_char first = data[0];
  if (first < 0x80) {
    *length = first;
    return data + 1;
  }
  // In the long form the low seven bits give the number of length octets that follow, most
  // significant first: 0x82 0x01 0x2C is 300. Four is the most that fits the 32-bit result, and
  // longer-than-needed forms are accepted.
  const int n = first & 0x7F;
  if (n == 0 || n > 4 || datalength < 1 + n) return nullptr;  // indefinite or too long
  std::uint32_t v = 0;
  for (int i = 1; i <= n; ++i) v = (v << 8) | data[i];
  *length = v;
  return data + 1 + n;
}

// Unlike the value decoders, this one turns *datalength into the content length rather than the
// bytes left over. Callers that need the remainder therefore pass a copy.
const u_char* asn_parse_header(const u_char* data, int* datalength, u_char* type) {
  if (!data || !datalength || !type || *datalength < 1) return nullptr;
  if ((data[0] & 0x1F) == 0x1F) return nullptr;  // multi-octet tags
  std::uint32_t len = 0;
  const u_char* p = asn_parse_length(data + 1, *datalength - 1, &len);
  if (!p) return nullptr;
  const std::uint32_t header = static_cast<std::uint32_t>(p - data);
  // The comparison is unsigned, so a length of 0x80000000 or more is refused here instead of
  // turning negative in the cast below. It also guarantees that the content lies wholly inside the
  // given bytes, which the decoders above this rely on.
  if (len > static_cast<std::uint32_t>(*datalength) - header) return nullptr;
  *type = data[0];
  *datalength = static_cast<int>(len);
  return p;
}

const u_char* asn_parse_int(const u_char* data, int* datalength, u_char* type,
                            std::int32_t* intp, int intsize) {
  if (!intp || intsize != 4) return nullptr;
  int len = 0;
  const u_char* p = item(data, datalength, type, &len);
  if (!p || len < 1 || len > 4) return nullptr;
  // Seeding with the sign fills the octets the content leaves out: the single octet 0xFE shifts
  // into 0xFFFFFFFE, which is -2.
  std::uint32_t v = (p[0] & 0x80) ? 0xFFFFFFFFu : 0u;
  for (int i = 0; i < len; ++i) v = (v << 8) | p[i];
  *intp = static_cast<std::int32_t>(v);
  return consume(data, datalength, p, len);
}

const u_char* asn_parse_unsigned_int(const u_char* data, int* datalength, u_char* type,
                                     std::uint32_t* intp, int intsize) {
  if (!intp || intsize != 4) return nullptr;
  int len = 0;
  const u_char* p = item(data, datalength, type, &len);
  // A fifth octet is allowed only as the leading zero that the encoder puts before a value with
  // its top bit set. It is shifted out of the 32-bit accumulator in the loop below.
  if (!p || len < 1 || len > 5 || (len == 5 && p[0] != 0x00)) return nullptr;
  std::uint32_t v = 0;
  for (int i = 0; i < len; ++i) v = (v << 8) | p[i];
  *intp = v;
  return consume(data, datalength, p, len);
}

const u_char* asn_parse_unsigned_int64(const u_char* data, int* datalength, u_char* type,
                                       counter64* cp, int countersize) {
  if (!cp || countersize != 8) return nullptr;
  int len = 0;
  const u_char* p = item(data, datalength, type, &len);
  // Nine octets are accepted only with a leading zero, the form the encoder gives a value with bit
  // 63 set.
  if (!p || len < 1 || len > 9 || (len == 9 && p[0] != 0x00)) return nullptr;
  std::uint64_t v = (p[0] & 0x80) ? ~std::uint64_t{0} : 0;
  for (int i = 0; i < len; ++i) v = (v << 8) | p[i];
  cp->high = static_cast<std::uint32_t>(v >> 32);
  cp->low = static_cast<std::uint32_t>(v);
  return consume(data, datalength, p, len);
}

const u_char* asn_parse_string(const u_char* data, int* datalength, u_char* type,
                               u_char* string, int* strlength) {
  if (!strlength) return nullptr;
  int len = 0;
  const u_char* p = item(data, datalength, type, &len);
  // A string larger than the caller's buffer is refused, not shortened. On failure *strlength
  // still holds the capacity.
  if (!p || len > *strlength || (len > 0 && !string)) return nullptr;
  if (len) std::memcpy(string, p, static_cast<std::size_t>(len));
  *strlength = len;
  return consume(data, datalength, p, len);
}

const u_char* asn_parse_bitstring(const u_char* data, int* datalength, u_char* type,
                                  u_char* string, int* strlength) {
  int len = 0;
  // A first look that moves nothing, since item() leaves the count alone. It refuses empty
  // content, which asn_parse_string would accept, and the real decoding then starts again from the
  // same position.
  if (!item(data, datalength, type, &len) || len == 0) return nullptr;
  return asn_parse_string(data, datalength, type, string, strlength);
}

const u_char* asn_parse_objid(const u_char* data, int* datalength, u_char* type, oid* objid,
                              int* objidlength) {
  bool dropped = false;
  if (!objidlength) return nullptr;
  // Whether arcs were dropped is not passed on here. snmp_parse_var_op calls the helper directly
  // because it has to refuse such a name.
  return parse_objid(data, datalength, type, objid, objidlength, &dropped);
}

const u_char* asn_parse_null(const u_char* data, int* datalength, u_char* type) {
  int len = 0;
  const u_char* p = item(data, datalength, type, &len);
  if (!p || len != 0) return nullptr;
  return consume(data, datalength, p, len);
}

// ---- PDU records ------------------------------------------------------------

snmp_pdu* snmp_pdu_create(int command) {
  auto* pdu = static_cast<snmp_pdu*>(std::calloc(1, sizeof(snmp_pdu)));
  if (pdu) pdu->command = command;
  return pdu;
}

void snmp_free_pdu(snmp_pdu* pdu) {
  if (!pdu) return;
  for (variable_list* v = pdu->variables; v;) {
    // The link is read before the node that holds it is freed.
    variable_list* next = v->next_variable;
    std::free(v->name);
    // The union's members are all pointers to one heap block, so freeing it through string covers
    // every value type.
    std::free(v->val.string);
    std::free(v);
    v = next;
  }
  std::free(pdu->enterprise);
  std::free(pdu);
}

// Copies both name and value, so the caller keeps its own memory and may release it right after
// the call. The binding is linked only when complete, so a failure leaves the PDU as it was.
int snmp_add_var(snmp_pdu* pdu, const oid* name, int name_length, const SmiVALUE* value) {
  if (!pdu || !value || name_length < 0 || (name_length > 0 && !name)) return -1;
  auto* var = static_cast<variable_list*>(std::calloc(1, sizeof(variable_list)));
  if (!var) return -1;
  var->name = static_cast<oid*>(copy_block(name, sizeof(oid) * static_cast<std::size_t>(name_length)));
  var->name_length = name_length;
  var->type = static_cast<std::uint8_t>(value->syntax);
  bool ok = var->name != nullptr;
  switch (value->syntax) {
    case SMI_SYNTAX_INTEGER32:
      // Numbers are stored in the machine's own byte order. snmp_build_var_op copies them back
      // into a variable of the same type, and only the asn_ encoders produce wire order.
      var->val.string = static_cast<u_char*>(copy_block(&value->value.sNumber, 4));
      var->val_len = 4;
      break;
    case SMI_SYNTAX_BITS:  // carried like an octet string
    case SMI_SYNTAX_OCTET_STRING:
    case SMI_SYNTAX_IP_ADDRESS:
    case SMI_SYNTAX_OPAQUE:
      if (value->value.string.len && !value->value.string.ptr) {
        ok = false;
        break;
      }
      var->val.string = static_cast<u_char*>(
          copy_block(value->value.string.ptr, value->value.string.len));
      var->val_len = static_cast<int>(value->value.string.len);
      break;
    case SMI_SYNTAX_NULL:
    case SMI_SYNTAX_NO_SUCH_OBJECT:
    case SMI_SYNTAX_NO_SUCH_INSTANCE:
    case SMI_SYNTAX_END_OF_MIB_VIEW:
      var->val_len = 0;
      break;
    case SMI_SYNTAX_OBJECT_ID:
      if (value->value.oid.len && !value->value.oid.ptr) {
        ok = false;
        break;
      }
      var->val.string = static_cast<u_char*>(
          copy_block(value->value.oid.ptr, sizeof(oid) * value->value.oid.len));
      // The length is in octets, not arcs: an identifier of three arcs gets 12, which
      // snmp_build_var_op divides by four again.
      var->val_len = static_cast<int>(4 * value->value.oid.len);
      break;
    case SMI_SYNTAX_COUNTER32:
    case SMI_SYNTAX_GAUGE32:
    case SMI_SYNTAX_TIME_TICKS:
    case SMI_SYNTAX_UINTEGER32:
      var->val.string = static_cast<u_char*>(copy_block(&value->value.uNumber, 4));
      var->val_len = 4;
      break;
    case SMI_SYNTAX_COUNTER64: {
      // The value is rebuilt as a counter64, the layout snmp_build_var_op copies back out, so the
      // block does not depend on how SmiVALUE orders its halves.
      const counter64 c{value->value.hNumber.hipart, value->value.hNumber.lopart};
      var->val.string = static_cast<u_char*>(copy_block(&c, sizeof c));
      var->val_len = 8;
      break;
    }
    default:
      ok = false;
      break;
  }
  // A binding without content may have a null block, since the encoders take a null pointer with
  // length zero. Any other binding without its block counts as out of memory.
  const bool needs_value = var->val_len > 0 || value->syntax == SMI_SYNTAX_INTEGER32;
  if (!ok || (needs_value && !var->val.string)) {
    std::free(var->name);
    std::free(var->val.string);
    std::free(var);
    return -1;
  }
  append_var(pdu, var);
  return 0;
}

// ---- messages ---------------------------------------------------------------

u_char* snmp_build_var_op(u_char* data, const oid* name, int name_length, u_char type,
                          int val_len, const void* val, int* listlength) {
  if (!data || !listlength || *listlength < 4) return nullptr;
  // Name and value are written behind a four-octet gap for the header, whose length is not known
  // yet. The gap is taken off the room here at the start.
  int left = *listlength - 4;
  u_char* p = asn_build_objid(data + 4, &left, SMI_SYNTAX_OBJECT_ID, name, name_length);
  if (!p) return nullptr;
  const auto* bytes = static_cast<const u_char*>(val);
  switch (type) {
    case SMI_SYNTAX_INTEGER32: {
      if (!val || val_len != 4) return nullptr;
      std::int32_t v;
      // val is an untyped pointer, so the number is copied out rather than read through a cast,
      // which would assume alignment.
      std::memcpy(&v, val, 4);
      p = asn_build_int(p, &left, type, &v, 4);
      break;
    }
    case SMI_SYNTAX_COUNTER32:
    case SMI_SYNTAX_GAUGE32:
    case SMI_SYNTAX_TIME_TICKS:
    case SMI_SYNTAX_UINTEGER32: {
      if (!val || val_len != 4) return nullptr;
      std::uint32_t v;
      std::memcpy(&v, val, 4);
      p = asn_build_unsigned_int(p, &left, type, &v, 4);
      break;
    }
    case SMI_SYNTAX_COUNTER64: {
      if (!val || val_len != 8) return nullptr;
      counter64 c;
      std::memcpy(&c, val, sizeof c);
      p = asn_build_unsigned_int64(p, &left, type, &c, 8);
      break;
    }
    case SMI_SYNTAX_OCTET_STRING:
    case SMI_SYNTAX_IP_ADDRESS:
    case SMI_SYNTAX_OPAQUE:
    case SMI_SYNTAX_NSAP:
      p = asn_build_string(p, &left, type, bytes, val_len);
      break;
    case SMI_SYNTAX_BITS:
      p = asn_build_bitstring(p, &left, type, bytes, val_len);
      break;
    case SMI_SYNTAX_OBJECT_ID:
      if (val_len % 4) return nullptr;
      p = asn_build_objid(p, &left, type, static_cast<const oid*>(val), val_len / 4);
      break;
    case SMI_SYNTAX_NULL:
    case SMI_SYNTAX_NO_SUCH_OBJECT:
    case SMI_SYNTAX_NO_SUCH_INSTANCE:
    case SMI_SYNTAX_END_OF_MIB_VIEW:
      p = asn_build_null(p, &left, type);
      break;
    default:
      return nullptr;
  }
  if (!p) return nullptr;
  // Only the gap reserved above is filled, so this call gets a room count of its own; left has
  // already paid for these four octets.
  int head = 4;
  if (!asn_build_sequence(data, &head, BER_SEQUENCE, static_cast<int>(p - (data + 4))))
    return nullptr;
  *listlength = left;
  return p;
}

// Writes everything in front of the PDU and returns where the PDU must go. The caller has to place
// exactly messagelen octets there, because the outer length already counts them, and must check
// that *length leaves room for them.
u_char* snmp_auth_build(u_char* data, int* length, int version, const u_char* community,
                        int community_len, int messagelen) {
  if (!length || community_len < 0 || messagelen < 0) return nullptr;
  // The version is encoded aside first because its size is part of the outer length. Eight octets
  // are ample: a tag, a length octet and at most four of content.
  u_char version_octets[8];
  int vroom = sizeof version_octets;
  const std::int32_t v = version;
  if (!asn_build_int(version_octets, &vroom, 0x02, &v, 4)) return nullptr;
  const int version_len = static_cast<int>(sizeof version_octets) - vroom;
  if (community_len > 0xFFFF) return nullptr;
  // With version 1, a community of 6 octets and a PDU of 30, this is 3 + 1 + 1 + 6 + 30 = 41.
  const int content = version_len + 1 + length_octets(community_len) + community_len + messagelen;
  int left = *length;
  u_char* p = asn_build_sequence(data, &left, BER_SEQUENCE, content);
  if (!p || left < version_len) return nullptr;
  std::memcpy(p, version_octets, static_cast<std::size_t>(version_len));
  p += version_len;
  left -= version_len;
  p = asn_build_string(p, &left, SMI_SYNTAX_OCTET_STRING, community, community_len);
  if (!p) return nullptr;
  *length = left;
  return p;
}

// BER puts lengths before content, so each layer is encoded first and then copied behind its
// header. The packet and the working buffer take turns, which means packet serves as scratch space
// and its contents are undefined after a failure. *out_length changes only on success.
int snmp_build(const snmp_pdu* pdu, u_char* packet, int* out_length, int version,
               const u_char* community, int community_len) {
  if (!pdu || !packet || !out_length || *out_length < 0) return -1;
  const int capacity = *out_length;
  u_char work[MAX_MESSAGE];

  // 1. The bindings, in list order, at the start of the output buffer.
  int left = capacity;
  u_char* p = packet;
  for (const variable_list* v = pdu->variables; v; v = v->next_variable) {
    p = snmp_build_var_op(p, v->name, v->name_length, v->type, v->val_len, v->val.string, &left);
    if (!p) return -1;
  }
  const int vars_len = static_cast<int>(p - packet);

  // 2. The binding list's header and the bindings in the working buffer.
  int wleft = MAX_MESSAGE;
  u_char* wp = asn_build_header(work, &wleft, BER_SEQUENCE, vars_len);
  if (!wp || wleft < vars_len) return -1;
  // Once the bindings are in the working buffer, packet is free to be overwritten with the PDU
  // fields.
  std::memcpy(wp, packet, static_cast<std::size_t>(vars_len));
  const int list_len = static_cast<int>(wp - work) + vars_len;

  // 3. The PDU fields at the start of the output buffer.
  left = capacity;
  p = packet;
  // A v1 trap has its own layout: enterprise, agent address, generic and specific codes, and a
  // time stamp, in that order. The other PDUs carry three integers here.
  if (pdu->command == PDU_V1TRAP) {
    p = asn_build_objid(p, &left, SMI_SYNTAX_OBJECT_ID, pdu->enterprise,
                        pdu->enterprise ? pdu->enterprise_length : 0);
    u_char addr[4];
    // s_addr is already in network byte order, so its four bytes are copied as they lie in memory.
    std::memcpy(addr, &pdu->agent_addr.sin_addr.s_addr, 4);
    if (p) p = asn_build_string(p, &left, SMI_SYNTAX_IP_ADDRESS, addr, 4);
    const std::int32_t generic = pdu->trap_type;
    const std::int32_t specific = pdu->specific_type;
    if (p) p = asn_build_int(p, &left, SMI_SYNTAX_INTEGER32, &generic, 4);
    if (p) p = asn_build_int(p, &left, SMI_SYNTAX_INTEGER32, &specific, 4);
    if (p) p = asn_build_unsigned_int(p, &left, SMI_SYNTAX_TIME_TICKS, &pdu->time, 4);
  } else {
    // The unsigned fields travel as signed integers with the same 32 bits. A request id of
    // 0xFFFFFFFF goes out as -1 in one content octet, and the cast in snmp_parse turns it back.
    const std::int32_t fields[3] = {static_cast<std::int32_t>(pdu->reqid),
                                    static_cast<std::int32_t>(pdu->errstat),
                                    static_cast<std::int32_t>(pdu->errindex)};
    for (const std::int32_t& f : fields) {
      if (p) p = asn_build_int(p, &left, SMI_SYNTAX_INTEGER32, &f, 4);
    }
  }
  if (!p) return -1;

  // 4. The binding list behind the fields.
  if (left < list_len) return -1;
  std::memcpy(p, work, static_cast<std::size_t>(list_len));
  const int pdu_content = static_cast<int>(p - packet) + list_len;

  // 5. The PDU header and its content in the working buffer.
  wleft = MAX_MESSAGE;
  // The command is itself the PDU's tag, so its value goes straight into the header.
  wp = asn_build_header(work, &wleft, static_cast<u_char>(pdu->command), pdu_content);
  if (!wp || wleft < pdu_content) return -1;
  std::memcpy(wp, packet, static_cast<std::size_t>(pdu_content));
  const int pdu_len = static_cast<int>(wp - work) + pdu_content;

  // 6. The message header, then the PDU.
  left = capacity;
  // The PDU waits in the working buffer, so writing the message header over the start of packet
  // destroys nothing that is still needed.
  p = snmp_auth_build(packet, &left, version, community, community_len, pdu_len);
  if (!p || left < pdu_len) return -1;
  std::memcpy(p, work, static_cast<std::size_t>(pdu_len));

  *out_length = static_cast<int>(p - packet) + pdu_len;
  return 0;
}

// Leaves *length at the bytes remaining inside the outer sequence, so anything behind that
// sequence is ignored by what follows. The three counts and the version are stored only on
// success.
const u_char* snmp_auth_parse(const u_char* data, int* length, u_char* community,
                              int* community_len, int* version) {
  if (!length || !community_len || !version) return nullptr;
  int left = *length;
  u_char type = 0;
  const u_char* p = asn_parse_header(data, &left, &type);
  if (!p || type != BER_SEQUENCE) return nullptr;
  std::int32_t v = 0;
  p = asn_parse_int(p, &left, &type, &v, 4);
  if (!p || type != SMI_SYNTAX_INTEGER32) return nullptr;
  if (v != MESSAGE_VERSION_1 && v != MESSAGE_VERSION_2C) return nullptr;
  // The smaller of the caller's buffer and MAX_COMMUNITY applies, and a longer community fails the
  // message. No terminating zero is added, so the count is needed to use the result.
  int cap = *community_len < MAX_COMMUNITY ? *community_len : MAX_COMMUNITY;
  p = asn_parse_string(p, &left, &type, community, &cap);
  if (!p || type != SMI_SYNTAX_OCTET_STRING) return nullptr;
  *community_len = cap;
  *version = v;
  *length = left;
  return p;
}

const u_char* snmp_parse_var_op(const u_char* data, oid* name, int* name_length, u_char* type,
                                int* val_len, const u_char** val, int* listlength) {
  if (!listlength || !name_length || !type || !val_len || !val) return nullptr;
  int inner = *listlength;
  u_char tag = 0;
  const u_char* p = asn_parse_header(data, &inner, &tag);
  if (!p || tag != BER_SEQUENCE) return nullptr;
  // The end is fixed from the header before inner is lowered by the name. Returning it makes the
  // caller skip any octets left behind the value.
  const u_char* end = p + inner;
  bool dropped = false;
  p = parse_objid(p, &inner, &tag, name, name_length, &dropped);
  // A name longer than the caller's buffer cannot be kept whole.
  if (!p || tag != SMI_SYNTAX_OBJECT_ID || dropped) return nullptr;
  int vlen = inner;
  // Only the value's header is checked, to learn its tag and to make sure its content stays inside
  // the binding. Decoding is left to the caller, which gets the position of the header itself.
  if (!asn_parse_header(p, &vlen, type)) return nullptr;
  *val = p;
  *val_len = vlen;
  *listlength -= static_cast<int>(end - data);
  return end;
}

// Fills the record as it goes, so after -1 it can be partly filled and the caller must still pass
// it to snmp_free_pdu.
int snmp_parse(snmp_pdu* pdu, const u_char* data, u_char* community, int* community_len,
               int* version, int length) {
  if (!pdu || !data || length < 0) return -1;
  int left = length;
  const u_char* p = snmp_auth_parse(data, &left, community, community_len, version);
  if (!p) return -1;

  u_char type = 0;
  int pl = left;
  p = asn_parse_header(p, &pl, &type);
  // The accepted tags are contiguous, 0xA0 to 0xA7, so a range check covers them all.
  if (!p || type < PDU_GET || type > PDU_V2TRAP) return -1;
  pdu->command = type;

  if (type == PDU_V1TRAP) {
    oid ent[MAX_NAME_ARCS];
    // An enterprise with more than MAX_NAME_ARCS arcs is cut to that many, whereas a binding name
    // that long fails the message.
    int n = MAX_NAME_ARCS;
    p = asn_parse_objid(p, &pl, &type, ent, &n);
    if (!p || type != SMI_SYNTAX_OBJECT_ID) return -1;
    // Releases an enterprise the record may already hold, which would otherwise leak when the
    // pointer is replaced.
    std::free(pdu->enterprise);
    pdu->enterprise = static_cast<oid*>(copy_block(ent, sizeof(oid) * static_cast<std::size_t>(n)));
    if (!pdu->enterprise) return -1;
    pdu->enterprise_length = n;
    // The capacity of four refuses longer addresses, and the zeroed array fills in for octets a
    // shorter one lacks.
    u_char addr[4] = {};
    int alen = 4;
    p = asn_parse_string(p, &pl, &type, addr, &alen);
    if (!p) return -1;
    pdu->agent_addr.sin_family = AF_INET;
    std::memcpy(&pdu->agent_addr.sin_addr.s_addr, addr, 4);
    std::int32_t generic = 0, specific = 0;
    p = asn_parse_int(p, &pl, &type, &generic, 4);
    if (p) p = asn_parse_int(p, &pl, &type, &specific, 4);
    if (p) p = asn_parse_unsigned_int(p, &pl, &type, &pdu->time, 4);
    if (!p) return -1;
    pdu->trap_type = generic;
    pdu->specific_type = specific;
  } else {
    std::int32_t fields[3] = {};
    for (std::int32_t& f : fields) {
      // After a failure p stays null and the remaining fields are skipped, so one check behind the
      // loop is enough.
      if (p) p = asn_parse_int(p, &pl, &type, &f, 4);
    }
    if (!p) return -1;
    pdu->reqid = static_cast<std::uint32_t>(fields[0]);
    pdu->errstat = static_cast<std::uint32_t>(fields[1]);
    pdu->errindex = static_cast<std::uint32_t>(fields[2]);
  }

  int ll = pl;
  p = asn_parse_header(p, &ll, &type);
  if (!p || type != BER_SEQUENCE) return -1;
  // Each binding lowers ll by its full size, which its header check keeps within ll, so the count
  // reaches exactly zero at the end of the list.
  while (ll > 0) {
    oid name[MAX_NAME_ARCS];
    int nlen = MAX_NAME_ARCS;
    u_char vtype = 0;
    int vlen = 0;
    const u_char* vpos = nullptr;
    const u_char* next = snmp_parse_var_op(p, name, &nlen, &vtype, &vlen, &vpos, &ll);
    if (!next) return -1;
    auto* var = static_cast<variable_list*>(std::calloc(1, sizeof(variable_list)));
    if (!var) return -1;
    var->name = static_cast<oid*>(copy_block(name, sizeof(oid) * static_cast<std::size_t>(nlen)));
    var->name_length = nlen;
    var->type = vtype;
    var->val_len = vlen;
    // Linked before the name is checked, so that on an early return the node already belongs to
    // the PDU and snmp_free_pdu releases it.
    append_var(pdu, var);
    if (!var->name) return -1;

    // A value that does not decode leaves the binding without one; the
    // message goes on.
    int vleft = static_cast<int>(next - vpos);
    u_char t = 0;
    switch (vtype) {
      case SMI_SYNTAX_INTEGER32: {
        std::int32_t v;
        if (asn_parse_int(vpos, &vleft, &t, &v, 4)) {
          var->val.string = static_cast<u_char*>(copy_block(&v, 4));
          var->val_len = 4;
        }
        break;
      }
      case SMI_SYNTAX_OCTET_STRING:
      case SMI_SYNTAX_IP_ADDRESS:
      case SMI_SYNTAX_OPAQUE:
      case SMI_SYNTAX_NSAP: {
        // vlen was checked against the message by snmp_parse_var_op, so the allocation cannot
        // exceed the input's size. One byte is requested for an empty string so that null still
        // means no memory.
        auto* block = static_cast<u_char*>(std::malloc(vlen ? static_cast<std::size_t>(vlen) : 1));
        int n = vlen;
        if (block && asn_parse_string(vpos, &vleft, &t, block, &n)) {
          var->val.string = block;
          var->val_len = n;
        } else {
          // Covers both failures, since free accepts null. The block passes to the binding only
          // when the string was decoded.
          std::free(block);
        }
        break;
      }
      case SMI_SYNTAX_OBJECT_ID: {
        oid arcs[MAX_NAME_ARCS];
        int n = MAX_NAME_ARCS;
        if (asn_parse_objid(vpos, &vleft, &t, arcs, &n)) {
          var->val.string =
              static_cast<u_char*>(copy_block(arcs, sizeof(oid) * static_cast<std::size_t>(n)));
          if (var->val.string) var->val_len = n;
        }
        break;
      }
      case SMI_SYNTAX_COUNTER32:
      case SMI_SYNTAX_GAUGE32:
      case SMI_SYNTAX_TIME_TICKS:
      case SMI_SYNTAX_UINTEGER32: {
        std::uint32_t v;
        if (asn_parse_unsigned_int(vpos, &vleft, &t, &v, 4)) {
          var->val.string = static_cast<u_char*>(copy_block(&v, 4));
          var->val_len = 4;
        }
        break;
      }
      case SMI_SYNTAX_COUNTER64: {
        counter64 c;
        if (asn_parse_unsigned_int64(vpos, &vleft, &t, &c, 8)) {
          var->val.string = static_cast<u_char*>(copy_block(&c, sizeof c));
          var->val_len = 8;
        }
        break;
      }
      default:
        break;
    }
    // Moves on by the binding's own end and not by what the value decoder consumed, so an
    // undecodable value does not disturb the bindings behind it.
    p = next;
  }
  return 0;
}

}  // namespace vuredev
