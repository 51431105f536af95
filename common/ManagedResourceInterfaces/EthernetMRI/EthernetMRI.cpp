/*
 * Builds one record per network interface by asking the NIC management library for the names, then
 * querying PCI identity, properties, driver, coalescing and statistics for each. The records live
 * in netIfList with netIfCount beside it, and a rebuild empties both before it fills them. Lookups
 * by name hand out pointers into that list after refreshing the record in place. Every library
 * call reports failure as a nonzero result, which the helpers turn into a return of 1 or false.
 * Physical locations are worked out separately, from the PCI data alone.
 */
#include "EthernetMRI.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>
#include <unistd.h>

#include "PCIMRI.h"
#include "ethmri_text.h"

namespace {

using ethmri::field_text;

// A count beyond any NIC's is not believed: it is handled as an allocation
// that failed rather than asked of the allocator.
constexpr uint32_t kMaxEntries = 4096;

// Memory from calloc has to go back through free; the default deleter of unique_ptr would use
// delete[] on it.
struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
using Elems = std::unique_ptr<char[][NICMGMT_ELEM_LEN], FreeDeleter>;

// A zeroed array of `count` 64-byte entries; null when it cannot be had.
Elems allocate_elems(uint32_t count)
{
    // Zero is refused too, because calloc may return a non-null pointer for it that has no usable
    // entry. At the limit of 4096 the array takes 262144 bytes.
    if (count == 0 || count > kMaxEntries)
        return Elems();
    return Elems(static_cast<char(*)[NICMGMT_ELEM_LEN]>(std::calloc(count, NICMGMT_ELEM_LEN)));
}

// Reads pinfo without a check, so callers test it for null first.
bool name_argument(NicMgmtNicName &arg, net_if const *pinfo, Logger const &logger)
{
    return ethmri::copy_name(arg.name, pinfo->if_name, logger, "the 16-byte name argument");
}

// One per-NIC call with the record's name into `result`; false, logged,
// when the name does not fit or the call fails.
template <typename Result>
bool per_nic_call(NicMgmtCommandCode op, net_if const *pinfo, Result &result, char const *failure,
                  Logger const &logger)
{
    NicMgmtNicName arg;
    // The null test has to come first, since name_argument reads the record.
    if (pinfo == nullptr || !name_argument(arg, pinfo, logger))
        return false;
    // Callers copy from `result` only after a true return, so a failed call leaves the record's
    // earlier values standing.
    if (NicMgmtCall(op, &arg, &result) != 0) {
        logger.info("%s", failure);
        return false;
    }
    return true;
}

// Matches case and finds the word anywhere in the text, so "Link Up" contains "Up" but "UP" does
// not.
bool contains(std::string_view text, char const *word)
{
    return text.find(word) != std::string_view::npos;
}

}  // namespace

EthernetMRI::EthernetMRI(Logger &l) : netIfCount(0), NicListread(false)
{
    logger = l;
    logger.appendLogSource(":");
    logger.appendLogSource("EthernetMRI");
    logger.info("cxtor()");
    // Created before the NIC list is read, because the PCI lookup goes through pciMRI and fails
    // while it is null.
    pciMRI = std::make_unique<PCIMRI>(l);
    NicListread = getNetworkNicList();
    logger.info("NicListread is %d\n", NicListread ? 1 : 0);
}

EthernetMRI::~EthernetMRI()
{
    logger.info("dxtor()");
    // Takes the smaller of the count and the list size, with a negative count taken as 0, so the
    // loop can't index past the records even if the two disagree.
    const std::size_t n = std::min(netIfList.size(), static_cast<std::size_t>(std::max(netIfCount, 0)));
    for (std::size_t i = 0; i < n; ++i) {
        if (netIfList[i].sock_desc != -1) {
            ::close(netIfList[i].sock_desc);
            netIfList[i].sock_desc = -1;
        }
    }
    pciMRI.reset();
}

// Pointers handed out by _find_interface and the getters built on it dangle after this, since the
// records they point to are destroyed.
void EthernetMRI::_init_network_data()
{
    logger.info("_init_network_data");
    // The records go; the device nodes the older path opened for them go
    // with them rather than staying open for the life of the process.
    for (net_if &rec : netIfList) {
        if (rec.sock_desc >= 0)
            ::close(rec.sock_desc);
        rec.sock_desc = -1;
    }
    netIfList.clear();
    netIfCount = 0;
}

// Returns 0 once every listed NIC has a record, even if some of its queries failed, and 1 when the
// list can't be read or an exception ends the build.
int EthernetMRI::get_network_data()
{
    try {
        _init_network_data();
        std::vector<std::string> names;
        if (_get_interface_list_650(names) != 0)
            return 1;
        netIfList.reserve(names.size());
        // Set ahead of the records, so until the loop ends it can exceed the list size; the
        // handler below corrects it if the loop is cut short.
        netIfCount = static_cast<int32_t>(names.size());
        for (std::string const &name : names) {
            net_if rec(logger);
            rec.if_name = name;
            // The results of these five queries are ignored on purpose of keeping the NIC listed:
            // a failed one leaves its own fields as they were and the next still runs.
            _get_eth_pci_info_650(&rec);
            _get_eth_properties_650(&rec);
            _get_driver_info_650(&rec);
            _get_normal_coalesce_params_info_650(&rec);
            _get_eth_stats_650(&rec);
            netIfList.push_back(rec);
        }
        return 0;
    } catch (std::exception const &e) {
        logger.info("ERROR building the NIC records: %s", e.what());
        // Brings the count back to what was really stored: with 4 names and an exception on the
        // third, it drops from 4 to 2.
        netIfCount = static_cast<int32_t>(netIfList.size());
        return 1;
    }
}

// Asks twice, first for the count and then for the names into a buffer of that size. Having no
// NICs is a success that leaves `names` empty.
int EthernetMRI::_get_interface_list_650(std::vector<std::string> &names)
{
    logger.info("making Initial call to NicMgmtCall\n");
    int32_t count = 0;
    void *none = nullptr;
    NicMgmtCall(NICMGMT_GET_NIC_LIST, &count, &none);  // only the count matters here
    logger.info("Number of NICS present: %i\n", count);
    if (count <= 0)
        return 0;

    const uint32_t allocated = static_cast<uint32_t>(count);
    std::unique_ptr<NicMgmtNicName[], FreeDeleter> list;
    if (allocated <= kMaxEntries)
        list.reset(static_cast<NicMgmtNicName *>(std::calloc(allocated, sizeof(NicMgmtNicName))));
    if (!list) {
        logger.info("Memory not allocated for %i NIC list entries\n", count);
        return 1;
    }
    // A separate copy, because the call overwrites it while `count` must keep the buffer's
    // capacity. With room for 4, a reported 6 reads 4 names, 2 reads 2, and a negative number
    // reads none.
    int32_t reported = count;
    if (NicMgmtCall(NICMGMT_GET_NIC_LIST, &reported, list.get()) != 0) {
        logger.info("NICMGMT_GET_NIC_LIST failed ");
        return 1;
    }
    // NICs that came up between the two calls are not in the buffer.
    const uint32_t n = reported <= 0 ? 0 : std::min(static_cast<uint32_t>(reported), allocated);
    if (reported > count)
        logger.info("NIC list grew from %i to %i entries; the first %i are read\n", count, reported, count);
    for (uint32_t i = 0; i < n; ++i)
        names.push_back(field_text(list[i].name));
    return 0;
}

// Fails only on a null record or an empty device list. A NIC that no device names still returns 0,
// with its PCI fields untouched.
int EthernetMRI::_get_eth_pci_info_650(net_if *pinfo)
{
    if (pinfo == nullptr)
        return 1;
    const std::size_t total = pciMRI ? pciMRI->pciDevices.size() : 0;
    logger.info("Total pci Device Count %d", static_cast<int>(total));
    if (total == 0) {
        logger.info("ERROR finding any PCI Devices from PCIMRI!!!");
        return 1;
    }
    // Every entry is looked at, so the last one naming the NIC wins.
    for (PCIMRIDevice const &dev : pciMRI->pciDevices) {
        if (dev.nicName != pinfo->if_name)
            continue;
        pinfo->pci_name = dev.name;
        pinfo->domain = 0;
        pinfo->bus = dev.bus;
        pinfo->slot = dev.device;
        pinfo->func = dev.function;
        pinfo->pci_vendor_id = dev.vendorId;
        pinfo->pci_device_id = dev.deviceId;
    }
    return 0;
}

// Tries with room for one entry per array and, if that fails, once more with arrays sized from the
// counts the first call returned. A second failure is final, and the record is then left
// unchanged.
int EthernetMRI::_get_eth_properties_650(net_if *pinfo)
{
    if (pinfo == nullptr)
        return 1;
    NicMgmtNicName arg;
    if (!name_argument(arg, pinfo, logger))
        return 1;
    Elems ports = allocate_elems(1), modes = allocate_elems(1), options = allocate_elems(1);
    // The library is not asked with missing arrays: it would report the
    // counts it needs and fill nothing.
    bool allocated = true;
    // Clears the shared flag instead of returning, so every missing array is logged before the
    // function gives up. The growing step below uses it as well.
    auto check = [&](Elems const &a, char const *message) {
        if (!a) {
            logger.info("%s", message);
            allocated = false;
        }
    };
    check(ports, "Memory not allocated for ports\n");
    check(modes, "Memory not allocated for advModes\n");
    check(options, "Memory not allocated for options\n");
    if (!allocated)
        return 1;

    NicMgmtProperties props{};
    props.supportedPortsInfo = {1, ports.get()};
    props.advLinkModesInfo = {1, modes.get()};
    props.wakeOnOptionsInfo = {1, options.get()};
    if (NicMgmtCall(NICMGMT_GET_PROPERTIES, &arg, &props) == 0) {
        _fill_eth_properties_650(pinfo, &props);
        return 0;
    }

    logger.info("NICMGMT_GET_PROPERTIES post struct init rc nonZero ");
    logger.info("Ports: %d\n", static_cast<int>(props.supportedPortsInfo.numFilled));
    logger.info("Links: %d\n", static_cast<int>(props.advLinkModesInfo.numFilled));
    logger.info("Options: %d\n", static_cast<int>(props.wakeOnOptionsInfo.numFilled));
    // Arrays the NIC needs larger are replaced; the counts stay as returned,
    // so no count passed exceeds its array.
    auto grow = [&](uint32_t count, Elems &elems, char const *message) {
        // An array that needs no more than one entry is kept. For counts of 3, 1 and 0, only the
        // first array is replaced.
        if (count <= 1)
            return;
        // The assignment frees the old array while `props` still points at it. A count above 4096
        // yields null here and ends the attempt.
        elems = allocate_elems(count);
        check(elems, message);
    };
    grow(props.supportedPortsInfo.numFilled, ports, "Memory not allocated for ports\n");
    grow(props.advLinkModesInfo.numFilled, modes, "Memory not allocated for advModes\n");
    grow(props.wakeOnOptionsInfo.numFilled, options, "Memory not allocated for options\n");
    if (!allocated)
        return 1;
    // Needed before the second call, as the pointers stored earlier may refer to arrays that were
    // just freed.
    props.supportedPortsInfo.ports = ports.get();
    props.advLinkModesInfo.advModes = modes.get();
    props.wakeOnOptionsInfo.option = options.get();

    if (NicMgmtCall(NICMGMT_GET_PROPERTIES, &arg, &props) == 0) {
        logger.info("Success getting Props\n");
        _fill_eth_properties_650(pinfo, &props);
        return 0;
    }
    logger.info("NICMGMT_GET_PROPERTIES rc nonZero: ");
    return 1;
}

void EthernetMRI::_fill_eth_properties_650(net_if *pinfo, NicMgmtProperties *props)
{
    if (pinfo == nullptr || props == nullptr)
        return;
    // Speeds up to 65535 pass unchanged; of a larger value only the low 16 bits are kept.
    pinfo->link_speed = static_cast<uint16_t>(props->linkSpeed & 0xFFFF);
    pinfo->auto_neg = props->autoNegotiation != 0 ? 1 : 0;
    pinfo->wakeOnLanSupported = props->wakeOnLan != 0 ? 1 : 0;

    // Text with neither word leaves link_status as it was, so on a refresh the previous state
    // remains. Duplex and port type follow the same rule, but need the whole text to match.
    const std::string link = field_text(props->linkStatus);
    if (contains(link, "Up"))
        pinfo->link_status = 1;
    else if (contains(link, "Down"))
        pinfo->link_status = 2;

    const std::string duplex = field_text(props->duplexSetting);
    if (duplex == "Full")
        pinfo->duplex = 1;
    else if (duplex == "Half")
        pinfo->duplex = 0;

    const std::string media = field_text(props->mediaType);
    if (media == "Twisted Pair")
        pinfo->port_type = 0;
    else if (media == "FIBRE" || media == "Fibre")
        pinfo->port_type = 3;

    pinfo->perm_mac = field_text(props->macAddress);
    pinfo->curr_mac = pinfo->perm_mac;
    pinfo->mtu = props->mtu;
}

int EthernetMRI::_get_driver_info_650(net_if *pinfo)
{
    NicMgmtDriverInfo info{};
    if (!per_nic_call(NICMGMT_GET_DRIVER_INFO, pinfo, info, "NICMGMT_GET_DRIVER_INFO failed", logger))
        return 1;
    pinfo->driver = field_text(info.driverName);
    pinfo->version = field_text(info.version);
    pinfo->fw_version = field_text(info.fwVersion);
    pinfo->bus_info = field_text(info.busInfo);
    return 0;
}

int EthernetMRI::_get_normal_coalesce_params_info_650(net_if *pinfo)
{
    NicMgmtCoalesceParams params{};
    if (!per_nic_call(NICMGMT_GET_NORMAL_COALESCE_PARAMS, pinfo, params, "NICMGMT_GET_NORMAL_COALESCE_PARAMS failed",
                      logger))
        return 1;
    pinfo->sample_interval = params.rateSampleInterval;
    return 0;
}

int EthernetMRI::_get_eth_stats_650(net_if *pinfo)
{
    NicMgmtStats stats{};
    if (!per_nic_call(NICMGMT_GET_STATS, pinfo, stats, "NICMGMT_GET_STATS failed", logger))
        return 1;
    pinfo->rx_packets = stats.packetsRx;
    pinfo->tx_packets = stats.packetsTx;
    pinfo->rx_bytes = stats.bytesRx;
    pinfo->tx_bytes = stats.bytesTx;
    pinfo->int_mac_rx_errors = stats.errorsRx;
    // Two library counters are added into one field: 3 CRC errors and 2 frame errors give 5.
    pinfo->fcs_errors = stats.rxCrcErrors + stats.rxFrameErrors;
    pinfo->int_mac_tx_errors = stats.errorsTx;
    return 0;
}

// Returns the first exact match or null. The pointer refers to the list's own element, so the list
// keeps ownership and the pointer lasts only until the next rebuild.
net_if *EthernetMRI::_find_interface(std::string name)
{
    const std::size_t n = std::min(netIfList.size(), static_cast<std::size_t>(std::max(netIfCount, 0)));
    for (std::size_t i = 0; i < n; ++i)
        if (netIfList[i].if_name == name)
            return &netIfList[i];
    return nullptr;
}

// Queries the library again on each call. If that query fails, the record is still returned with
// its older values; null means only that the name is unknown.
net_if *EthernetMRI::_get_link_status(std::string name)
{
    net_if *rec = _find_interface(name);
    if (rec != nullptr)
        _get_eth_properties_650(rec);
    return rec;
}

net_if *EthernetMRI::_get_eth_settings(std::string name)
{
    net_if *rec = _find_interface(name);
    if (rec != nullptr)
        _get_eth_properties_650(rec);
    return rec;
}

// Refreshes the traffic and error counters alone; link and driver fields keep what the last query
// stored.
net_if *EthernetMRI::_get_eth_stats(std::string name)
{
    net_if *rec = _find_interface(name);
    if (rec != nullptr)
        _get_eth_stats_650(rec);
    return rec;
}

// Always returns a location: when a lookup fails or gives a negative slot, the caller gets these
// defaults, with 0xFF marking each byte that was not set.
physloc_t EthernetMRI::get_dev_loc(pcidev_t const &pcidev)
{
    // Kind 8 (embedded) in the low four bits, 8 in the high four; slot 0.
    physloc_t loc;
    std::memset(loc.bytes, 0xFF, sizeof loc.bytes);
    loc.bytes[0] = 0x88;
    loc.bytes[2] = 0;
    // Replaces the low four bits and keeps the high four, so kind 5 turns 0x88 into 0x85.
    auto set_kind = [&loc](uint8_t kind) { loc.bytes[0] = static_cast<uint8_t>((loc.bytes[0] & 0xF0) | kind); };
    logger.info("get_dev_loc: bus %d dev %d func %d", pcidev.bus, pcidev.device, pcidev.function);
    if (!pciMRI)
        return loc;

    if (!NRX::NRXPhysloc::isStormkite()) {
        int slot = -1;
        if (pciMRI->getPCIDeviceSlotNum(pcidev.bus, pcidev.device, pcidev.function, slot) != 0) {
            logger.info("get_dev_loc: PCIMRI getPCIDeviceSlotNum FAILED!");
        } else {
            logger.info(" slot returned is %d", slot);
            // Slot 3 gives byte 2 the value 3 and a first byte of 0x85; slot 0 gives 0 and 0x88. A
            // negative slot would wrap in the cast, so it keeps the defaults.
            if (slot >= 0) {
                loc.bytes[2] = static_cast<uint8_t>(slot);
                set_kind(slot > 0 ? 5 : 8);
            }
        }
        logger.info("get_dev_loc: Final slot is %d", loc.bytes[2]);
        return loc;
    }

    int enclosure = 0, blade = 0, rootComplex = 0, rootPort = 0, slot = -1;
    if (pciMRI->getPCIDeviceSlotInfoforSK(pcidev.bus, pcidev.device, pcidev.function, enclosure, blade,
                                          rootComplex, rootPort, slot) != 0) {
        logger.info("get_dev_loc: PCIMRI getPCIDeviceSlotInfoforSK FAILED!");
        return loc;
    }
    logger.info(" enclosureNum returned is %d", enclosure);
    logger.info(" bladeNum returned is %d", blade);
    logger.info(" rootComplexNum returned is %d", rootComplex);
    logger.info(" rootPortNum returned is %d", rootPort);
    logger.info(" slot returned is %d", slot);
    if (slot < 0)
        return loc;
    loc.bytes[2] = static_cast<uint8_t>(slot);
    // Leaves before the enclosure, blade and root bytes are written, so for slot 0 bytes 3 to 7
    // stay 0xFF.
    if (slot == 0) {
        set_kind(8);
        return loc;
    }
    loc.bytes[7] = static_cast<uint8_t>(enclosure);
    loc.bytes[6] = 0;
    loc.bytes[5] = static_cast<uint8_t>(blade);
    loc.bytes[4] = static_cast<uint8_t>(rootComplex);
    loc.bytes[3] = static_cast<uint8_t>(rootPort);
    // Reached only with a slot above 0, where the root port picks the kind: 3 gives 0x83, 5 or 7
    // gives 0x84, and other ports stay at 0x88.
    if (rootPort == 3)
        set_kind(3);
    else if (rootPort == 5 || rootPort == 7)
        set_kind(4);
    else
        set_kind(8);
    return loc;
}

void EthernetMRI::print()
{
}
