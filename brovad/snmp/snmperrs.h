// The status codes every VureDev operation returns. 1 to 18 are the SNMP
// error-status values a response carries; the negative codes are the
// library's own.
#pragma once

namespace vuredev {

inline constexpr int VD_SUCCESS = 0;
inline constexpr int VD_ERR_TOO_BIG = 1;
inline constexpr int VD_ERR_WRONG_LENGTH = 8;    // also: a message too long to take
inline constexpr int VD_ERR_WRONG_ENCODING = 9;  // also: a message that does not encode
inline constexpr int VD_ERR_STATUS_MAX = 18;

inline constexpr int VD_FAILED = -1;
inline constexpr int VD_RESOURCE_UNAVAIL = -2;
inline constexpr int VD_INTERNAL_ERROR = -3;
inline constexpr int VD_UNSUPPORTED = -4;
inline constexpr int VD_TIMEOUT = -5;
inline constexpr int VD_ASYNC_RESPONSE = -6;
inline constexpr int VD_NOTIFICATION = -7;
inline constexpr int VD_SESSION_DESTROYED = -8;
inline constexpr int VD_INVALID = -10;
inline constexpr int VD_INVALID_PDU = -11;
inline constexpr int VD_INVALID_TARGET = -12;
inline constexpr int VD_INVALID_CALLBACK = -13;
inline constexpr int VD_INVALID_REQID = -14;
inline constexpr int VD_INVALID_NOTIFYID = -15;
inline constexpr int VD_INVALID_OPERATION = -16;
inline constexpr int VD_INVALID_OID = -17;
inline constexpr int VD_INVALID_ADDRESS = -18;
inline constexpr int VD_ERR_STATUS_SET = -19;
inline constexpr int VD_TL_UNSUPPORTED = -20;
inline constexpr int VD_TL_IN_USE = -21;
inline constexpr int VD_TL_FAILED = -22;
inline constexpr int VD_SHUTDOWN = -23;

// The text of a status code.
const char* status_text(int code);

}  // namespace vuredev
