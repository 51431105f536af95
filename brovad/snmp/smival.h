// The plain value descriptor every VureDev value carries, and the SMI syntax
// codes. A syntax code equals the BER identifier octet of its type, so the
// same number tags a value in memory and on the wire.
//
// The target is 32-bit: every number the library calls "unsigned long" is an
// unsigned 32-bit value here, whatever the build host's long is.
#pragma once

#include <cstdint>

namespace vuredev {

using SmiUINT32 = std::uint32_t;
using SmiINT = std::int32_t;
using SmiINT32 = std::int32_t;
using SmiBYTE = unsigned char;
using SmiLPBYTE = SmiBYTE*;
using SmiLPUINT32 = SmiUINT32*;

struct SmiCNTR64 {
  SmiUINT32 hipart;
  SmiUINT32 lopart;
};

struct SmiOCTETS {
  SmiUINT32 len;
  SmiLPBYTE ptr;
};

struct SmiOID {
  SmiUINT32 len;
  SmiLPUINT32 ptr;
};
using SmiLPOID = SmiOID*;

struct SmiVALUE {
  SmiUINT32 syntax;
  union {
    SmiINT sNumber;
    SmiUINT32 uNumber;
    SmiCNTR64 hNumber;
    SmiOCTETS string;
    SmiOID oid;
    SmiBYTE empty;
  } value;
};

inline constexpr SmiUINT32 SMI_SYNTAX_INTEGER32 = 0x02;
inline constexpr SmiUINT32 SMI_SYNTAX_BITS = 0x03;
inline constexpr SmiUINT32 SMI_SYNTAX_OCTET_STRING = 0x04;
inline constexpr SmiUINT32 SMI_SYNTAX_NULL = 0x05;
inline constexpr SmiUINT32 SMI_SYNTAX_OBJECT_ID = 0x06;
inline constexpr SmiUINT32 SMI_SYNTAX_IP_ADDRESS = 0x40;
inline constexpr SmiUINT32 SMI_SYNTAX_COUNTER32 = 0x41;
inline constexpr SmiUINT32 SMI_SYNTAX_GAUGE32 = 0x42;
inline constexpr SmiUINT32 SMI_SYNTAX_TIME_TICKS = 0x43;
inline constexpr SmiUINT32 SMI_SYNTAX_OPAQUE = 0x44;
inline constexpr SmiUINT32 SMI_SYNTAX_NSAP = 0x45;
inline constexpr SmiUINT32 SMI_SYNTAX_COUNTER64 = 0x46;
inline constexpr SmiUINT32 SMI_SYNTAX_UINTEGER32 = 0x47;
inline constexpr SmiUINT32 SMI_SYNTAX_NO_SUCH_OBJECT = 0x80;
inline constexpr SmiUINT32 SMI_SYNTAX_NO_SUCH_INSTANCE = 0x81;
inline constexpr SmiUINT32 SMI_SYNTAX_END_OF_MIB_VIEW = 0x82;

}  // namespace vuredev
