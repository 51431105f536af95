/*
 * Turns a status code into a fixed English text. Codes from 0 up index one table directly,
 * negative codes index a second one by their negated value, and codes beyond either table get a
 * general text. The limits come from the constants in the header, so a new code at either end
 * needs its table entry and its limit changed together. The texts are string literals: they last
 * as long as the program and must not be freed.
 */
#include "snmperrs.h"

namespace vuredev {

namespace {

// The position is the code, 0 to 18, so entry 8 is the wrong length text. Leaving out or inserting
// a line would shift the meaning of the ones after it.
const char* const kSnmpErrors[] = {
    "Success",
    "SNMP: Response PDU Too Big",
    "SNMP: Variable does not exist",
    "SNMP: Cannot modify variable: Bad Value",
    "SNMP: Cannot modify object, Read Only",
    "SNMP: Cannot perform operation, General Error",
    "SNMP: Cannot access variable, No Access",
    "SNMP: Cannot create/modify variable, Wrong Type",
    "SNMP: Cannot create/set variable, Wrong Length",
    "SNMP: Cannot create/set variable, Wrong Encoding",
    "SNMP: Cannot create/set variable, Wrong Value",
    "SNMP: Cannot create variable, Creation Not Allowed",
    "SNMP: Cannot create/set variable, Inconsistent Value",
    "SNMP: Cannot create/set variable, Resource Unavailable",
    "SNMP: Cannot create/set variable, Commit Failed",
    "SNMP: Cannot create/set variable, Undo Failed",
    "SNMP: Cannot perform operation, Authorization Error",
    "SNMP: Cannot create/set variable, Not Writable",
    "SNMP: Cannot create variable, Inconsistent Name",
};

// Indexed by -code, from -1 to -23; -9 has no meaning of its own.
const char* const kLibraryErrors[] = {
    nullptr,
    "VureDev: Operation failed",
    "VureDev: Resource unavailable",
    "VureDev: Internal error",
    "VureDev: Unsupported function",
    "VureDev: SNMP request timed out",
    "VureDev: Received SNMP Response",
    "VureDev: Received SNMP Notification (trap or inform)",
    "VureDev: Closing session with outstanding requests",
    "Unknown error code",
    "VureDev: Class not valid",
    "VureDev: Invalid Pdu",
    "VureDev: Invalid Target",
    "VureDev: Invalid (null) Callback Function",
    "VureDev: Invalid Request Id",
    "VureDev: Invalid Notification Id",
    "VureDev: SNMP Operation not supported on specified Target",
    "VureDev: Invalid Object Identifier",
    "VureDev: Invalid Address",
    "VureDev: Agent indicates error in SNMP request",
    "VureDev: Transport is not supported",
    "VureDev: Transport is in use",
    "VureDev: Transport operation failed",
    "VureDev: Blocked Mode Shutdown",
};

}  // namespace

// Both limits are checked before indexing, and the lower one also before negating, since the
// smallest int has no positive counterpart. For example, -5 reads entry 5, the timeout text, while
// 19 and -24 get the general texts. Zero goes to the first table, so the null at the start of the
// second is never returned.
const char* status_text(int code) {
  if (code >= 0) return code <= VD_ERR_STATUS_MAX ? kSnmpErrors[code] : "SNMP: Unknown Error Status";
  if (code < VD_SHUTDOWN) return "Unknown error code";
  return kLibraryErrors[-code];
}

}  // namespace vuredev
