/*
 * Takes one snapshot of the PCI functions and SMBIOS slot records and builds the SNMP slot and
 * function tables from it. netsnmp_arch_pci_init has to run before the loaders, which add nothing
 * while there is no function list. The slot loader enters present devices first and then fills in
 * the unoccupied slots not yet listed; the function loader makes a row from each function. Other
 * code reads the same function list through pci_snapshot, so the memory must stay until
 * netsnmp_arch_pci_deinit.
 */
#include "pci_vmware.h"

#include "mibtable.h"
#include "vqxSe.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// The maker's Tesselon controller whose every function gets a slot row.
constexpr int kTesselonVendor = 0x103C;
constexpr int kTesselonDevice = 0x193F;
constexpr char kTesselonBoardName[] = "QV Dynamic Tesselon T88s";
constexpr int kSltPCIE = 165;  // the first PCI Express slot type
constexpr int kUsageUnknown = 2;
constexpr int kUsageAvailable = 3;

// The flag, both arrays and their counts change together in init and deinit. The arrays are owned
// here, and a null pointer goes with a count of 0.
int pci_init_done = 0;
SMBIOS_SYSTEMSLOT *pPciSlotInfo = nullptr;
int slotCount = 0;
PCIDevice *pPciDeviceTbl = nullptr;
int deviceCount = 0;

// Goes by the designation text, case-sensitively, with its length bounded because the field may
// lack a terminator. Slots of other names get no row for being empty and supply no width.
bool names_expansion_slot(const SMBIOS_SYSTEMSLOT &r)
{
    std::string_view d(r.slotDesignation, strnlen(r.slotDesignation, sizeof r.slotDesignation));
    return d.find("PCI") != std::string_view::npos || d.find("Mezzanine") != std::string_view::npos;
}

oid as_index(int v)
{
    return static_cast<oid>(static_cast<std::uint32_t>(v));
}

void fill_device_row(vqxSePciSlotTable_entry &row, const PCIDevice &d)
{
    char id[16];
    // The masks hold each number to four hex digits, so the text is exactly 8 characters: vendor
    // 0x103C with device 0x193F gives "103C193F".
    std::snprintf(id, sizeof id, "%04X%04X", d.vendorID & 0xFFFF, d.deviceID & 0xFFFF);
    kesta::set_octets(row.vqxSePciSlotSubSystemID, row.vqxSePciSlotSubSystemID_len, std::string_view(id, 8));
    if (d.vendorID == kTesselonVendor && d.deviceID == kTesselonDevice)
        kesta::set_octets(row.vqxSePciSlotBoardName, row.vqxSePciSlotBoardName_len, kTesselonBoardName);
    else
        kesta::set_octets(row.vqxSePciSlotBoardName, row.vqxSePciSlotBoardName_len,
                          std::string_view(d.productName, strnlen(d.productName, sizeof d.productName)));
    row.vqxSePciSlotWidth = get_pci_width(pPciSlotInfo, slotCount, d.slot);
    row.vqxSePciSlotSpeed = 2;
    row.vqxSePciSlotExtendedInfo = 0;
    // Slot types from 165 upwards become 6, lower ones 2. An empty slot instead keeps its lower
    // type number, as fill_empty_slot_row shows.
    row.vqxSePciSlotType = d.slotType >= kSltPCIE ? 6 : 2;
    row.vqxSePciSlotCurrentMode = 1;
    row.vqxSePciMaxSlotSpeed = 0;
    row.vqxSePciXMaxSlotSpeed = -1;
    row.vqxSePciCurrentSlotSpeed = 0;
}

void fill_empty_slot_row(vqxSePciSlotTable_entry &row, const SMBIOS_SYSTEMSLOT &r)
{
    // Eight 0xFF bytes without a terminator, hence the explicit length when they are stored. They
    // cannot be mistaken for the hex digits of a present device.
    static const char kNoId[8] = {'\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF'};
    kesta::set_octets(row.vqxSePciSlotSubSystemID, row.vqxSePciSlotSubSystemID_len, std::string_view(kNoId, 8));
    kesta::set_octets(row.vqxSePciSlotBoardName, row.vqxSePciSlotBoardName_len,
                      r.currentUsage == kUsageUnknown ? "(No PCI Bus Controller)" : "(Empty)");
    // The same offset of 2 as in get_pci_width, so empty and occupied slots report width on one
    // scale: a record value of 13 gives 11.
    row.vqxSePciSlotWidth = r.dataBusWidth - 2;
    row.vqxSePciSlotSpeed = 2;
    row.vqxSePciSlotExtendedInfo = 2;
    row.vqxSePciSlotType = r.slotType <= kSltPCIE - 1 ? r.slotType : 6;
    row.vqxSePciSlotCurrentMode = 2;
    row.vqxSePciMaxSlotSpeed = 0;
    row.vqxSePciXMaxSlotSpeed = -1;
    row.vqxSePciCurrentSlotSpeed = 0;
}

// One PCI base class: its subclass texts, indexed by subclass code, and the general text for codes
// past the end. A class without subclass texts has a null array and count 0, so the array is never
// indexed.
struct ClassTexts {
    int base;
    const char *const *subclasses;
    std::size_t count;
    const char *text;
};

// The position in each of these arrays is the subclass code. An entry put in the middle would
// shift the meaning of those after it.
const char *const kStorage[] = {"SCSI Controller",         "IDE Controller",  "Floppy disk controller",
                                "IPI controller",          "RAID Controller", "ATA with ADMA Controller",
                                "SATA Contrller",          "SAS Controller",  "SSD Controller"};
const char *const kNetwork[] = {"Ethernet Controller", "Token ring", "FDDI Controller", "ATM controller"};
const char *const kDisplay[] = {"VGA/8514 Compatible Controller", "XGA Controller"};
const char *const kMultimedia[] = {"Video device", "Audio device"};
const char *const kMemory[] = {"RAM Controller", "Flash memory controller"};
const char *const kBridge[] = {"Host/PCI bridge", "PCI/ISA bridge"};
const char *const kSerialBus[] = {"Firewire Controller", "ACCESS bus Controller", "SSA Controller",
                                  "USB Controller"};

// Takes the count from the array type, so it follows when a text is added.
template <std::size_t N>
constexpr ClassTexts texts(int base, const char *const (&subs)[N], const char *text)
{
    return {base, subs, N, text};
}

const ClassTexts kClasses[] = {
    texts(1, kStorage, "Storage Controller"),
    texts(2, kNetwork, "Network Controller"),
    texts(3, kDisplay, "Display Controller"),
    texts(4, kMultimedia, "Multimedia Device"),
    texts(5, kMemory, "Memory Controller"),
    texts(6, kBridge, "Bridge Device"),
    {8, nullptr, 0, "Base System Peripheral"},
    texts(12, kSerialBus, "Serial Bus Controller"),
    {17, nullptr, 0, "Signal Processing Controller"},
};

}  // namespace

namespace vqxse {

// The span only views the table; it owns nothing and must not be used after
// netsnmp_arch_pci_deinit has freed the memory. Before init, or when no functions were found, it
// is empty.
std::span<const PCIDevice> pci_snapshot()
{
    if (pPciDeviceTbl == nullptr || deviceCount <= 0)
        return {};
    return {pPciDeviceTbl, static_cast<std::size_t>(deviceCount)};
}

}  // namespace vqxse

// Reads both sources independently, so missing slot records do not keep the function list from
// being used. A buffer that is not kept is freed here. The flag is set even if both fail, so a new
// attempt needs deinit first.
void netsnmp_arch_pci_init(void)
{
    if (pci_init_done)
        return;
    unsigned char *slots = nullptr;
    int nslots = 0;
    if (getSmbiosRecordsByType(SMBIOS_TYPE_SYSTEM_SLOT, &slots, &nslots) == 0 && slots != nullptr && nslots > 0) {
        pPciSlotInfo = reinterpret_cast<SMBIOS_SYSTEMSLOT *>(slots);
        slotCount = nslots;
    } else {
        std::free(slots);
    }
    PCIDevice *devices = nullptr;
    unsigned ndevices = 0;
    if (getPciDeviceInfo(&devices, &ndevices, 0) == 0 && devices != nullptr && ndevices > 0) {
        pPciDeviceTbl = devices;
        deviceCount = static_cast<int>(ndevices);
    } else {
        std::free(devices);
    }
    DEBUGMSGTL(("pci_vmware", "snapshot: %d PCI functions, %d slot records\n", deviceCount, slotCount));
    pci_init_done = 1;
}

// Frees the snapshot and resets all state, so init can run again. Spans from pci_snapshot dangle
// from here on.
void netsnmp_arch_pci_deinit(void)
{
    if (!pci_init_done)
        return;
    std::free(pPciSlotInfo);
    std::free(pPciDeviceTbl);
    pPciSlotInfo = nullptr;
    pPciDeviceTbl = nullptr;
    slotCount = 0;
    deviceCount = 0;
    pci_init_done = 0;
}

// The first expansion slot whose slot number is physSlot decides. Without records or without a
// match the result is 2, so callers need not test for a missing width.
int get_pci_width(const SMBIOS_SYSTEMSLOT *records, int count, int physSlot)
{
    for (int i = 0; records != nullptr && i < count; ++i)
        if (names_expansion_slot(records[i]) && records[i].slotID == physSlot)
            return records[i].dataBusWidth - 2;
    return 2;
}

// Subclass 8 of class 1 gives "SSD Controller", subclass 9 falls back to "Storage Controller", and
// class 7, which has no entry, gives "Other". The texts are static, so the caller does not free
// them.
const char *get_pci_class_desc(int classCode, int subClassCode)
{
    for (const ClassTexts &c : kClasses) {
        if (c.base != classCode)
            continue;
        if (subClassCode >= 0 && static_cast<std::size_t>(subClassCode) < c.count)
            return c.subclasses[subClassCode];
        return c.text;
    }
    return "Other";
}

int netsnmp_arch_pcislot_container_load(netsnmp_container *container)
{
    if (container == nullptr || pPciDeviceTbl == nullptr || deviceCount <= 0)
        return 0;
    for (int i = deviceCount; i-- > 0;) {
        const PCIDevice &d = pPciDeviceTbl[i];
        const bool tesselon = d.vendorID == kTesselonVendor && d.deviceID == kTesselonDevice;
        // Function 0 stands for the whole device, so a card with several functions takes one slot
        // row. The Tesselon controller is exempt.
        if (d.functionNum != 0 && !tesselon)
            continue;
        vqxSePciSlotTable_entry *row = vqxSePciSlotTable_createEntry(
            container, as_index(d.busNum), as_index(d.deviceNum), as_index(d.functionNum), as_index(d.slot));
        if (row == nullptr)
            continue;
        fill_device_row(*row, d);
        // A row the container refuses still belongs to this loader and must be freed, here and in
        // the loops below.
        if (CONTAINER_INSERT(container, row) != 0)
            vqxSePciSlotTable_freeEntry(row);
    }
    for (int i = 0; pPciSlotInfo != nullptr && i < slotCount; ++i) {
        const SMBIOS_SYSTEMSLOT &r = pPciSlotInfo[i];
        // Usage values other than 2 and 3 are passed over, so this pass adds rows just for slots
        // recorded as unknown or available.
        if ((r.currentUsage != kUsageUnknown && r.currentUsage != kUsageAvailable) || !names_expansion_slot(r))
            continue;
        const oid bus = r.busNum, dev = r.devFuncNum >> 3, fn = r.devFuncNum & 7, slot = r.slotID;
        // The device rows are already in the container, so a slot that one of them covers under
        // the same four index numbers keeps that row and is not shown as empty.
        if (kesta::find_row(container, {bus, dev, fn, slot}) != nullptr)
            continue;
        vqxSePciSlotTable_entry *row = vqxSePciSlotTable_createEntry(container, bus, dev, fn, slot);
        if (row == nullptr)
            continue;
        fill_empty_slot_row(*row, r);
        if (CONTAINER_INSERT(container, row) != 0)
            vqxSePciSlotTable_freeEntry(row);
    }
    DEBUGMSGTL(("pcislot", "%zu slot rows\n", CONTAINER_SIZE(container)));
    return 0;
}

int netsnmp_arch_pcifunc_container_load(netsnmp_container *container)
{
    if (container == nullptr || pPciDeviceTbl == nullptr || deviceCount <= 0)
        return 0;
    for (int i = deviceCount; i-- > 0;) {
        const PCIDevice &d = pPciDeviceTbl[i];
        vqxSePciFunctTable_entry *row = vqxSePciFunctTable_createEntry(
            container, as_index(d.busNum), as_index(d.deviceNum), as_index(d.functionNum));
        if (row == nullptr)
            continue;
        // The bytes go out lowest first, as they lie in PCI configuration space: class 1, subclass
        // 8, interface 2 is stored as 02 08 01. They may be zero, so the length of 3 is given
        // explicitly.
        const char code[3] = {static_cast<char>(d.progIF), static_cast<char>(d.subClassCode),
                              static_cast<char>(d.classCode)};
        kesta::set_octets(row->vqxSePciFunctClassCode, row->vqxSePciFunctClassCode_len, std::string_view(code, 3));
        kesta::set_octets(row->vqxSePciFunctClassDescription, row->vqxSePciFunctClassDescription_len,
                          get_pci_class_desc(d.classCode, d.subClassCode));
        // The maker's network functions report their subsystem ids.
        const bool maker_nic = d.classCode == PCI_CLASS_NETWORK &&
                               (d.subsystemVendorID == 0x0E11 || d.subsystemVendorID == 0x103C);
        // Both ids switch together, so a row never pairs a subsystem vendor with an ordinary
        // device id.
        row->vqxSePciFunctVendorID = maker_nic ? d.subsystemVendorID : d.vendorID;
        row->vqxSePciFunctDeviceID = maker_nic ? d.subsystemID : d.deviceID;
        row->vqxSePciFunctRevID = d.revisionID;
        row->vqxSePciFunctIntLine = d.IRQ;
        // Bit 4 of the status word decides: 0x0010 gives 2, 0x0280 gives 3.
        row->vqxSePciFunctDevStatus = (d.status & 0x10) != 0 ? 2 : 3;
        if (CONTAINER_INSERT(container, row) != 0)
            vqxSePciFunctTable_freeEntry(row);
    }
    DEBUGMSGTL(("pci_vmware", "%zu function rows\n", CONTAINER_SIZE(container)));
    return 0;
}
