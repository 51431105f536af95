/*
 * Scans the NVMe adapters into a static table and carries each scan into the rows of the SNMP disk
 * table, with traps for what changed. A load passes a time gate, runs get_nvme_disks, finds or
 * creates the row keyed by bus, device and function, saves the row's previous values, refills it
 * and compares the two. The PCI snapshot has to be taken before a scan, or no adapter gets an
 * address and so no row. nvme_init likewise comes first, since the location lookup reads the
 * SMBIOS records it keeps until nvme_deinit.
 */
#include "nvme_vmware.h"

#include "kesta_clock.h"
#include "mibtable.h"
#include "pci_vmware.h"
#include "scsi_info.h"
#include "smbios_vmw.h"
#include "vqxSe.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

nvme_disk_table gNVMeDiskTable[NVME_MAX_ADAPTERS];
int gNVMeDiskCount = 0;
// Starting at 0, the time gate of the loader is already open at the first load, so that one scans
// without the force flag.
std::time_t timeToRefreshNVMe = 0;
int forceRefreshNVMe = 0;
std::time_t trapRefreshNVMe = 0;
int vqxSePcieDiskCondition = 2;

namespace {

constexpr int kRefreshSeconds = 120;
constexpr int kKelvinOffset = 273;
constexpr int kTrapTempHigh = 1015;
constexpr int kTrapTempNormal = 1016;
constexpr int kTrapCondition = 1017;
constexpr int kTrapWear = 1018;

// Both record arrays belong to this file from nvme_init to nvme_deinit. A null pointer goes with a
// count of 0, and get_nvme_uefi_loc then finds no location.
SMBIOS_SYSTEMSLOT *pSlotInfo = nullptr;
int slotCount = 0;
RXSMBIOS_DEVICE_COR *pCorInfo = nullptr;
int corCount = 0;
int nvme_pci_init_done = 0;

// Where the fields the agent reads lie in the driver's replies.
constexpr std::size_t kIdSerial = 4, kIdSerialLen = 20;
constexpr std::size_t kIdModel = 24, kIdModelLen = 40;
constexpr std::size_t kIdFirmware = 64, kIdFirmwareLen = 8;
constexpr std::size_t kNsSize = 0;
constexpr std::size_t kLogCriticalWarning = 0, kLogTemperature = 1, kLogPercentUsed = 5, kLogPowerOnHours = 128;
constexpr std::uint32_t kLogPageSmart = 2;
constexpr std::uint32_t kFeatureTemperatureThreshold = 4;

// Fetches the SMBIOS records of one type as an array of T, which the caller owns and releases with
// std::free. A failing call, a null buffer and an empty result all end as null with count 0, and
// whatever buffer came back is freed here.
template <class T>
T *records_of_type(int type, int &count)
{
    unsigned char *raw = nullptr;
    int n = 0;
    if (getSmbiosRecordsByType(type, &raw, &n) != 0 || raw == nullptr || n <= 0) {
        std::free(raw);
        count = 0;
        return nullptr;
    }
    count = n;
    return reinterpret_cast<T *>(raw);
}

// A field of the drive's data as a terminated text in `out`, up to its
// first byte that is not printable.
template <std::size_t N>
void copy_field(char (&out)[N], const std::uint8_t *field, std::size_t len)
{
    // The limit N - 1 keeps room for the terminator. A space counts as printable, so padding
    // blanks are copied too; getStr cuts them afterwards where it is called.
    std::size_t n = 0;
    for (; n < std::min(len, N - 1) && field[n] >= 0x20 && field[n] <= 0x7E; ++n)
        out[n] = static_cast<char>(field[n]);
    out[n] = '\0';
}

// Going through 32 unsigned bits keeps a negative number from being sign-extended where oid is
// wider: -1 becomes 4294967295, which still fits an SNMP sub-identifier.
oid as_index(int v)
{
    return static_cast<oid>(static_cast<std::uint32_t>(v));
}

// The number after "bdf" or after the first ':' of a slot description.
int bay_of(const char *descr)
{
    // The result is one less than the number read: "bdf 4:0.0" gives 3 and ":5.1" gives 4. One
    // converted number is enough, as the others are not used. A missing, zero or negative number
    // gives 0, and a text with "bdf" is not searched for a colon as well.
    int n = 0, a = 0, b = 0;
    if (const char *p = std::strstr(descr, "bdf")) {
        if (std::sscanf(p, "bdf %d:%d.%d", &n, &a, &b) < 1)
            n = 0;
    } else if (const char *q = std::strchr(descr, ':')) {
        if (std::sscanf(q, ":%d.%d", &n, &a) < 1)
            n = 0;
    }
    return n > 0 ? n - 1 : 0;
}

// Whether the kernel device name `dev` names adapter `name`: it begins with
// it and goes on with no further digit (vmhba1 is not vmhba12).
bool names_adapter(const char *dev, std::size_t dev_size, std::string_view name)
{
    // The device name may fill its whole array without a terminator, so its length is bounded by
    // the array size. An empty adapter name is refused first, because it would be a prefix of
    // every device name.
    std::string_view d(dev, strnlen(dev, dev_size));
    if (name.empty() || d.substr(0, name.size()) != name)
        return false;
    return d.size() == name.size() || !std::isdigit(static_cast<unsigned char>(d[name.size()]));
}

void copy_text(char (&buf)[256], std::size_t &len, const char *text)
{
    kesta::set_octets(buf, len, std::string_view(text, strnlen(text, 255)));
}

void fill_row(vqxSePcieDisk_entry &row, const nvme_disk_table &d)
{
    copy_text(row.vqxSePCIeDiskModel, row.vqxSePCIeDiskModel_len, d.model);
    copy_text(row.vqxSePCIeDiskFwRev, row.vqxSePCIeDiskFwRev_len, d.fwrev);
    copy_text(row.vqxSePCIeDiskSerialNumber, row.vqxSePCIeDiskSerialNumber_len, d.serialnum);
    row.vqxSePCIeDiskCapacity = d.size;
    row.vqxSePCIeDiskCondition = d.status;
    row.vqxSePCIeDiskCurrentTemperature = d.temp;
    row.vqxSePCIeDiskThresholdTemperature = d.threshold_temp;
    copy_text(row.vqxSePCIeDiskHwLocation, row.vqxSePCIeDiskHwLocation_len, d.hwloc);
    copy_text(row.vqxSePCIeDiskOsName, row.vqxSePCIeDiskOsName_len, d.devname);
    row.vqxSePCIeDiskWearStatus = d.wearStatus;
    row.vqxSePCIeDiskPowerOnHours = d.poweronhours;
    row.vqxSePCIeDiskPercntEndrnceUsed = d.percentused;
    row.hasThreshold = d.has_threshold;
}

// Compares the refilled row with the old values the loader saved in it. The temperature traps mark
// crossings, not states: with a limit of 70, going from 65 to 72 sends 1015, from 72 to 75 sends
// nothing, and from 72 to 70 sends 1016. Without a threshold neither is sent.
void send_row_traps(vqxSePcieDisk_entry &row)
{
    const int temp = row.vqxSePCIeDiskCurrentTemperature;
    const int old = row.diskOldTemperature;
    const int limit = row.vqxSePCIeDiskThresholdTemperature;
    if (row.vqxSePCIeDiskCondition != row.diskOldCondition)
        SendNVMeTrap(kTrapCondition, &row);
    if (row.hasThreshold && temp > limit && old < limit)
        SendNVMeTrap(kTrapTempHigh, &row);
    if (row.hasThreshold && old > limit && temp <= limit)
        SendNVMeTrap(kTrapTempNormal, &row);
    // An adapter that could not be read has no wear status (0): its row
    // reports no change of wear to or from it.
    const int wear = row.vqxSePCIeDiskWearStatus, old_wear = row.diskOldWearStatus;
    if (wear != old_wear && wear != 0 && old_wear != 0)
        SendNVMeTrap(kTrapWear, &row);
}

// The two extra sub-identifiers are the table's entry node and the column number, filled in by
// SendNVMeTrap.
constexpr std::size_t kColumnOidLen = OID_LENGTH(vqxSePcieDiskTable_oid) + 2;

}  // namespace

// Loads the SMBIOS records once; further calls return at the flag. The flag is set even when no
// records were found, so another attempt needs nvme_deinit first.
void nvme_init(void)
{
    if (nvme_pci_init_done)
        return;
    pSlotInfo = records_of_type<SMBIOS_SYSTEMSLOT>(SMBIOS_TYPE_SYSTEM_SLOT, slotCount);
    pCorInfo = records_of_type<RXSMBIOS_DEVICE_COR>(SMBIOS_TYPE_DEVICE_CORRELATION, corCount);
    nvme_pci_init_done = 1;
}

// Clearing pointers, counts and flag together makes a second call harmless, as freeing null does
// nothing, and lets nvme_init load the records again.
void nvme_deinit(void)
{
    std::free(pSlotInfo);
    std::free(pCorInfo);
    pSlotInfo = nullptr;
    pCorInfo = nullptr;
    slotCount = 0;
    corCount = 0;
    nvme_pci_init_done = 0;
}

void getStr(char *s, int len)
{
    if (s == nullptr)
        return;
    for (int i = 0; i < len && s[i] != '\0'; ++i)
        if (!std::isalnum(static_cast<unsigned char>(s[i]))) {
            s[i] = '\0';
            return;
        }
}

// Fills serial number, model, firmware revision and size from two Identify commands. When the
// second one fails, the texts of the first stay in the entry and the size remains at the 0 the
// scan put there.
int get_nvme_device_info(nvme_handle *h, nvme_disk_table *d)
{
    std::uint8_t data[NVME_IDENTIFY_DATA_LEN] = {};
    int rc = Nvme_Identify(h, -1, data);
    if (rc != 0) {
        DEBUGMSGTL(("pcie_disk", "Failed to get controller info, %s.\n", std::strerror(rc)));
        return rc;
    }
    copy_field(d->serialnum, data + kIdSerial, kIdSerialLen);
    getStr(d->serialnum, static_cast<int>(kIdSerialLen));
    copy_field(d->model, data + kIdModel, kIdModelLen);
    getStr(d->model, static_cast<int>(sizeof d->model));
    copy_field(d->fwrev, data + kIdFirmware, kIdFirmwareLen);

    // The same buffer serves both replies, so it is cleared to keep controller data from being
    // read as namespace data.
    std::memset(data, 0, sizeof data);
    rc = Nvme_Identify(h, 1, data);
    if (rc != 0) {
        DEBUGMSGTL(("pcie_disk", "Failed to get identify data for namespace %d, %s.", 1, std::strerror(rc)));
        return rc;
    }
    // The size is a count of logical blocks. Dividing it by 2048 gives mebibytes for blocks of 512
    // bytes: 1953525168 blocks become 953869.
    d->size = static_cast<int32_t>(static_cast<std::uint32_t>(nvme::le64(data + kNsSize) >> 11));
    return 0;
}

int get_nvme_device_log(nvme_handle *h, nvme_disk_table *d)
{
    // The upper half of the command dword holds the number of dwords to return, less one: 127
    // stands for 128 dwords, the 512 bytes of the log buffer.
    std::uint8_t log[NVME_SMART_LOG_LEN] = {};
    usr_io uio = nvme::admin_command(NVM_ADMIN_CMD_GET_LOG_PAGE, 1, kLogPageSmart | (127u << 16), log,
                                     NVME_SMART_LOG_LEN);
    int rc = Nvme_AdminPassthru(h, &uio);
    if (rc == 0) {
        // The temperature is a little-endian 16-bit Kelvin value at an odd offset, so it is put
        // together byte by byte: 0x3A, 0x01 is 314, which gives 41 degrees Celsius.
        d->temp = static_cast<int32_t>(log[kLogTemperature] | (log[kLogTemperature + 1] << 8)) - kKelvinOffset;
        d->poweronhours = static_cast<int32_t>(nvme::le32(log + kLogPowerOnHours));
        d->percentused = log[kLogPercentUsed];
        if (log[kLogCriticalWarning] != 0)
            d->status = 3;
    } else {
        DEBUGMSGTL(("pcie_disk", "Failed to get log info, %s.", std::strerror(rc)));
    }
    // Runs after a failed command as well. The percentage is then still the 0 from the cleared
    // table, and the wear status is derived from that.
    d->wearStatus = disk_wear_status(static_cast<unsigned>(std::max(d->percentused, 0)));
    return rc;
}

int get_nvme_device_temp_threshold(nvme_handle *h, nvme_disk_table *d)
{
    usr_io uio = nvme::admin_command(NVM_ADMIN_CMD_GET_FEATURES, 0, kFeatureTemperatureThreshold, nullptr, 0);
    int rc = Nvme_AdminPassthru(h, &uio);
    if (rc != 0) {
        // No threshold at all, rather than 0 degrees: every disk would be
        // over it.
        DEBUGMSGTL(("pcie_disk", "Failed to get feature info, Temperature Threshold."));
        return rc;
    }
    // This command has no data buffer; its answer comes back in dword 0 of the completion entry,
    // with the threshold in the low 16 bits. A value of 0x0157 is 343 Kelvin, or 70 degrees
    // Celsius.
    d->threshold_temp = static_cast<int32_t>(nvme::le32(uio.comp) & 0xFFFF) - kKelvinOffset;
    d->has_threshold = 1;
    return 0;
}

int get_nvme_pci_info(char *name, int *bus, int *device, int *func, int *bay)
{
    if (name == nullptr)
        return -1;
    const std::string_view wanted(name, strnlen(name, NVME_ADAPTER_NAME_LEN));
    const auto pci = vqxse::pci_snapshot();
    // The search runs from the end of the snapshot, so when several functions carry the adapter's
    // name the last one supplies address and bay.
    for (std::size_t i = pci.size(); i-- > 0;) {
        const PCIDevice &p = pci[i];
        if (!names_adapter(p.devName, sizeof p.devName, wanted))
            continue;
        *bus = p.busNum;
        *device = p.deviceNum;
        *func = p.functionNum;
        char descr[sizeof p.slotDescr + 1];
        kesta::set_text(descr, std::string_view(p.slotDescr, strnlen(p.slotDescr, sizeof p.slotDescr)));
        *bay = bay_of(descr);
        return 0;
    }
    return -1;
}

int get_nvme_uefi_loc(int bus, int device, int func, char *text)
{
    if (pSlotInfo == nullptr || pCorInfo == nullptr || text == nullptr)
        return 0;
    for (int i = 0; i < slotCount; ++i) {
        const SMBIOS_SYSTEMSLOT &s = pSlotInfo[i];
        // The SMBIOS byte packs the device number into its upper five bits and the function into
        // the lower three: 0x1A is device 3, function 2.
        if (s.busNum != bus || (s.devFuncNum >> 3) != device || (s.devFuncNum & 7) != func)
            continue;
        for (int j = 0; j < corCount; ++j) {
            const RXSMBIOS_DEVICE_COR &c = pCorInfo[j];
            // A correlation record points to its slot record by handle. If no record matches, the
            // search goes on with later slots of the same address.
            if (c.devHandle != s.header.wHandle)
                continue;
            std::size_t n = strnlen(c.uefiLoc, sizeof c.uefiLoc - 1);
            std::memcpy(text, c.uefiLoc, n);
            text[n] = '\0';
            return 1;
        }
    }
    return 0;
}

int get_nvme_disks(nvme_disk_table **out)
{
    *out = nullptr;
    nvme_adapter_list adapterList;
    std::memset(&adapterList, 0, sizeof adapterList);
    if (Nvme_GetAdapterList(&adapterList) != 0) {
        DEBUGMSGTL(("pcie_disk", "get_nvme_disks(): FAILED to initialize NVMe.\n"));
        return -1;
    }
    // Clearing waits until the driver's list has been read, so a failed call leaves the previous
    // scan in place. The zeros also terminate the texts and reset the has_threshold and
    // has_address flags.
    std::memset(gNVMeDiskTable, 0, sizeof gNVMeDiskTable);
    // The driver's count is not bound to the array size, so it is capped before it serves as the
    // loop limit for both the list and the table.
    gNVMeDiskCount = static_cast<int>(std::min<std::uint32_t>(adapterList.count, NVME_MAX_ADAPTERS));
    int worst = 2;
    for (int i = 0; i < gNVMeDiskCount; ++i) {
        nvme_disk_table &d = gNVMeDiskTable[i];
        const nvmeAdapterInfo &a = adapterList.adapters[i];
        std::size_t n = strnlen(a.name, sizeof a.name);
        std::memcpy(d.devname, a.name, n);
        // The driver's state gives the first verdict. The steps below can turn it to 3, but none
        // of them turns a 3 back to 2.
        d.status = a.status == 1 ? 2 : 3;

        nvme_handle *h = Nvme_Open(&adapterList, d.devname);
        if (h == nullptr) {
            DEBUGMSGTL(("pcie_disk", "Invalid argument: vmhba not found or vmhba not an NVM Express "
                                     "controller (adapter index %d).\n", i));
        } else {
            // Each call fills fields of its own, so the results are not checked: one failed
            // command leaves the others' values usable. The test below needs all of log, wear and
            // threshold, and therefore comes last.
            get_nvme_device_info(h, &d);
            get_nvme_device_log(h, &d);
            get_nvme_device_temp_threshold(h, &d);
            if ((d.has_threshold && d.temp > d.threshold_temp) || d.wearStatus == 6)
                d.status = 3;
            worst = std::max(worst, static_cast<int>(d.status));
            Nvme_Close(h);
        }
        // Even an adapter that could not be opened is found by its name: it
        // keeps a row of its own.
        int bus = 0, dev = 0, fn = 0, bay = 0;
        d.has_address = get_nvme_pci_info(d.devname, &bus, &dev, &fn, &bay) == 0;
        d.bus = bus;
        d.dev = dev;
        d.func = fn;
        if (!get_nvme_uefi_loc(bus, dev, fn, d.hwloc))
            std::snprintf(d.hwloc, sizeof d.hwloc, "Bay %de", bay);
    }
    vqxSePcieDiskCondition = worst;
    *out = gNVMeDiskTable;
    return gNVMeDiskCount;
}

int netsnmp_arch_pcie_disk_container_load(netsnmp_container *container)
{
    if (container == nullptr)
        return -1;
    const std::time_t now = kesta::clock_now();
    // Between scans the existing rows are served unchanged, unless the force flag opens the gate
    // early. The flag is cleared below, so it buys one scan.
    if (!forceRefreshNVMe && now < timeToRefreshNVMe)
        return 0;
    forceRefreshNVMe = 0;
    // Set before the scan, so a driver that fails is asked again after 120 seconds and not at
    // every request.
    timeToRefreshNVMe = now + kRefreshSeconds;
    nvme_disk_table *list = nullptr;
    int count = get_nvme_disks(&list);
    if (list == nullptr)
        return -1;
    for (int i = 0; i < count; ++i) {
        const nvme_disk_table &d = list[i];
        // An adapter the PCI snapshot does not know has no address to be
        // keyed by; all such would otherwise share one made-up row.
        if (!d.has_address) {
            DEBUGMSGTL(("pcie_disk", "%s has no PCI address: no row\n", d.devname));
            continue;
        }
        const oid bus = as_index(d.bus), dev = as_index(d.dev), fn = as_index(d.func);
        auto *row = static_cast<vqxSePcieDisk_entry *>(kesta::find_row(container, {bus, dev, fn}));
        const bool fresh = row == nullptr;
        if (fresh) {
            row = vqxSePcieDiskTable_createEntry(container, bus, dev, fn);
            if (row == nullptr)
                continue;
            // A new row is compared with an assumed good state. A disk first seen with condition 3
            // therefore raises trap 1017 at once, while one found with condition 2 does not.
            row->diskOldCondition = 2;
            row->diskOldWearStatus = 2;
            row->diskOldTemperature = 0;
        } else {
            // The old values must be saved before fill_row overwrites the current ones, or the
            // comparison would never see a change.
            row->diskOldCondition = row->vqxSePCIeDiskCondition;
            row->diskOldWearStatus = row->vqxSePCIeDiskWearStatus;
            row->diskOldTemperature = row->vqxSePCIeDiskCurrentTemperature;
        }
        fill_row(*row, d);
        // A new row goes into the container before its traps are sent. If the insert fails, the
        // row is still ours: it is freed and reports nothing.
        if (fresh && CONTAINER_INSERT(container, row) != 0) {
            vqxSePcieDiskTable_freeEntry(row);
            continue;
        }
        send_row_traps(*row);
    }
    return 0;
}

// Passes the table's loader to the shared check together with the force flag that the loader's
// time gate tests. The check keeps its next run in trapRefreshNVMe, apart from the loader's own
// time.
int check_nvme_status(void)
{
    return kesta::check_table_status(trapRefreshNVMe, kRefreshSeconds, vqxSePcieDiskTable_oid,
                                     OID_LENGTH(vqxSePcieDiskTable_oid), netsnmp_arch_pcie_disk_container_load,
                                     &forceRefreshNVMe);
}

void SendNVMeTrap(int trapID, vqxSePcieDisk_entry *row)
{
    // Accepts the four trap numbers 1015 to 1018, which lie next to each other, so a range test is
    // enough.
    if (row == nullptr || trapID < kTrapTempHigh || trapID > kTrapWear)
        return;
    using kesta::ColumnValue;
    const vqxSePcieDisk_entry &r = *row;
    // As a named variable the list keeps its backing array alive to the end of the function, which
    // the loop below relies on.
    const std::initializer_list<oid> index = {r.vqxSePCIeDiskPCIBusIndex, r.vqxSePCIeDiskPCIDeviceIndex,
                                              r.vqxSePCIeDiskPCIFunctionIndex};
    const struct {
        oid column;
        ColumnValue value;
    } columns[] = {
        {11, kesta::octets_column(r.vqxSePCIeDiskHwLocation, r.vqxSePCIeDiskHwLocation_len)},
        {1, ColumnValue::Integer(static_cast<long>(r.vqxSePCIeDiskPCIBusIndex))},
        {2, ColumnValue::Integer(static_cast<long>(r.vqxSePCIeDiskPCIDeviceIndex))},
        {3, ColumnValue::Integer(static_cast<long>(r.vqxSePCIeDiskPCIFunctionIndex))},
        {8, ColumnValue::Integer(r.vqxSePCIeDiskCondition)},
    };
    kesta::EnterpriseTrap trap(r.vqxSePCIeDiskCondition);
    // Every variable is named by table, entry node 1 and column, with the row index handed over
    // separately. The location, column 11, is added first and the condition, column 8, last.
    for (const auto &c : columns) {
        oid name[kColumnOidLen];
        std::copy(std::begin(vqxSePcieDiskTable_oid), std::end(vqxSePcieDiskTable_oid), name);
        name[kColumnOidLen - 2] = 1;
        name[kColumnOidLen - 1] = c.column;
        trap.add(name, kColumnOidLen, index, c.value);
    }
    DEBUGMSGTL(("pcie_disk", "disk %s condition %d: trap %d\n", r.vqxSePCIeDiskOsName,
                r.vqxSePCIeDiskCondition, trapID));
    trap.send(trapID);
}
