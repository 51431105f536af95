// The NIC model and its refresh.
#include "vqxnic.h"

#include "kesta_snmp.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <linux/sockios.h>
#include <net/if.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "common_utilities.h"
#include "kesta_clock.h"
#include "kesta_dc.h"
#include "kesta_globals.h"
#include "kesta_paths.h"
#include "mibtable.h"
#include "mib_status.h"
#include "nic_devctl.h"
#include "pci.h"
#include "port_map_vmw.h"
#include "smbios_vmw.h"
#include "utils.h"

// Becomes 1 once build_nic_set has stored arrays for at least one NIC; start and stop of the
// library set it back to 0.
int nicMibVarsInitialized = 0;
// Guards the model and the refresh state below. The functions that read or refresh the model do
// not lock by themselves; their callers do, through lock_mibvar_mutex.
pthread_mutex_t strMibVarMutex = PTHREAD_MUTEX_INITIALIZER;

namespace {

// The module's places in the two host-wide status arrays; write_condition stores the same value in
// both.
constexpr int kNicMibNumber = 18;
constexpr int kNicHealthByte = 14;

// The only instance of the model. It owns its four arrays, which come from calloc and must be
// released with free, and its address stays valid for the life of the process.
vqxNic_t NicMibVars;
// Before this time the model is served without a refresh. The value 0 has a second meaning: the
// refresh was asked for, and the link states are then judged anew.
std::time_t iTimeToRecache = 0;
std::time_t iTimeToUpdateDriverDate = 0;
// 1 until the NIC set has been built. Later refreshes reuse the set, so row positions do not move
// between passes.
int kesta_nic_startup = 1;
// While 1, derive_status works out the condition from the link just read. A full refresh ends by
// setting it to 0, and a forced one sets it to 1 again.
int statusRemap = 1;
int iIpRemap = 1;
int iRouteRemap = 1;
int iNicProcFileCount = -1;
int iLibNotInitialized = 1;
// One latch per NIC of the set: its driver facts failed at the last refresh,
// so the failure is logged once and the recovery once.
std::vector<char> g_nic_failing;
// The same latch for the counters, kept apart because a NIC's facts can be readable while its
// statistics call fails.
std::vector<char> g_stats_failing;
bool g_ip_file_failing = false;


std::string_view view(const char *p, std::size_t n)
{
    return std::string_view(p, strnlen(p, n));
}

void write_condition(int cond)
{
    vqxHostMibHealthStatusArray[kNicHealthByte] = static_cast<uint8_t>(cond);
    vqxHostMibStatusArray[kNicMibNumber].cond = static_cast<uint8_t>(cond);
}

// Folds one NIC's condition into an overall condition, worst first.
void fold(int &overall, int cond, int link_status_at_boot)
{
    // Callers start the overall value at 2, so a NIC in condition 2 has nothing to add. Starting
    // from 2, NICs in conditions 3, 4 and 3 give 3, then 4, and then stay at 4.
    if (cond == 2)
        return;
    if (cond == 4)
        overall = 4;
    else if (cond == 3) {
        if (overall != 4)
            overall = 3;
    } else if (cond == 1) {
        // Condition 1 turns the overall value into 1 only for a NIC whose link has been up, so a
        // port that was never connected does not degrade the host.
        if (overall != 3 && overall != 4)
            overall = link_status_at_boot == 1 ? 1 : 2;
    }
}

// The pointers are cleared after the free, so a second call does no harm and loops that test the
// pointer stop at once. The counts are left alone; callers that need them at 0 reset them.
void free_model_arrays()
{
    std::free(NicMibVars.pIfPhys);
    std::free(NicMibVars.pIfLog);
    std::free(NicMibVars.pIpTable);
    std::free(NicMibVars.pIpRouteTable);
    NicMibVars.pIfPhys = nullptr;
    NicMibVars.pIfLog = nullptr;
    NicMibVars.pIpTable = nullptr;
    NicMibVars.pIpRouteTable = nullptr;
}

// Reads the NIC list and creates the paired physical and logical arrays. It returns false only
// when memory is short; a list without NICs is a valid result with count 0 and no arrays.
bool build_nic_set()
{
    kesta_nic_startup = 0;
    statusRemap = iIpRemap = iRouteRemap = 1;
    _nicDev *raw = nullptr;
    int count = getNicDevices(&raw);
    // Owns the array from getNicDevices, so it is freed on each way out, and free accepts the null
    // pointer of an empty list.
    std::unique_ptr<_nicDev, decltype(&std::free)> devs(raw, &std::free);
    iNicProcFileCount = count;
    NicMibVars.NumPhysNics = NicMibVars.NumLogNics = count;
    if (count <= 0)
        return true;
    // Zeroed memory matters here: AdapterStatsValid at 0 marks a NIC that has never answered, and
    // a MapIndex of 0 keeps the logical row hidden until refresh_nic fills it.
    auto *phys = static_cast<vqxNicIfPhysical_t *>(std::calloc(count, sizeof(vqxNicIfPhysical_t)));
    auto *logs = static_cast<vqxNicIfLogical_t *>(std::calloc(count, sizeof(vqxNicIfLogical_t)));
    if (phys == nullptr || logs == nullptr) {
        std::free(phys);
        std::free(logs);
        // Puts the startup flag back, so the next due refresh tries to build the set again, and
        // sets the counts to 0 because there are no arrays to go with them.
        iNicProcFileCount = -1;
        kesta_nic_startup = 1;
        NicMibVars.NumPhysNics = NicMibVars.NumLogNics = 0;
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const _nicDev &d = devs.get()[i];
        vqxNicIfPhysical_t &p = phys[i];
        kesta::set_text(p.InterfaceName, view(d.devName, sizeof d.devName));
        kesta::set_text(p.busdevfuncStr, view(d.busdevfuncStr, sizeof d.busdevfuncStr));
        std::memcpy(p.busdevfunc, d.busdevfunc, sizeof p.busdevfunc);
        p.iInterfaceNumber = d.devNum;
        p.native = d.native;
        kesta::set_text(p.pchDriverName, view(d.drivername, sizeof d.drivername));
        // -1 means that no link state has been seen yet; derive_status takes the first state it
        // gets as the baseline.
        p.link_status_at_boot = -1;
        // The row index is the position from the start, so a NIC whose
        // driver never answers still has a row of its own.
        p.AdapterIndex = i + 1;
        // Until its driver facts are read a NIC has no known PCI address.
        p.PCI_Bus = -1;
        p.PCI_Slot = -1;
    }
    NicMibVars.pIfPhys = phys;
    NicMibVars.pIfLog = logs;
    // The latches are indexed by NIC position in refresh_nic, so they must have as many entries as
    // the arrays.
    g_nic_failing.assign(static_cast<std::size_t>(count), 0);
    g_stats_failing.assign(static_cast<std::size_t>(count), 0);
    nicMibVarsInitialized = 1;
    return true;
}

// The counters a NIC record and a statistics record share by name.
template <class To, class From>
void copy_counters(To &to, const From &from)
{
    // Used in both directions: the record's counters are copied into the statistics before the
    // driver is asked, and the result is copied back afterwards. A counter added to only one of
    // the two structures does not belong here.
    to.AdapterInOctets = from.AdapterInOctets;
    to.AdapterOutOctets = from.AdapterOutOctets;
    to.AdapterGoodTransmits = from.AdapterGoodTransmits;
    to.AdapterGoodReceives = from.AdapterGoodReceives;
    to.AdapterDeferredTransmissions = from.AdapterDeferredTransmissions;
    to.AdapterLateCollisions = from.AdapterLateCollisions;
    to.AdapterCarrierSenseErrors = from.AdapterCarrierSenseErrors;
    to.AdapterInternalMacTransmitErrors = from.AdapterInternalMacTransmitErrors;
    to.AdapterAlignmentErrors = from.AdapterAlignmentErrors;
    to.AdapterFCSErrors = from.AdapterFCSErrors;
    to.AdapterFrameTooLongs = from.AdapterFrameTooLongs;
    to.AdapterInternalMacReceiveErrors = from.AdapterInternalMacReceiveErrors;
    to.AdapterSingleCollisionFrames = from.AdapterSingleCollisionFrames;
    to.AdapterMultipleCollisionFrames = from.AdapterMultipleCollisionFrames;
    to.AdapterExcessiveCollisions = from.AdapterExcessiveCollisions;
    to.AdapterInUCastPackets = from.AdapterInUCastPackets;
    to.AdapterInNUCastPackets = from.AdapterInNUCastPackets;
    to.AdapterOutUCastPackets = from.AdapterOutUCastPackets;
    to.AdapterOutNUCastPackets = from.AdapterOutNUCastPackets;
    to.AdapterInDiscards = from.AdapterInDiscards;
    to.AdapterOutDiscards = from.AdapterOutDiscards;
}

void derive_status(vqxNicIfPhysical_t &p, int link)
{
    // Without a remap the link passed in is not used: the state is derived from the status already
    // held, with 2 and 4 kept and other values shown as 1. The condition and the baseline stay as
    // they are.
    if (!statusRemap) {
        p.AdapterState = p.AdapterStatus == 2 ? 2 : p.AdapterStatus == 4 ? 4 : 1;
        return;
    }
    const int b = p.link_status_at_boot;
    // The three values are the new baseline, the interface status and the condition. If no case
    // below applies, the baseline is neither -1 nor 1 and the link is not up: the NIC stays as it
    // was, in condition 1.
    int after = b, ifs = b, cond = 1;
    if (link == 1) {
        after = 1, ifs = 1, cond = 2;
    } else if (b == -1) {
        // First reading without a link: a port found with link 2 gets baseline 2 and condition 1,
        // not 4, because no link was lost.
        after = link, ifs = link, cond = 1;
    } else if (b == 1 && link == 2) {
        // The link was up before and is down now, which is the failure case. The baseline stays 1,
        // so the NIC remains in condition 4 until the link returns, and then the first case sets
        // it to 2.
        after = 1, ifs = 2, cond = 4;
    } else if (b == 1) {
        after = 1, ifs = 4, cond = 1;
    }
    p.link_status_at_boot = after;
    p.AdapterIfStatus = ifs;
    p.AdapterCondition = p.AdapterStatus = p.AdapterState = cond;
}

// Autonegotiation wins over the speed. For fixed settings 1000 full gives 8 and 100 half gives 5;
// a speed without a code for its duplex mode, such as 1000 half or 25000 full, gives 1.
int speed_duplex_code(int autoneg, int speed, int duplex_full)
{
    if (autoneg)
        return 2;
    if (speed == 0)
        return 1;
    if (duplex_full) {
        switch (speed) {
        case 10: return 4;
        case 100: return 6;
        case 1000: return 8;
        case 10000: return 9;
        }
        return 1;
    }
    return speed == 10 ? 3 : speed == 100 ? 5 : 1;
}

// Reads one NIC again and fills its physical and logical entries. The IP table must already be
// loaded and the overall condition reset, since the function searches the one and folds into the
// other. If the driver facts cannot be read it returns before the logical entry is touched, which
// then keeps its earlier content.
void refresh_nic(int i)
{
    vqxNicIfPhysical_t &P = NicMibVars.pIfPhys[i];
    vqxNicIfLogical_t &L = NicMibVars.pIfLog[i];
    const int d = i + 1;

    int sock = -1;
    // The socket serves only the interface map request further down, which is not made on the
    // hypervisor; there sock stays -1.
    if (!isVMwareHypervisor) {
        sock = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, 255);
        if (sock < 0) {
            DEBUGMSGTL(("vqxNic", "socket() failed: %d(%s)\n", errno, std::strerror(errno)));
            return;
        }
    }
    // Closes the socket on each return below; the value -1 means there is none to close.
    struct Closer {
        int fd;
        ~Closer()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } closer{sock};

    // A NIC that answered before keeps what it last answered when a read
    // fails now; only a NIC never read shows the defaults below.
    const vqxNicIfPhysical_t last_good = P;
    // AdapterStatsValid is set only after the driver facts were read, so it tells whether the
    // saved copy is a real answer. If it is not, the defaults stay in place.
    auto keep_last_good = [&] {
        if (last_good.AdapterStatsValid)
            P = last_good;
    };

    // The defaults go in before any call that can fail, so a NIC that has never been read shows
    // "unknown" values rather than zeros that look like real ones.
    P.AdapterSlot = -1;
    kesta::set_text(P.AdapterPartNumber, "UNKNOWN");
    P.AdapterPort = -1;
    P.AdapterVirtualPort = -1;
    P.AdapterIoBayNo = -1;
    P.PCI_Slot = 0;
    P.AdapterMapSpeedMbps = 0;
    P.AdapterConfiguredSpeedDuplex = 1;
    P.AdapterAutoNegotiate = 0;
    P.AdapterMemAddr = 0;
    P.AdapterFWVersion[0] = '\0';
    kesta::set_text(P.AdapterName, "EMPTY");
    std::memset(P.AdapterIfNumber, 0, 8);
    // The NIC number is spread over four bytes, lowest first: 1 gives 01 00 00 00 and 258 gives 02
    // 01 00 00. The loaders copy these four bytes as the row's interface number.
    P.AdapterIfNumber[0] = static_cast<char>(d & 0xFF);
    P.AdapterIfNumber[1] = static_cast<char>((d >> 8) & 0xFF);
    P.AdapterIfNumber[2] = static_cast<char>((d >> 16) & 0xFF);
    P.AdapterIfNumber[3] = static_cast<char>((d >> 24) & 0xFF);
    P.AdapterRole = 255;

    if (isVMwareHypervisor) {
        P.AdapterDma = -1;
        P.AdapterIoAddr = 0;
    } else {
        ifreq ifr{};
        // At most one byte less than the field is copied; as the request was zeroed, the name is
        // then terminated whatever its length.
        std::memcpy(ifr.ifr_name, P.InterfaceName, std::min(sizeof ifr.ifr_name - 1, strnlen(P.InterfaceName, 16)));
        if (nic_devctl().control(sock, SIOCGIFMAP, &ifr) != 0) {
            DEBUGMSGTL(("vqxNic", "ioctl(SIOCGIFMAP): %s\n", std::strerror(errno)));
            keep_last_good();
            return;
        }
        P.AdapterIoAddr = static_cast<int>(ifr.ifr_map.base_addr);
        // A DMA channel of 0 means none was reported and is stored as -1, the value also used on
        // the hypervisor.
        P.AdapterDma = ifr.ifr_map.dma ? ifr.ifr_map.dma : -1;
        if (ifr.ifr_map.mem_start)
            P.AdapterMemAddr = static_cast<uint32_t>(ifr.ifr_map.mem_start);
    }
    P.AdapterHwLocation[0] = '\0';
    // An MTU the NIC list does not give (list missing or garbled) leaves
    // the last one known.
    if (int mtu = get_mtu(P.InterfaceName); mtu > 0 || !last_good.AdapterStatsValid)
        P.AdapterMTU = mtu;

    // Zeroed first, because an empty driver name is used below as the sign that the
    // driver-information part did not answer.
    ethtool_info info{};
    int rc = P.native ? get_ethtool_info_native_common(&P, &info) : get_ethtool_info(P.InterfaceName, &info);
    int32_t bus = -1, dev = -1, fn = -1;
    if (rc == 0) {
        P.nStats = static_cast<int>(info.n_stats);
        // A driver-information call that failed (the native path goes on
        // without it) leaves the driver texts known from before.
        if (info.pdriver_name[0] != '\0') {
            kesta::set_text(P.pchDriverName, view(info.pdriver_name, sizeof info.pdriver_name));
            kesta::set_text(P.pchDriverVersion, view(info.pdriver_version, sizeof info.pdriver_version));
        }
        kesta::set_text(P.AdapterHwPciLocation, view(info.pbus_info, sizeof info.pbus_info));
        getBusDevFunc(info.pbus_info, &bus, &dev, &fn);
        P.PCI_Bus = bus;
        // Packs device and function into one number, device in the upper bits: device 3, function
        // 1 gives 3 * 8 + 1 = 25. get_slot_number and get_Mellanox_port take it apart in the same
        // way.
        P.PCI_Slot = ((dev & 0xFF) << 3) | (fn & 0xFF);
        unsigned short v = 0, dd = 0, sv = 0, sd = 0;
        // The ids come from the port map. If the address is not in it, the ids known from an
        // earlier pass stay and still serve the hardware lookup below.
        if (get_pci_info(info.pbus_info, &v, &dd, &sv, &sd) == 0) {
            P.VendorID = v;
            P.DeviceID = dd;
            P.SubsysVendorID = sv;
            P.SubsysDeviceID = sd;
        }
        P.AdapterIrq = get_IRQ(static_cast<uint32_t>(bus), static_cast<uint32_t>(dev), static_cast<uint32_t>(fn));
    }
    // The hardware table comes first because it gives both name and part number. The board name
    // from the PCI list is only the second choice; it needs the address just read, and the part
    // number then stays "UNKNOWN".
    if (const nic_hw_db *row = get_nic_hw_info(P.VendorID, P.DeviceID, P.SubsysVendorID, P.SubsysDeviceID)) {
        kesta::set_text(P.AdapterName, row->pname ? row->pname : "");
        kesta::set_text(P.AdapterPartNumber, row->popt_sku_part_number ? row->popt_sku_part_number : "");
    } else if (rc == 0) {
        char board[128];
        if (get_pci_boardname(static_cast<uint32_t>(bus), static_cast<uint32_t>(dev), static_cast<uint32_t>(fn),
                              board) == 0)
            kesta::set_text(P.AdapterName, view(board, sizeof board));
    }
    // The latch lets the error be logged only when the state changes, not on each refresh. The
    // restore also undoes the defaults and the name set above.
    if (rc != 0) {
        if (!g_nic_failing[static_cast<std::size_t>(i)])
            snmp_log(LOG_ERR, "vqxNic: driver facts of %s cannot be read (0x%x); keeping its last values\n",
                     P.InterfaceName, static_cast<unsigned>(rc));
        g_nic_failing[static_cast<std::size_t>(i)] = 1;
        DEBUGMSGTL(("vqxNic", "iLoadPhysStruct Failed\n"));
        keep_last_good();
        return;
    }
    if (g_nic_failing[static_cast<std::size_t>(i)])
        snmp_log(LOG_INFO, "vqxNic: driver facts of %s readable again\n", P.InterfaceName);
    g_nic_failing[static_cast<std::size_t>(i)] = 0;

    P.AdapterAutoNegotiate = info.autoneg;
    // A driver duplex value of 1 is stored as 3 and other values as 2. The loader uses 1 for a NIC
    // whose link is not good.
    P.AdapterDuplexState = info.duplex == 1 ? 3 : 2;
    int32_t port = -1;
    if (get_slot_info(info.pbus_info, &port) == 0) {
        P.AdapterPort = port;
        // For these NICs the port is counted from the earlier NICs at the same PCI address. It
        // needs this NIC's vendor id and driver name, so both must have been set before this
        // point.
        if (P.VendorID == 0x15B3 && std::strstr(P.pchDriverName, "nmlx4") != nullptr)
            P.AdapterPort = get_Mellanox_port(i, bus, dev, fn);
    }
    // The firmware text was cleared with the defaults. If the driver information is missing on
    // this pass, the last known text is brought back from the saved copy.
    if (info.pdriver_name[0] == '\0' && last_good.AdapterStatsValid)
        kesta::set_text(P.AdapterFWVersion, view(last_good.AdapterFWVersion, sizeof last_good.AdapterFWVersion));
    else
        kesta::set_text(P.AdapterFWVersion, view(info.pfirmware_version, sizeof info.pfirmware_version));
    // Elements 1 and 2 are the bus and device that getNicDevices read from the NIC list; element 0
    // is the domain.
    getFwVersionfromBios(static_cast<uint8_t>(P.busdevfunc[1]), static_cast<uint8_t>(P.busdevfunc[2]),
                         P.AdapterFWVersion);
    // The call above was handed the buffer itself, so its last byte is set to zero before the
    // field is used as text.
    P.AdapterFWVersion[sizeof P.AdapterFWVersion - 1] = '\0';
    P.AdapterMapSpeedMbps = info.link_speed;
    std::memcpy(P.AdapterMACAddress, info.perm_addr, 6);
    P.AdapterConfiguredSpeedDuplex = speed_duplex_code(info.autoneg, info.link_speed, info.duplex == 1);

    // Must come before the condition is used: the logical entry and the overall condition below
    // are built from what this call stores.
    derive_status(P, info.link_status);
    // From here on the record counts as a good answer. Counters are read later on purpose: if they
    // fail, the facts read above are kept.
    P.AdapterStatsValid = 1;

    // The counters start from the last good ones, so a statistics call that
    // fails (or a driver that cannot list its string set) leaves them as
    // they were instead of dropping them to 0.
    nic_stats_t s{};
    copy_counters(s, P);
    kesta::set_text(s.ifname, view(P.InterfaceName, sizeof P.InterfaceName));
    s.n_stats = P.nStats;
    int src = P.native ? vmw_get_stat_values_native_common(&P, &s) : vmw_get_stat_values(&s);
    if (src != 0) {
        if (!g_stats_failing[static_cast<std::size_t>(i)])
            snmp_log(LOG_ERR, "vqxNic: counters of %s cannot be read; keeping their last values\n",
                     P.InterfaceName);
        g_stats_failing[static_cast<std::size_t>(i)] = 1;
    } else {
        if (g_stats_failing[static_cast<std::size_t>(i)])
            snmp_log(LOG_INFO, "vqxNic: counters of %s readable again\n", P.InterfaceName);
        g_stats_failing[static_cast<std::size_t>(i)] = 0;
    }
    // Copied back after a failure too. The structure was seeded from the record, so values that
    // were not replaced return unchanged.
    copy_counters(P, s);
    // The totals are formed again from the single counters after the copy, so kept counters give
    // the same totals as before. Single, multiple and excessive collisions are not part of the bad
    // transmits.
    P.AdapterBadTransmits = P.AdapterLateCollisions + P.AdapterDeferredTransmissions +
                            P.AdapterCarrierSenseErrors + P.AdapterInternalMacTransmitErrors;
    P.AdapterBadReceives = P.AdapterFCSErrors + P.AdapterAlignmentErrors + P.AdapterFrameTooLongs +
                           P.AdapterInternalMacReceiveErrors;
    P.AdapterIndex = d;
    if (P.PCI_Bus >= 0 && P.PCI_Slot >= 0) {
        // If the port map does not know the slot, the slot stays -1 and the location text stays
        // empty, as set with the defaults.
        int slot = get_slot_number(static_cast<uint32_t>(P.PCI_Bus), static_cast<uint32_t>(P.PCI_Slot));
        if (slot >= 0) {
            P.AdapterSlot = slot;
            std::snprintf(P.AdapterHwLocation, sizeof P.AdapterHwLocation, "Slot %d", slot);
        }
    }

    // A MapIndex above 0 is what makes the logical loader create a row, and it is set only here,
    // after the driver has answered.
    L.MapIndex = d;
    std::memset(L.MapIfNumber, 0, 8);
    std::memcpy(L.MapIfNumber, P.AdapterIfNumber, 4);
    kesta::set_text(L.InterfaceName, view(P.InterfaceName, sizeof P.InterfaceName));
    std::memset(L.MapPhysicalAdapters, 0, sizeof L.MapPhysicalAdapters);
    // One octet per adapter; each logical interface stands for exactly one NIC, so only the first
    // is used and the count is 1.
    L.MapPhysicalAdapters[0] = static_cast<char>(d & 0xFF);
    std::snprintf(L.MapDescription, sizeof L.MapDescription, "Logical Interface for %s", P.InterfaceName);
    L.MapGroupType = 2;
    L.MapAdapterCount = 1;
    L.MapAdapterOKCount = P.AdapterCondition == 2 ? 1 : 0;
    // The value 2 stands unless an address of that family is found below; only then is the DHCP
    // setting from the lookup taken over.
    L.ipv4_dhcp = L.ipv6_dhcp = 2;

    dynamic_interface_info_t dyn{};
    // Both lookups are handed the IP table to find the interface's addresses, which is why the
    // table must be loaded before the NICs are refreshed.
    int drc = P.native ? get_dynamic_interface_info_native_common(&P, &dyn, NicMibVars.NumIPs, NicMibVars.pIpTable)
                       : get_dynamic_interface_info(L.InterfaceName, &dyn, NicMibVars.NumIPs, NicMibVars.pIpTable);
    // If the lookup failed, the address texts from the last pass stay in the logical entry.
    if (drc != -1) {
        // No IPv6 address (no VMkernel interface at all, or one without an
        // IPv6 line) reads "N/A", not a bare prefix length such as "/0".
        if (dyn.pipv6_shorthand_addr[0] == '\0') {
            kesta::set_text(L.MapIPV6Address, "N/A");
        } else if (std::strncmp(dyn.pipv6_shorthand_addr, "N/A", 3) == 0) {
            kesta::set_text(L.MapIPV6Address, view(dyn.pipv6_shorthand_addr, sizeof dyn.pipv6_shorthand_addr));
        } else {
            // Joins address and prefix length, so "fe80::1" with 64 becomes "fe80::1/64". The
            // precision keeps the read inside the source field even if it has no terminator.
            std::snprintf(L.MapIPV6Address, sizeof L.MapIPV6Address, "%.*s/%u",
                          static_cast<int>(strnlen(dyn.pipv6_shorthand_addr, sizeof dyn.pipv6_shorthand_addr)),
                          dyn.pipv6_shorthand_addr, dyn.pipv6_refix_length);
            L.ipv6_dhcp = static_cast<uint32_t>(dyn.ipv6_dhcp);
        }
        kesta::set_text(L.MapIPV4Address, view(dyn.pip_addr, sizeof dyn.pip_addr));
        if (L.MapIPV4Address[0] != '\0')
            L.ipv4_dhcp = static_cast<uint32_t>(dyn.ipv4_dhcp);
        kesta::set_text(L.netMask, view(dyn.pnetmask, sizeof dyn.pnetmask));
        kesta::set_text(L.broadcast, view(dyn.pbroadcast, sizeof dyn.pbroadcast));
    }
    L.MapSwitchoverMode = 2;
    L.MapCondition = P.AdapterCondition;
    // Condition 2 maps to status 2, condition 4 to status 5 and the rest to 1. updateNIChealth
    // uses the same mapping, and the two must be changed together.
    L.MapStatus = P.AdapterCondition == 2 ? 2 : P.AdapterCondition == 4 ? 5 : 1;
    L.MapNumSwitchovers = 0;
    kesta::set_text(L.MapHwPciLocation, view(P.AdapterHwPciLocation, sizeof P.AdapterHwPciLocation));
    L.MapHwLocation[0] = '\0';
    L.VlanCount = 0;
    L.MapVlans[0] = '\0';
    L.MapSpeedMbps = P.AdapterMapSpeedMbps;
    fold(NicMibVars.MapOverallCondition, P.AdapterCondition, P.link_status_at_boot);
}

}  // namespace

// Brings model, timers and latches to their starting values; while the library is running a
// further call changes nothing. The result of port_map_init is not checked: without a port map the
// PCI lookups find nothing and the NICs keep their default values.
int InitLibVqxNic(void)
{
    if (!iLibNotInitialized)
        return 0;
    iLibNotInitialized = 0;
    pthread_mutex_init(&strMibVarMutex, nullptr);
    // The arrays must be freed before the model is overwritten, since the assignment would lose
    // the only pointers to them.
    free_model_arrays();
    NicMibVars = vqxNic_t{};
    NicMibVars.MibRevMajor = 1;
    NicMibVars.MibRevMinor = 13;
    NicMibVars.MibCondition = 2;
    NicMibVars.OsCommonPollFreq = 20;
    NicMibVars.MapOverallCondition = 2;
    write_condition(2);
    kesta_nic_startup = 1;
    nicMibVarsInitialized = 0;
    iTimeToRecache = 0;
    iTimeToUpdateDriverDate = 0;
    statusRemap = iIpRemap = iRouteRemap = 1;
    iNicProcFileCount = -1;
    g_nic_failing.clear();
    g_stats_failing.clear();
    g_ip_file_failing = false;
    port_map_init();
    return 0;
}

// The mutex is destroyed here, so no thread may hold it or wait for it, and pointers into the
// model's arrays are dead afterwards.
int deInitLibVqxNic(void)
{
    port_map_deinit();
    // With this flag set, the next lock_mibvar_mutex starts the library again.
    iLibNotInitialized = 1;
    nicMibVarsInitialized = 0;
    // The model's arrays go too, so a later start (tests, a restart of the
    // module) begins from an empty model instead of leaking the old one.
    free_model_arrays();
    NicMibVars = vqxNic_t{};
    pthread_mutex_destroy(&strMibVarMutex);
    return 0;
}

void lock_mibvar_mutex(void)
{
    // The first user starts the library, so callers need no separate call to InitLibVqxNic.
    if (iLibNotInitialized)
        InitLibVqxNic();
    pthread_mutex_lock(&strMibVarMutex);
}

int unlock_mibvar_mutex(void)
{
    return pthread_mutex_unlock(&strMibVarMutex);
}

// Returns 1 while neither the collector's done marker nor the NIC list exists, and 0 as soon as
// one of them is there.
int NICdone_wait(void)
{
    return (kesta::file_exists(NICdone) || kesta::file_exists(niclist)) ? 0 : 1;
}

// Gives the model as it stands, without a refresh and without a lock; a caller that reads through
// the pointer must hold the mutex itself.
vqxNic_t *pGetNICTable(void)
{
    return &NicMibVars;
}

// Besides making the next call refresh, the 0 also makes that call judge the link states anew.
void vForceVariableRecache(void)
{
    iTimeToRecache = 0;
}

// Returns the model, refreshed first when it is due. The caller must hold the mutex, because the
// refresh replaces arrays in place. The result is not null: if something cannot be read, the model
// is returned with what it has.
vqxNic_t *pstrGetNicMibVariables(void)
{
    std::time_t now = kesta::clock_now();
    if (now < iTimeToRecache) {
        kesta::remove_file(NICdone);
        return &NicMibVars;
    }
    // The collector has not delivered yet. On a forced call the health is worked out again from
    // the states already held, and the next try is 30 seconds away instead of 60.
    if (NICdone_wait() == 1) {
        if (iTimeToRecache == 0)
            updateNIChealth();
        iTimeToRecache = now + 30;
        return &NicMibVars;
    }
    // Must be tested before the time is set below, since the 0 that marks a forced refresh is lost
    // there.
    if (iTimeToRecache == 0)
        statusRemap = 1;
    iIpRemap = iRouteRemap = 1;
    // Set before the work starts, so a pass that fails halfway also waits 60 seconds and does not
    // repeat on each request.
    iTimeToRecache = now + 60;
    if (kesta_nic_startup && !build_nic_set()) {
        kesta::remove_file(NICdone);
        return &NicMibVars;
    }
    // The order from here on matters: addresses first because refresh_nic searches them, then the
    // NICs, then the interface indexes, and the routes last because they copy those indexes.
    iGetIpAddrInfo(iIpRemap);
    NicMibVars.MapOverallCondition = 2;
    for (int i = 0; i < iNicProcFileCount; ++i)
        refresh_nic(i);
    // Driver dates are looked up at most every 120 seconds, and after the NICs because the match
    // needs the driver name and version just read.
    if (now >= iTimeToUpdateDriverDate) {
        get_driver_date();
        iTimeToUpdateDriverDate = now + 120;
    }
    statusRemap = 0;
    int n = iNicProcFileCount < 1 ? 0 : iNicProcFileCount;
    NicMibVars.NumPhysNics = NicMibVars.NumLogNics = n;
    // Built from the stored conditions of all NICs, so one whose driver failed on this pass still
    // counts with its last known condition.
    NicMibVars.MibCondition = 2;
    for (int i = 0; i < n; ++i)
        fold(NicMibVars.MibCondition, NicMibVars.pIfPhys[i].AdapterCondition,
             NicMibVars.pIfPhys[i].link_status_at_boot);
    write_condition(NicMibVars.MibCondition);
    // The address table was read anew above and has no NIC indexes yet; they are resolved now that
    // each NIC has its entry.
    updateIpAddrIfIndex(iIpRemap);
    iIpRemap = 0;
    if (isVMwareClassic || isVMwareHypervisor) {
        iGetIpRouteInfo(iRouteRemap);
        iRouteRemap = 0;
    }
    // The marker is removed at the end, after the collector's files have been read.
    kesta::remove_file(NICdone);
    return &NicMibVars;
}

// Works out conditions and overall health from the link states already in the model, without
// asking a driver or reading a file.
void updateNIChealth(void)
{
    NicMibVars.MibCondition = 2;
    NicMibVars.MapOverallCondition = 2;
    for (int i = 0; i < NicMibVars.NumPhysNics && NicMibVars.pIfPhys && NicMibVars.pIfLog; ++i) {
        vqxNicIfPhysical_t &P = NicMibVars.pIfPhys[i];
        vqxNicIfLogical_t &L = NicMibVars.pIfLog[i];
        int cond = 1, status = 1;
        // With a link that has been up, status 1 gives condition 2 and status 2 gives condition 4;
        // another status is set to 4 and the condition stays 1. A NIC whose link was never up
        // stays at 1.
        if (P.link_status_at_boot == 1) {
            if (P.AdapterIfStatus == 1)
                cond = status = 2;
            else if (P.AdapterIfStatus == 2)
                cond = status = 4;
            else
                P.AdapterIfStatus = 4;
        }
        P.AdapterCondition = cond;
        P.AdapterStatus = status;
        L.MapCondition = cond;
        L.MapAdapterOKCount = cond == 2 ? 1 : 0;
        L.MapStatus = cond == 2 ? 2 : cond == 4 ? 5 : 1;
        P.AdapterState = status == 2 ? 2 : status == 4 ? 4 : 1;
        fold(NicMibVars.MibCondition, cond, P.link_status_at_boot);
        fold(NicMibVars.MapOverallCondition, cond, P.link_status_at_boot);
    }
    write_condition(NicMibVars.MibCondition);
}

// Looks the NIC up by name and gives 0 for a null or unknown name. It takes no lock, because the
// table loaders call it with the mutex held.
uint32_t iGetIfLastChange(const char *pchInterfaceName)
{
    if (pchInterfaceName == nullptr)
        return 0;
    for (int i = 0; i < NicMibVars.NumPhysNics && NicMibVars.pIfPhys; ++i)
        if (std::strncmp(NicMibVars.pIfPhys[i].InterfaceName, pchInterfaceName,
                         sizeof NicMibVars.pIfPhys[i].InterfaceName) == 0)
            return NicMibVars.pIfPhys[i].ulLastChanged;
    return 0;
}

int iUpdateIfLastChange(vqxNicIfPhysical_t *pIfPhys)
{
    // Stamps the NIC with the kernel's uptime times 100, cut to 32 bits; a null record is ignored
    // and the result is 0 either way.
    if (pIfPhys)
        pIfPhys->ulLastChanged = static_cast<uint32_t>(_get_kern_uptime() * 100);
    return 0;
}

// Parses the collector's NIC list into an array that the caller must release with free. A missing
// list, one without valid lines and a lack of memory all give 0 with *pNicDev null.
int getNicDevices(struct _nicDev **pNicDev)
{
    if (pNicDev == nullptr)
        return 0;
    *pNicDev = nullptr;
    std::string text;
    if (kesta::read_work_file(niclist, text, 4u << 20) != kesta::WorkFile::ok) {
        snmp_log(LOG_ERR, "getNicDevices(): Unable to open %s\n", niclist);
        return 0;
    }
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // Cuts the text into lines of at most 1023 characters; a last line without a newline is kept
    // too.
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::size_t end = nl == std::string::npos ? text.size() : nl;
        lines.push_back(text.substr(pos, std::min<std::size_t>(end - pos, 1023)));
        pos = end + 1;
    }
    std::vector<_nicDev> devs;
    // NIC entries start at the third line; the first two are not parsed.
    for (std::size_t k = 2; k < lines.size(); ++k) {
        // The widths in the format are one less than the buffers, leaving room for the terminator.
        // A line with fewer than three fields is skipped.
        char name[20] = "", pci[32] = "", drv[20] = "";
        if (std::sscanf(lines[k].c_str(), "%19s %31s %19s", name, pci, drv) != 3)
            continue;
        // Only names that fit an interface request and carry no path part
        // become NICs; anything else is a garbled line. A NIC need not be
        // called "vmnicN" (its number is then 0).
        if (std::strlen(name) > 15 || std::strchr(name, '/') != nullptr) {
            DEBUGMSGTL(("vqxNic", "getNicDevices(): line %zu ignored\n", k + 1));
            continue;
        }
        _nicDev d{};
        kesta::set_text(d.devName, name);
        std::sscanf(name, "vmnic%d", &d.devNum);
        kesta::set_text(d.busdevfuncStr, std::string_view(pci).substr(0, 15));
        // The parts are hexadecimal: "0000:1a:00.1" gives 0, 26, 0 and 1. Parts that cannot be
        // read stay 0.
        unsigned b[4] = {0, 0, 0, 0};
        std::sscanf(d.busdevfuncStr, "%x:%x:%x.%x", &b[0], &b[1], &b[2], &b[3]);
        std::memcpy(d.busdevfunc, b, sizeof d.busdevfunc);
        kesta::set_text(d.drivername, drv);
        std::string chardev = std::string(isVMwareHypervisor ? "/vmfs/devices/char/vmkdriver/" : "/sys/class/net/") + name;
        // If the path exists, the NIC is handled through the driver's device controls (native 0);
        // if not, through the management library (native 1).
        d.native = kesta::file_exists(chardev) ? 0 : 1;
        devs.push_back(d);
    }
    if (devs.empty())
        return 0;
    auto *arr = static_cast<_nicDev *>(std::calloc(devs.size(), sizeof(_nicDev)));
    if (arr == nullptr)
        return 0;
    std::memcpy(arr, devs.data(), devs.size() * sizeof(_nicDev));
    *pNicDev = arr;
    return static_cast<int>(devs.size());
}

// Numbers the ports of NICs that share one PCI address, using only NICs before this one. The first
// finds none and gets port 1, the second finds port 1 and gets 2. The NICs must therefore be
// refreshed in index order.
int get_Mellanox_port(int nicIndex, int bus, int dev, int func)
{
    const vqxNicIfPhysical_t *hit = nullptr;
    for (int k = 0; k < nicIndex && k < NicMibVars.NumPhysNics && NicMibVars.pIfPhys; ++k) {
        const vqxNicIfPhysical_t &p = NicMibVars.pIfPhys[k];
        if (p.VendorID == 0x15B3 && p.PCI_Bus == bus && ((p.PCI_Slot >> 3) & 0x1F) == dev &&
            (p.PCI_Slot & 7) == func)
            hit = &p;
    }
    if (hit == nullptr || hit->AdapterPort == -1)
        return 1;
    return hit->AdapterPort + 1;
}

// Takes each driver's install date from the installed-software table. The table's own mutex is
// held until the last entry has been read; if it cannot be taken, the dates stay as they are.
void get_driver_date(void)
{
    if (lock_swtbl_mutex() != 0) {
        DEBUGMSGTL(("swver:vqxNic", "lock_swtbl_mutex() returned ERROR.\n"));
        return;
    }
    int count = 0;
    sw_table *tbl = get_software_installed_table(&count);
    for (int i = 0; tbl && i < iNicProcFileCount && NicMibVars.pIfPhys; ++i) {
        vqxNicIfPhysical_t &p = NicMibVars.pIfPhys[i];
        std::string drv(view(p.pchDriverName, sizeof p.pchDriverName));
        if (drv.empty())
            continue;
        // The package may be named after the driver alone or with a prefix: for "ixgbe" both
        // "ixgbe" and "net-ixgbe" match.
        std::string net = "net-" + drv;
        for (int k = 0; k < count; ++k) {
            const sw_table &s = tbl[k];
            // The driver version need only occur within the package version. An empty version is
            // ruled out first, because strstr finds an empty text in any string. The first match
            // wins, and without one the old date stays.
            if ((drv != s.name && net != s.name) || p.pchDriverVersion[0] == '\0' ||
                std::strstr(s.version, p.pchDriverVersion) == nullptr)
                continue;
            kesta::set_text(p.pchDriverDate, view(s.installdate, sizeof s.installdate));
            break;
        }
    }
    unlock_swtbl_mutex();
}

// Loads the address table into new memory and replaces the old one only after the checks have
// passed, so a bad file does not cost the model its last good addresses.
void iGetIpAddrInfo(int ip_remap)
{
    if (!ip_remap)
        return;
    int n = get_numIPs();
    if (n < 0) {
        // A missing or unreadable IPv4 file keeps the last good table.
        if (!g_ip_file_failing)
            snmp_log(LOG_ERR, "vqxNic: %s cannot be read; keeping the last IP address table\n", ipv4File);
        g_ip_file_failing = true;
        return;
    }
    ipTable_t *t = nullptr;
    if (n > 0) {
        t = static_cast<ipTable_t *>(std::calloc(static_cast<std::size_t>(n), sizeof(ipTable_t)));
        if (t == nullptr)
            return;
        update_ipAddressTable(n, t);
        // A file whose lines carry no IPv4 address at all is garbled, not a
        // host without addresses: the last good table stays.
        int good = 0;
        // One line with both an interface name and a nonzero address is enough to accept the file.
        for (int i = 0; i < n; ++i)
            good += t[i].vmkName[0] != '\0' && t[i].ipAddress != 0;
        if (good == 0) {
            std::free(t);
            if (!g_ip_file_failing)
                snmp_log(LOG_ERR, "vqxNic: %s holds no IPv4 interface; keeping the last IP address table\n",
                         ipv4File);
            g_ip_file_failing = true;
            return;
        }
    }
    // Without the interface or vSwitch list this pass could not tell an
    // interface's vSwitch and uplinks: each interface keeps the ones it had.
    if (t != nullptr && (!kesta::work_file_trusted(ipFile) || !kesta::work_file_trusted(vswFile))) {
        // The old entry is found by interface name, not by position, as the order may have
        // changed. An interface that was not known before gets nothing copied.
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < NicMibVars.NumIPs && NicMibVars.pIpTable; ++k) {
                const ipTable_t &old = NicMibVars.pIpTable[k];
                if (std::strncmp(old.vmkName, t[i].vmkName, sizeof old.vmkName) != 0)
                    continue;
                std::memcpy(t[i].vswitch, old.vswitch, sizeof old.vswitch);
                t[i].ifcount = old.ifcount;
                std::memcpy(t[i].ifName, old.ifName, sizeof old.ifName);
                t[i].reasmMaxSz = old.reasmMaxSz;
                break;
            }
    }
    if (g_ip_file_failing)
        snmp_log(LOG_INFO, "vqxNic: %s readable again\n", ipv4File);
    g_ip_file_failing = false;
    // The swap: the old table is freed only now, when the new one is complete. A count of 0 from
    // the file is accepted and empties the table.
    std::free(NicMibVars.pIpTable);
    NicMibVars.pIpTable = t;
    NicMibVars.NumIPs = t ? n : 0;
}

void updateIpAddrIfIndex(int ip_remap)
{
    if (!ip_remap || NicMibVars.pIpTable == nullptr)
        return;
    for (int i = 0; i < NicMibVars.NumIPs; ++i) {
        ipTable_t &e = NicMibVars.pIpTable[i];
        uint32_t n = std::min<uint32_t>(e.ifcount, VQXNIC_MAX_UPLINKS);
        for (uint32_t k = 0; k < n; ++k) {
            // Cleared before the search, so an uplink whose name matches no NIC has index 0 and
            // not one from an earlier pass.
            e.ifIndex[k] = 0;
            for (int p = 0; p < NicMibVars.NumPhysNics && NicMibVars.pIfPhys; ++p)
                if (std::strncmp(NicMibVars.pIfPhys[p].InterfaceName, e.ifName[k],
                                 sizeof NicMibVars.pIfPhys[p].InterfaceName) == 0) {
                    e.ifIndex[k] = static_cast<uint32_t>(NicMibVars.pIfPhys[p].AdapterIndex);
                    break;
                }
        }
    }
}

// Gives a route the first uplink's index and the address of the interface it leaves through. If
// the name is unknown the route is left untouched, which means zeros in a freshly allocated table.
void get_vmk_ifindex(ipRouteTable_t *pRouteTable, const char *vmkname)
{
    if (pRouteTable == nullptr || vmkname == nullptr)
        return;
    for (int i = 0; i < NicMibVars.NumIPs && NicMibVars.pIpTable; ++i) {
        const ipTable_t &e = NicMibVars.pIpTable[i];
        if (std::strncmp(e.vmkName, vmkname, sizeof e.vmkName) != 0)
            continue;
        pRouteTable->routeIfIndex = e.ifIndex[0];
        pRouteTable->routeNextHop = e.ipAddress;
        return;
    }
}

// Replaces the route table from the collector's file. It must run after updateIpAddrIfIndex, since
// the interface indexes are copied from the address table.
void iGetIpRouteInfo(int route_remap)
{
    if (!route_remap)
        return;
    commonRouteTable_t *raw = nullptr;
    int n = 0;
    if (!kesta::file_exists(routeFile)) {
        vmw_get_route_info(&raw, &n);  // logs the missing file
        std::free(raw);
        return;  // the last good routes stay
    }
    vmw_get_route_info(&raw, &n);
    std::unique_ptr<commonRouteTable_t, decltype(&std::free)> routes(raw, &std::free);
    // Lines none of which names a destination and an interface are a
    // garbled file: the last good routes stay.
    int good = 0;
    for (int i = 0; i < n && raw; ++i) {
        uint32_t dest;
        // The parsed address is not used here; the call only tests whether the destination is a
        // dotted address.
        good += raw[i].vmkname[0] != '\0' && vqxnic::dotted_quad(raw[i].routeDest, &dest);
    }
    if (n > 0 && good == 0) {
        snmp_log(LOG_ERR, "vqxNic: %s holds no route; keeping the last route table\n", routeFile);
        return;
    }
    // From here the old routes are given up: a file that was read but lists no route leaves the
    // table empty with count 0.
    std::free(NicMibVars.pIpRouteTable);
    NicMibVars.pIpRouteTable = nullptr;
    NicMibVars.NumRoutes = 0;
    if (n < 1 || raw == nullptr)
        return;
    auto *t = static_cast<ipRouteTable_t *>(std::calloc(static_cast<std::size_t>(n), sizeof(ipRouteTable_t)));
    if (t == nullptr)
        return;
    for (int i = 0; i < n; ++i) {
        const commonRouteTable_t &r = raw[i];
        ipRouteTable_t &o = t[i];
        get_vmk_ifindex(&o, r.vmkname);
        // A routed entry's next hop is its gateway; a direct route (no
        // gateway, or 0.0.0.0) goes out through its own interface address.
        uint32_t gw = 0;
        if (vqxnic::dotted_quad(r.routeNextHop, &gw) && gw != 0)
            o.routeNextHop = gw;
        // For text that is not a dotted address the parser leaves the target alone, so the field
        // keeps the 0 from calloc.
        vqxnic::dotted_quad(r.routeDest, &o.routeDest);
        vqxnic::dotted_quad(r.routeMask, &o.routeMask);
        // A metric that is not used is stored as all bits set, which the route loader shows as -1.
        // Only the classic platform supplies a first metric.
        o.routeMetric1 = isVMwareClassic ? r.routeMetric1 : static_cast<uint32_t>(-1);
        o.routeMetric2 = o.routeMetric3 = o.routeMetric4 = o.routeMetric5 = static_cast<uint32_t>(-1);
        o.routeType = 1;
        o.routeProto = 1;
        o.routeAge = 0;
    }
    NicMibVars.pIpRouteTable = t;
    NicMibVars.NumRoutes = n;
}
