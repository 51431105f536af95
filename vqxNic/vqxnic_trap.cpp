// The NIC link check of the agent loop and the link traps 18011 (restored)
// and 18012 (lost).
#include "vqxNic_tables.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "common_utilities.h"
#include "kesta_clock.h"
#include "mibtable.h"
#include "smbios_vmw.h"
#include "vqxnic.h"

namespace {

constexpr int kTrapRestored = 18011;
constexpr int kTrapLost = 18012;

// Earliest time of the next link check; zero lets the first call go through at once.
std::time_t timeToScan = 0;
// Set by check_nic_link_status and read by send_vqxnic_trap, which returns 1 while it is still
// null.
vqxNic_t *pstrNicMibVars = nullptr;

// These arrays stop at the column or scalar; the trap.add calls supply the instance that follows,
// such as {n} or {0}.
const oid kSlotOid[] = {1, 3, 6, 1, 4, 1, 232, 18, 2, 3, 1, 1, 5};
const oid kPortOid[] = {1, 3, 6, 1, 4, 1, 232, 18, 2, 3, 1, 1, 10};
const oid kServerIdOid[] = {1, 3, 6, 1, 4, 1, 232, 2, 2, 4, 17};
const oid kStatusOid[] = {1, 3, 6, 1, 4, 1, 232, 18, 2, 3, 1, 1, 14};
const oid kBoardNameOid[] = {1, 3, 6, 1, 4, 1, 232, 1, 2, 13, 1, 1, 5};
const oid kPartNumberOid[] = {1, 3, 6, 1, 4, 1, 232, 18, 2, 3, 1, 1, 32};
const oid kIpAdEntAddrOid[] = {1, 3, 6, 1, 2, 1, 4, 20, 1, 1};
const oid kIpv6Oid[] = {1, 3, 6, 1, 4, 1, 232, 18, 2, 4, 1, 1, 6};

std::string bounded(const char *p, std::size_t buf, std::size_t max)
{
    // The scan stops at the smaller of the field size and the limit, so a full field without a
    // terminator is not read past its end.
    return std::string(p, strnlen(p, std::min(buf, max)));
}

// The server system id of the first OEM type-195 record, at most 22
// characters; "Not Available" without one.
std::string server_system_id()
{
    unsigned char *raw = nullptr;
    int count = 0;
    std::string id = "Not Available";
    if (getSmbiosRecordsByType(195, &raw, &count) == 0 && raw != nullptr && count > 0) {
        const auto *rec = reinterpret_cast<const RXSMBIOS_SERV_SYS_ID *>(raw);
        id = bounded(reinterpret_cast<const char *>(rec->serverSystemIdStr), sizeof rec->serverSystemIdStr, 22);
    }
    // The record buffer is the caller's to free. The id was copied out of it above, and freeing a
    // null pointer is harmless.
    std::free(raw);
    return id;
}

// Four octets of a dotted IPv4 text; anything that is not a dotted quad of
// numbers up to 255 is sent as 0.0.0.0.
uint32_t ipv4_value(const std::string &t, oid out[4])
{
    uint32_t v = 0;
    vqxnic::dotted_quad(t, &v);
    uint8_t bytes[4];
    // The octets are the bytes of the returned value in memory order, so the instance and the
    // value of the address varbind agree.
    std::memcpy(bytes, &v, 4);
    for (int i = 0; i < 4; ++i)
        out[i] = bytes[i];
    return v;
}

}  // namespace

// Reads the shared table without locking, so the caller must hold the mibvar mutex, as
// check_nic_link_status does. An unknown type sends nothing and returns 0; a bad index or an
// absent table returns 1.
int send_vqxnic_trap(int specific_type, int physNicIndex)
{
    int status, condition;
    if (specific_type == kTrapRestored)
        status = 2, condition = 2;
    else if (specific_type == kTrapLost)
        status = 4, condition = 4;
    else
        return 0;
    if (physNicIndex < 0) {
        snmp_log(LOG_ERR, "ERROR: send_vqxnic_trap(): physNicIndex is < 0!!!\n");
        return 1;
    }
    if (pstrNicMibVars == nullptr || physNicIndex >= pstrNicMibVars->NumPhysNics || !pstrNicMibVars->pIfPhys)
        return 1;
    const vqxNicIfPhysical_t &P = pstrNicMibVars->pIfPhys[physNicIndex];
    // Rows are numbered from 1 and the array from 0: physNicIndex 0 gives n = 1.
    const oid n = static_cast<oid>(physNicIndex + 1);
    std::string ipv4 = "0.0.0.0", ipv6 = "0.0.0.0";
    for (int i = 0; i < pstrNicMibVars->NumLogNics && pstrNicMibVars->pIfLog; ++i) {
        const vqxNicIfLogical_t &L = pstrNicMibVars->pIfLog[i];
        // The map holds adapter numbers as raw octets. Without the cast, an octet above 127 would
        // turn negative where char is signed and could not equal n.
        if (static_cast<unsigned char>(L.MapPhysicalAdapters[0]) != n)
            continue;
        if (L.MapIPV4Address[0])
            ipv4 = bounded(L.MapIPV4Address, sizeof L.MapIPV4Address, 40);
        if (L.MapIPV6Address[0])
            ipv6 = bounded(L.MapIPV6Address, sizeof L.MapIPV6Address, 40);
        break;
    }
    const std::string server_id = server_system_id();
    const std::string board = bounded(P.AdapterName, sizeof P.AdapterName, 255);
    const std::string part = bounded(P.AdapterPartNumber, sizeof P.AdapterPartNumber, 255);
    oid a[4];
    const uint32_t ip_value = ipv4_value(ipv4, a);

    using kesta::ColumnValue;
    kesta::EnterpriseTrap trap(condition);
    trap.add(kSlotOid, OID_LENGTH(kSlotOid), {n}, ColumnValue::Integer(P.AdapterSlot));
    trap.add(kPortOid, OID_LENGTH(kPortOid), {n}, ColumnValue::Integer(P.AdapterPort));
    trap.add(kServerIdOid, OID_LENGTH(kServerIdOid), {0}, ColumnValue::Octets(server_id.data(), server_id.size()));
    trap.add(kStatusOid, OID_LENGTH(kStatusOid), {n}, ColumnValue::Integer(status));
    // This column is indexed by PCI bus and slot instead of by n, and a negative number is sent as
    // 0.
    trap.add(kBoardNameOid, OID_LENGTH(kBoardNameOid),
             {static_cast<oid>(P.PCI_Bus < 0 ? 0 : P.PCI_Bus), static_cast<oid>(P.PCI_Slot < 0 ? 0 : P.PCI_Slot)},
             ColumnValue::Octets(board.data(), board.size()));
    trap.add(kPartNumberOid, OID_LENGTH(kPartNumberOid), {n}, ColumnValue::Octets(part.data(), part.size()));
    trap.add(kIpAdEntAddrOid, OID_LENGTH(kIpAdEntAddrOid), {a[0], a[1], a[2], a[3]}, ColumnValue::IpAddress(ip_value));
    trap.add(kIpv6Oid, OID_LENGTH(kIpv6Oid), {n}, ColumnValue::Octets(ipv6.data(), ipv6.size()));
    trap.send(specific_type);
    return 0;
}

// Works in two passes under the mutex: the first compares each port's link with its recorded state
// and raises flags, the second sends a trap for each flag and clears it.
int check_nic_link_status(void)
{
    std::time_t now = kesta::clock_now();
    if (now < timeToScan)
        return 0;
    // Set before the initialization test, so a failed attempt also waits 30 seconds. After a check
    // at 1000, calls up to 1029 return at once.
    timeToScan = now + 30;
    if (!nicMibVarsInitialized) {
        lock_mibvar_mutex();
        pstrGetNicMibVariables();
        unlock_mibvar_mutex();
        if (!nicMibVarsInitialized) {
            DEBUGMSGTL(("vqxNic2", "check_nic_link_status().  NicMibVars STILL NOT initialized after call to "
                                   "pstrGetNicMibVariables(). Try again later...\n"));
            return 0;
        }
    }
    lock_mibvar_mutex();
    pstrNicMibVars = pGetNICTable();
    bool changed = false;
    for (int i = 0; i < pstrNicMibVars->NumPhysNics && pstrNicMibVars->pIfPhys; ++i) {
        vqxNicIfPhysical_t &P = pstrNicMibVars->pIfPhys[i];
        link_status_t L = P.native ? get_phys_link_status_native_common(&P) : get_phys_link_status(-1, P.InterfaceName);
        // A port marked 2 at boot counts as restored when first seen up, even if its recorded
        // status is already 1. The mark then becomes 1, so this happens once.
        if (L == link_up && (P.AdapterIfStatus != 1 || P.link_status_at_boot == 2)) {
            iUpdateIfLastChange(&P);
            P.connectivityRestoredDetected = 1;
            P.connectivityLostDetected = 0;
            P.AdapterIfStatus = 1;
            if (P.link_status_at_boot == 2)
                P.link_status_at_boot = 1;
            changed = true;
            DEBUGMSGTL(("vqxNic2", "Connectivity Restored Detected on %s\n", P.InterfaceName));
        } else if (L != link_up && P.AdapterIfStatus == 1 && P.link_status_at_boot == 1) {
            // Reached only by a port recorded as up whose boot mark is 1, so a port still marked 2
            // raises no lost trap.
            iUpdateIfLastChange(&P);
            P.connectivityRestoredDetected = 0;
            P.connectivityLostDetected = 1;
            P.AdapterIfStatus = L;
            changed = true;
            DEBUGMSGTL(("vqxNic2", "Connectivity Lost Detected on %s\n", P.InterfaceName));
        }
    }
    if (changed) {
        // The recache may replace the table, so pointer and count are taken again. The second pass
        // depends on finding the flags raised above in the table it gets here.
        vForceVariableRecache();
        pstrNicMibVars = pstrGetNicMibVariables();
        for (int i = 0; i < pstrNicMibVars->NumPhysNics && pstrNicMibVars->pIfPhys; ++i) {
            vqxNicIfPhysical_t &P = pstrNicMibVars->pIfPhys[i];
            if (P.connectivityRestoredDetected) {
                DEBUGMSGTL(("vqxNic2", "Send Connectivity Restored Trap for %s\n", P.InterfaceName));
                send_vqxnic_trap(kTrapRestored, i);
                P.connectivityRestoredDetected = 0;
            } else if (P.connectivityLostDetected) {
                DEBUGMSGTL(("vqxNic2", "Send Connectivity Lost for %s\n", P.InterfaceName));
                send_vqxnic_trap(kTrapLost, i);
                P.connectivityLostDetected = 0;
            }
        }
    }
    unlock_mibvar_mutex();
    return 0;
}
