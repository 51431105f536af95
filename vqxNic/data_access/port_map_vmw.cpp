/*
 * Builds a table of the host's network-class PCI functions and answers lookups by bus, device and
 * function from it. port_map_init copies the PCI list once and numbers the functions of each
 * device; the lookups all go through find, which scans the table. Before the table is built or
 * after port_map_deinit the count is 0, and each lookup gives its not-found answer. Nothing here
 * takes a lock, so callers must keep init and deinit apart from lookups.
 */
#include "port_map_vmw.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// Owned here and released by port_map_deinit, after which pointers into it are dead.
PETHDEVICE pEthDeviceTbl = nullptr;

namespace {

int ethDeviceCount = 0;

// An unknown address passed as -1 becomes 0xFFFFFFFF and matches no real PCI address.
PETHDEVICE find(uint32_t bus, uint32_t dev, uint32_t func)
{
    for (int i = 0; i < ethDeviceCount; ++i) {
        const PCIDevice &p = pEthDeviceTbl[i].pciInfo;
        if (static_cast<uint32_t>(p.busNum) == bus && static_cast<uint32_t>(p.deviceNum) == dev &&
            static_cast<uint32_t>(p.functionNum) == func)
            return &pEthDeviceTbl[i];
    }
    return nullptr;
}

}  // namespace

int32_t port_map_init(void)
{
    if (pEthDeviceTbl != nullptr || ethDeviceCount != 0)
        return 0;
    PCIDevice *raw = nullptr;
    unsigned n = 0;
    if (getPciDeviceInfo(&raw, &n, PCI_CLASS_NETWORK) != 0 || raw == nullptr) {
        std::free(raw);
        return -1;
    }
    std::unique_ptr<PCIDevice, decltype(&std::free)> list(raw, &std::free);
    if (n == 0)
        return -1;
    auto *tbl = static_cast<PETHDEVICE>(std::calloc(n, sizeof(_ethDevSt)));
    if (tbl == nullptr)
        return 0;
    pEthDeviceTbl = tbl;
    ethDeviceCount = static_cast<int>(n);

    int prev_bus = -1, group_dev = -1, counter = 0;
    PETHDEVICE group_f0 = nullptr;
    for (unsigned i = 0; i < n; ++i) {
        _ethDevSt &e = tbl[i];
        e.pciInfo = list.get()[i];
        const PCIDevice &p = e.pciInfo;
        // Relies on a device's functions being neighbours in the list: 04:00.0, 04:00.1 and
        // 05:00.0 get positions 0, 1 and 0.
        if (i > 0 && p.busNum == prev_bus && p.deviceNum == group_dev) {
            e.slot_port = ++counter;
            // The other functions take over function 0's ids, so hardware lookups treat the whole
            // device alike.
            if (group_f0 != nullptr) {
                e.pciInfo.vendorID = group_f0->pciInfo.vendorID;
                e.pciInfo.deviceID = group_f0->pciInfo.deviceID;
                e.pciInfo.subsystemID = group_f0->pciInfo.subsystemID;
                e.pciInfo.subsystemVendorID = group_f0->pciInfo.subsystemVendorID;
            }
        } else {
            e.slot_port = 0;
            counter = 0;
            group_dev = p.deviceNum;
            group_f0 = p.functionNum == 0 ? &e : nullptr;
        }
        prev_bus = p.busNum;
        e.virtual_port = e.bay = e.bay_port = -1;
    }
    return 0;
}

int32_t port_map_deinit(void)
{
    std::free(pEthDeviceTbl);
    pEthDeviceTbl = nullptr;
    ethDeviceCount = 0;
    return 0;
}

// Needs all four hexadecimal parts, as in "0000:04:00.1"; outputs that are null are skipped.
int32_t get_pci_info(const char *pbus_info, unsigned short *ppci_ven, unsigned short *ppci_dev,
                     unsigned short *ppci_sub_ven, unsigned short *ppci_sub_dev)
{
    if (pbus_info == nullptr || pbus_info[0] == '\0')
        return 1;
    unsigned dom = 0, bus = 0, dev = 0, fn = 0;
    if (std::sscanf(pbus_info, "%x:%x:%x.%x", &dom, &bus, &dev, &fn) != 4)
        return 1;
    PETHDEVICE e = find(bus, dev, fn);
    if (e == nullptr)
        return 1;
    if (ppci_ven) *ppci_ven = static_cast<unsigned short>(e->pciInfo.vendorID);
    if (ppci_dev) *ppci_dev = static_cast<unsigned short>(e->pciInfo.deviceID);
    if (ppci_sub_ven) *ppci_sub_ven = static_cast<unsigned short>(e->pciInfo.subsystemVendorID);
    if (ppci_sub_dev) *ppci_sub_dev = static_cast<unsigned short>(e->pciInfo.subsystemID);
    return 0;
}

int32_t get_slot_number(uint32_t bus, uint32_t devfn)
{
    // Undoes the packing done in refresh_nic: 25 is device 3, function 1.
    PETHDEVICE e = find(bus, devfn >> 3, devfn & 7);
    return e == nullptr ? -1 : e->pciInfo.slot;
}

int32_t get_IRQ(uint32_t bus, uint32_t dev, uint32_t func)
{
    PETHDEVICE e = find(bus, dev, func);
    // An IRQ of 255 is reported as 0, like a missing function.
    if (e == nullptr || e->pciInfo.IRQ == 255)
        return 0;
    return e->pciInfo.IRQ;
}

int32_t get_pci_boardname(uint32_t bus, uint32_t dev, uint32_t func, char *pBoardName)
{
    PETHDEVICE e = find(bus, dev, func);
    if (e == nullptr || pBoardName == nullptr)
        return 1;
    // Copies the whole field, so the caller's buffer must be at least that large.
    std::memcpy(pBoardName, e->pciInfo.productName, sizeof e->pciInfo.productName);
    pBoardName[sizeof e->pciInfo.productName - 1] = '\0';
    return 0;
}

int32_t get_slot_bay_info(int32_t bus, int32_t device, int32_t function, int32_t *slot_port)
{
    if (bus < 0 || device < 0 || function < 0 || slot_port == nullptr)
        return 0;
    PETHDEVICE e = find(static_cast<uint32_t>(bus), static_cast<uint32_t>(device),
                        static_cast<uint32_t>(function));
    // Returns 0 even when nothing is found; *slot_port is then untouched. A found position becomes
    // 1-based.
    if (e != nullptr)
        *slot_port = e->slot_port == -1 ? -1 : e->slot_port + 1;
    return 0;
}
