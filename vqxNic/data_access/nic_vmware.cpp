// Loaders of the NIC module's tables: copy the NIC model into the rows,
// found by index and reused, under the mib-variable mutex.
#include "vqxNic_tables.h"

#include <cstring>

#include "mibtable.h"
#include "vqxnic.h"

namespace {

using kesta::set_octets;

// Locks the model for the life of the object and refreshes it when due.
class ModelLock {
public:
    // The mutex is taken before the model is asked for, because that call may free and replace the
    // model's address and route arrays. A loader must finish with each pointer and text view it
    // took from the model before this object goes out of scope.
    ModelLock()
    {
        lock_mibvar_mutex();
        model_ = pstrGetNicMibVariables();
    }
    // Releases the mutex on each way out of a loader. The mutex is not set up as recursive, so a
    // loader must not create a second ModelLock while the first one lives.
    ~ModelLock() { unlock_mibvar_mutex(); }
    ModelLock(const ModelLock &) = delete;
    ModelLock &operator=(const ModelLock &) = delete;
    vqxNic_t &model() { return *model_; }

private:
    // Not owned: it points at the one model object, which outlives each ModelLock.
    vqxNic_t *model_;
};

// Bounded view of a fixed-size text field: strnlen stops at n, so a field filled to its last byte
// without a terminator is not read past its end. The view refers to the model's own memory and
// must be copied, as set_octets does, while the lock is held.
std::string_view text(const char *p, std::size_t n)
{
    return std::string_view(p, strnlen(p, n));
}

// The row with this index, or a new one inserted into the container; null
// when memory is short.
template <class E>
E *row_for(netsnmp_container *c, oid index, E *(*create)(netsnmp_container *, oid), bool *created)
{
    *created = false;
    // A row from an earlier load is handed back as it is and *created stays false. The loader then
    // overwrites its columns in place, so the container keeps the same row object for the same
    // index.
    if (auto *e = static_cast<E *>(kesta::find_row(c, {index})))
        return e;
    E *e = create(c, index);
    if (e == nullptr)
        return nullptr;
    // A row that was not inserted has no owner in the container, so it is freed here and the
    // caller sees null, just as when the row could not be created. The loaders skip that one row
    // and go on.
    if (CONTAINER_INSERT(c, e) != 0) {
        std::free(e);
        return nullptr;
    }
    *created = true;
    return e;
}

// Turns megabits into bits per second for a 32-bit column, with the caller's substitute for rates
// that do not fit. 1000 gives 1000000000; 4294 is the last whole value that fits; 10000 would be
// 10000000000 and gives too_big.
uint32_t bit_rate(uint32_t mbps, uint32_t too_big)
{
    // The product is formed in 64 bits so that the range test sees the true value. In 32 bits
    // 10000 would wrap to 1410065408 and pass as a valid rate.
    uint64_t bps = static_cast<uint64_t>(mbps) * 1000000u;
    return bps > 0xFFFFFFFFu ? too_big : static_cast<uint32_t>(bps);
}

}  // namespace

// Fills one adapter row per physical NIC. Only a null container gives -1; a row that cannot be
// made is left out and the load still returns 0, so the other NICs stay visible.
int netsnmp_arch_ifphys_container_load(netsnmp_container *container)
{
    if (container == nullptr)
        return -1;
    // Taken after the null test, so a call without a container neither waits for the mutex nor
    // starts a refresh. It is held until return because P below refers straight into the model.
    ModelLock lock;
    vqxNic_t &m = lock.model();
    for (int i = 0; i < m.NumPhysNics && m.pIfPhys; ++i) {
        const vqxNicIfPhysical_t &P = m.pIfPhys[i];
        bool created = false;
        // The index was given by position when the NIC set was built, starting at 1. A NIC whose
        // driver has never answered therefore still has a row, showing the starting values.
        auto *e = row_for<vqxNicIfPhysAdapterTable_entry>(container, static_cast<oid>(P.AdapterIndex),
                                                          vqxNicIfPhysAdapterTable_createEntry, &created);
        if (e == nullptr)
            continue;
        // These three columns get a starting value only when the row is new. On later loads they
        // keep what they hold, unlike the columns below, which are rewritten on each pass.
        if (created) {
            e->AdapterAutoNegotiate = 0;
            e->vqxNicIfPhysAdapterAggregationGID = -1;
            e->vqxHoFwVerIndex = 0;
        }
        // The column carries the NIC number as four octets, lowest first, so NIC 1 is 01 00 00 00.
        // The rest of the buffer is cleared because the row may be a reused one.
        std::memset(e->vqxNicIfPhysAdapterIfNumber, 0, sizeof e->vqxNicIfPhysAdapterIfNumber);
        std::memcpy(e->vqxNicIfPhysAdapterIfNumber, P.AdapterIfNumber, 4);
        e->vqxNicIfPhysAdapterIfNumber_len = 4;
        e->vqxNicIfPhysAdapterRole = P.AdapterRole;
        std::memcpy(e->vqxNicIfPhysAdapterMACAddress, P.AdapterMACAddress, 6);
        e->vqxNicIfPhysAdapterMACAddress_len = 6;
        e->vqxNicIfPhysAdapterSlot = P.AdapterSlot;
        e->vqxNicIfPhysAdapterIoAddr = P.AdapterIoAddr;
        e->vqxNicIfPhysAdapterIrq = P.AdapterIrq;
        e->vqxNicIfPhysAdapterDma = P.AdapterDma;
        e->vqxNicIfPhysAdapterMemAddr = static_cast<int32_t>(P.AdapterMemAddr);
        e->vqxNicIfPhysAdapterPort = P.AdapterPort;
        e->vqxNicIfPhysAdapterCondition = P.AdapterCondition;
        e->vqxNicIfPhysAdapterState = P.AdapterState;
        e->vqxNicIfPhysAdapterStatus = P.AdapterStatus;
        e->vqxNicIfPhysAdapterStatsValid = P.AdapterStatsValid;
        e->vqxNicIfPhysAdapterGoodTransmits = P.AdapterGoodTransmits;
        e->vqxNicIfPhysAdapterGoodReceives = P.AdapterGoodReceives;
        e->vqxNicIfPhysAdapterBadTransmits = P.AdapterBadTransmits;
        e->vqxNicIfPhysAdapterBadReceives = P.AdapterBadReceives;
        e->vqxNicIfPhysAdapterAlignmentErrors = P.AdapterAlignmentErrors;
        e->vqxNicIfPhysAdapterFCSErrors = P.AdapterFCSErrors;
        e->vqxNicIfPhysAdapterSingleCollisionFrames = P.AdapterSingleCollisionFrames;
        e->vqxNicIfPhysAdapterMultipleCollisionFrames = P.AdapterMultipleCollisionFrames;
        e->vqxNicIfPhysAdapterDeferredTransmissions = P.AdapterDeferredTransmissions;
        e->vqxNicIfPhysAdapterLateCollisions = P.AdapterLateCollisions;
        e->vqxNicIfPhysAdapterExcessiveCollisions = P.AdapterExcessiveCollisions;
        e->vqxNicIfPhysAdapterInternalMacTransmitErrors = P.AdapterInternalMacTransmitErrors;
        e->vqxNicIfPhysAdapterCarrierSenseErrors = P.AdapterCarrierSenseErrors;
        e->vqxNicIfPhysAdapterFrameTooLongs = P.AdapterFrameTooLongs;
        e->vqxNicIfPhysAdapterInternalMacReceiveErrors = P.AdapterInternalMacReceiveErrors;
        set_octets(e->vqxNicIfPhysAdapterHwLocation, e->vqxNicIfPhysAdapterHwLocation_len,
                   text(P.AdapterHwLocation, sizeof P.AdapterHwLocation));
        set_octets(e->vqxNicIfPhysAdapterPartNumber, e->vqxNicIfPhysAdapterPartNumber_len,
                   text(P.AdapterPartNumber, sizeof P.AdapterPartNumber));
        e->vqxNicIfPhysAdapterConfSpeedDuplex = P.AdapterConfiguredSpeedDuplex;
        e->vqxNicIfPhysAdapterInOctets = P.AdapterInOctets;
        e->vqxNicIfPhysAdapterOutOctets = P.AdapterOutOctets;
        set_octets(e->vqxNicIfPhysAdapterName, e->vqxNicIfPhysAdapterName_len,
                   text(P.AdapterName, sizeof P.AdapterName));
        e->vqxNicIfPhysAdapterIoBayNo = P.AdapterIoBayNo;
        set_octets(e->vqxNicIfPhysAdapterFWVersion, e->vqxNicIfPhysAdapterFWVersion_len,
                   text(P.AdapterFWVersion, sizeof P.AdapterFWVersion));
        e->vqxNicIfPhysAdapterVirtualPortNumber = P.AdapterVirtualPort;
        set_octets(e->vqxNicIfPhysAdapterHwPciLocation, e->vqxNicIfPhysAdapterHwPciLocation_len,
                   text(P.AdapterHwPciLocation, sizeof P.AdapterHwPciLocation));
        // Speed and duplex are shown only while the NIC is in condition 2 and its link has been
        // seen up. With 10000 Mbps the Mbps column reads 10000 and the bit rate reads 0, as it
        // does not fit 32 bits. In the other case both speeds are 0 and the duplex state is 1, a
        // value refresh_nic does not produce itself.
        if (P.link_status_at_boot == 1 && P.AdapterStatus == 2) {
            e->vqxNicIfPhysAdapterSpeedMbps = P.AdapterMapSpeedMbps;
            e->vqxNicIfPhysAdapterSpeed = bit_rate(P.AdapterMapSpeedMbps, 0);
            e->vqxNicIfPhysAdapterDuplexState = P.AdapterDuplexState;
        } else {
            e->vqxNicIfPhysAdapterSpeedMbps = 0;
            e->vqxNicIfPhysAdapterSpeed = 0;
            e->vqxNicIfPhysAdapterDuplexState = 1;
        }
    }
    return 0;
}

// Fills one row per logical interface. Entry i of the logical array belongs to entry i of the
// physical array, and the MAC address and link state below are taken through that pairing, so the
// two arrays must keep the same order.
int netsnmp_arch_iflog_container_load(netsnmp_container *container)
{
    if (container == nullptr)
        return -1;
    ModelLock lock;
    vqxNic_t &m = lock.model();
    for (int i = 0; i < m.NumLogNics && m.pIfLog; ++i) {
        const vqxNicIfLogical_t &L = m.pIfLog[i];
        // A logical interface is filled once its NIC's driver has answered;
        // before that it has no index and no row (never a row 0 shared by
        // every such NIC).
        if (L.MapIndex <= 0)
            continue;
        bool created = false;
        auto *e = row_for<vqxNicIfLogMapTable_entry>(container, static_cast<oid>(L.MapIndex),
                                                     vqxNicIfLogMapTable_createEntry, &created);
        if (e == nullptr)
            continue;
        std::memset(e->vqxNicIfLogMapIfNumber, 0, sizeof e->vqxNicIfLogMapIfNumber);
        std::memcpy(e->vqxNicIfLogMapIfNumber, L.MapIfNumber, 4);
        e->vqxNicIfLogMapIfNumber_len = 4;
        set_octets(e->vqxNicIfLogMapDescription, e->vqxNicIfLogMapDescription_len,
                   text(L.MapDescription, sizeof L.MapDescription));
        e->vqxNicIfLogMapGroupType = L.MapGroupType;
        e->vqxNicIfLogMapAdapterCount = L.MapAdapterCount;
        e->vqxNicIfLogMapAdapterOKCount = L.MapAdapterOKCount;
        // The count doubles as a byte length, since the list holds one octet per adapter. A
        // negative count becomes 0 and a large one is cut to the size of the column. For NIC 3 the
        // count is 1 and the column is the single octet 03.
        std::size_t n = L.MapAdapterCount > 0 ? static_cast<std::size_t>(L.MapAdapterCount) : 0;
        n = std::min(n, sizeof e->vqxNicIfLogMapPhysicalAdapters);
        set_octets(e->vqxNicIfLogMapPhysicalAdapters, e->vqxNicIfLogMapPhysicalAdapters_len,
                   text(L.MapPhysicalAdapters, n));
        if (i < m.NumPhysNics && m.pIfPhys) {
            std::memcpy(e->vqxNicIfLogMapMACAddress, m.pIfPhys[i].AdapterMACAddress, 6);
            e->vqxNicIfLogMapMACAddress_len = 6;
        } else {
            // A length of 0 makes the address empty; without it a reused row would go on showing
            // the address from an earlier load.
            e->vqxNicIfLogMapMACAddress_len = 0;
        }
        e->vqxNicIfLogMapSwitchoverMode = L.MapSwitchoverMode;
        e->vqxNicIfLogMapCondition = L.MapCondition;
        e->vqxNicIfLogMapStatus = L.MapStatus;
        e->vqxNicIfLogMapNumSwitchovers = static_cast<uint32_t>(L.MapNumSwitchovers);
        set_octets(e->vqxNicIfLogMapHwLocation, e->vqxNicIfLogMapHwLocation_len,
                   text(L.MapHwLocation, sizeof L.MapHwLocation));
        e->vqxNicIfLogMapVlanCount = static_cast<int32_t>(L.VlanCount);
        // The VLAN count is also used as the length of the text, limited to the field's size.
        // refresh_nic sets the count to 0, and the column is then empty.
        set_octets(e->vqxNicIfLogMapVlans, e->vqxNicIfLogMapVlans_len,
                   text(L.MapVlans, std::min<std::size_t>(L.VlanCount, sizeof L.MapVlans)));
        // This lookup searches the model without taking the mutex itself, so it may be called
        // here, where the lock is already held.
        e->vqxNicIfLogMapLastChange = iGetIfLastChange(L.InterfaceName);
        e->vqxNicIfLogMapAdvancedTeaming = 0;
        set_octets(e->vqxNicIfLogMapIPV6Address, e->vqxNicIfLogMapIPV6Address_len,
                   text(L.MapIPV6Address, sizeof L.MapIPV6Address));
        set_octets(e->vqxNicIfLogMapLACNumber, e->vqxNicIfLogMapLACNumber_len,
                   text(L.InterfaceName, sizeof L.InterfaceName));
        e->vqxNicIfLogMapDHCP = static_cast<int32_t>(L.ipv6_dhcp);
        set_octets(e->vqxNicIfLogMapPciLocation, e->vqxNicIfLogMapPciLocation_len,
                   text(L.MapHwPciLocation, sizeof L.MapHwPciLocation));
        // Reads the status back from the row, so it must come after the status column has been set
        // above. Status 2 stands for a NIC in condition 2.
        const bool up = i < m.NumPhysNics && m.pIfPhys && m.pIfPhys[i].link_status_at_boot == 1 &&
                        e->vqxNicIfLogMapStatus == 2;
        // The loopback name is left out even when its status is good, so its speed stays 0. For
        // other interfaces the same rule holds as in the adapter table: a rate too big for 32 bits
        // reads 0 and the Mbps column carries the real speed.
        if (std::strcmp(L.InterfaceName, "lo") != 0 && up) {
            e->vqxNicIfLogMapSpeedMbps = L.MapSpeedMbps;
            e->vqxNicIfLogMapSpeed = bit_rate(L.MapSpeedMbps, 0);
        } else {
            e->vqxNicIfLogMapSpeedMbps = 0;
            e->vqxNicIfLogMapSpeed = 0;
        }
    }
    return 0;
}

// Fills the general interface rows from the physical NICs. They use the same index as the adapter
// rows, so row 2 here and row 2 there describe the same NIC.
int netsnmp_arch_interface_container_load(netsnmp_container *container)
{
    if (container == nullptr)
        return -1;
    ModelLock lock;
    vqxNic_t &m = lock.model();
    for (int i = 0; i < m.NumPhysNics && m.pIfPhys; ++i) {
        const vqxNicIfPhysical_t &P = m.pIfPhys[i];
        bool created = false;
        auto *e = row_for<interfaceTable_entry>(container, static_cast<oid>(P.AdapterIndex),
                                                interfaceTable_createEntry, &created);
        if (e == nullptr)
            continue;
        set_octets(e->interfaceDescription, e->interfaceDescription_len, text(P.AdapterName, sizeof P.AdapterName));
        e->interfaceType = 6;
        e->interfaceMTU = P.AdapterMTU;
        // Here a rate that does not fit is shown as the largest 32-bit value instead of 0: 10000
        // Mbps gives 4294967295. The link state is not consulted, so the speed is the one last
        // read from the driver.
        e->interfaceSpeed = bit_rate(P.AdapterMapSpeedMbps, 4294967295u);
        std::memcpy(e->interfacePhysicalAddress, P.AdapterMACAddress, 6);
        e->interfacePhysicalAddress_len = 6;
        // The administrative column tells whether the link has ever been seen up, the operating
        // column how it is now. A port that was up and lost its link shows 1 here and 2 below; a
        // NIC never read has -1 in the model and shows 2.
        e->interfaceAdminStatus = P.link_status_at_boot == 1 ? 1 : 2;
        e->interfaceOperatingStatus = P.AdapterIfStatus;
        e->interfaceLastChange = iGetIfLastChange(P.InterfaceName);
        e->interfaceInOctets = P.AdapterInOctets;
        e->interfaceInUcastPackets = P.AdapterInUCastPackets;
        e->interfaceInNUcastPackets = P.AdapterInNUCastPackets;
        e->interfaceInDiscards = P.AdapterInDiscards;
        // Both error columns are the sums that refresh_nic forms from the single error counters,
        // so they agree with the bad receive and transmit columns of the adapter table.
        e->interfaceInErrors = P.AdapterBadReceives;
        e->interfaceInUnknownProtos = 0;
        e->interfaceOutOctets = P.AdapterOutOctets;
        e->interfaceOutUcastPackets = P.AdapterOutUCastPackets;
        e->interfaceOutNUcastPackets = P.AdapterOutNUCastPackets;
        e->interfaceOutDiscards = P.AdapterOutDiscards;
        e->interfaceOutErrors = P.AdapterBadTransmits;
        e->interfaceOutQLength = 0;
    }
    return 0;
}

// Fills one row for each pair of address and uplink. An address whose vSwitch has no known uplink
// yields no row at all.
int netsnmp_arch_ipAddress_container_load(netsnmp_container *container)
{
    if (container == nullptr)
        return -1;
    ModelLock lock;
    vqxNic_t &m = lock.model();
    oid n = 0;
    for (int i = 0; i < m.NumIPs && m.pIpTable; ++i) {
        const ipTable_t &E = m.pIpTable[i];
        // The count is limited to the size of the ifIndex array before it is used as a loop bound.
        uint32_t count = std::min<uint32_t>(E.ifcount, VQXNIC_MAX_UPLINKS);
        for (uint32_t k = 0; k < count; ++k) {
            // Rows are numbered through all addresses from 1: two addresses with 2 and 1 uplinks
            // take rows 1, 2 and 3. The number advances before the row is made, so a row that
            // fails leaves a gap and does not shift the ones after it.
            ++n;
            bool created = false;
            auto *e = row_for<ipAddressTable_entry>(container, n, ipAddressTable_createEntry, &created);
            if (e == nullptr)
                continue;
            e->ipAddress = E.ipAddress;
            // The interface index was resolved from the uplink's name by updateIpAddrIfIndex; 0
            // means that no NIC of the model has that name.
            e->ipAddressIfIndex = static_cast<int32_t>(E.ifIndex[k]);
            e->ipAddressNetMask = E.netMask;
            e->ipAddressBcastAddr = static_cast<int32_t>(E.bcastAddr);
            e->ipAddressReasmMaxSize = static_cast<int32_t>(E.reasmMaxSz);
        }
    }
    return 0;
}

int netsnmp_arch_ipRoute_container_load(netsnmp_container *container)
{
    if (container == nullptr)
        return -1;
    ModelLock lock;
    vqxNic_t &m = lock.model();
    for (int p = 0; p < m.NumRoutes && m.pIpRouteTable; ++p) {
        const ipRouteTable_t &R = m.pIpRouteTable[p];
        bool created = false;
        // Routes have no number of their own, so the row index is the position plus 1. When the
        // route table changes, a row is reused for whichever route now has that position, and all
        // columns below are rewritten.
        auto *e = row_for<ipRouteTable_entry>(container, static_cast<oid>(p + 1), ipRouteTable_createEntry, &created);
        if (e == nullptr)
            continue;
        e->ipRouteDest = R.routeDest;
        e->ipRouteIfIndex = static_cast<int32_t>(R.routeIfIndex);
        // Unused metrics are stored in the model as an unsigned value with all bits set; the cast
        // turns 4294967295 into the -1 that the signed column shows.
        e->ipRouteMetric1 = static_cast<int32_t>(R.routeMetric1);
        e->ipRouteMetric2 = static_cast<int32_t>(R.routeMetric2);
        e->ipRouteMetric3 = static_cast<int32_t>(R.routeMetric3);
        e->ipRouteMetric4 = static_cast<int32_t>(R.routeMetric4);
        e->ipRouteNextHop = R.routeNextHop;
        e->ipRouteType = static_cast<int32_t>(R.routeType);
        e->ipRouteProto = static_cast<int32_t>(R.routeProto);
        e->ipRouteAge = static_cast<int32_t>(R.routeAge);
        e->ipRouteMask = R.routeMask;
        e->ipRouteMetric5 = static_cast<int32_t>(R.routeMetric5);
    }
    return 0;
}
