// Debug printers of the decoded SMBIOS records (standard output). Nothing
// in the agents calls them; they are for looking at a host's table by hand.
#include "smbios_vmw.h"

#include <cstdio>

namespace {

// One field line: three blanks, the label padded to a fixed column, a
// colon and the value.
void text(const char *label, const void *value)
{
    // The const void parameter lets both the char and the uint8_t string arrays of the records be
    // passed without a cast at each call. The value must be NUL-terminated, as %s reads until it
    // finds the end.
    std::printf("   %-26s: %s\n", label, static_cast<const char *>(value));
}
// Pads to four hex digits, the full width of the uint16_t values passed here, so 0x1f prints as
// 0x001f and handles line up.
void handle(const char *label, unsigned v) { std::printf("   %-26s: 0x%04x\n", label, v); }
// Taking unsigned widens uint8_t values and bit-fields, so a byte prints as a number and not as a
// character. There is no zero padding: 5 prints as 0x5.
void hex(const char *label, unsigned v) { std::printf("   %-26s: 0x%x\n", label, v); }
void count(const char *label, unsigned v) { std::printf("   %-26s: %u\n", label, v); }

// Turns the 4-bit connection code into a complete output line, with its own indent and newline.
// Null tells the caller that the code is a MEZZ number it must print itself.
const char *connection_text(unsigned c)
{
    if (c == 0)
        return "   Not Connected\n";
    // Has to be tested before the range check below, which would otherwise report 15 as reserved.
    // That leaves 5 to 14 as the reserved codes.
    if (c == 15)
        return "   Switch Port Connects to Embedded Device on Virtual MEZZ\n";
    if (c > 4)
        return "   Reserved Value\n";
    return nullptr;  // 1 to 4: the MEZZ number is printed
}

}  // namespace

// A null array or a count of zero or less prints nothing. The array stays the caller's to free.
void DmiSystemSlot_Print(SMBIOS_SYSTEMSLOT *systemSlots, int slotCount)
{
    // The null test is part of the loop condition, so it runs before the first element is touched.
    for (int i = 0; systemSlots != nullptr && i < slotCount; ++i) {
        const SMBIOS_SYSTEMSLOT &s = systemSlots[i];
        std::printf("System Slot record #%d  (Type %d)\n", i, SMBIOS_TYPE_SYSTEM_SLOT);
        handle("Handle", s.header.wHandle);
        count("Length", s.header.byLength);
        text("designation", s.slotDesignation);
        hex("type", s.slotType);
        hex("busDataWidth", s.dataBusWidth);
        hex("currentUsage", s.currentUsage);
        hex("length", s.slotLength);
        hex("id", s.slotID);
        hex("characteristics1", s.characteristics1);
        hex("characteristics2", s.characteristics2);
        hex("segmentGroupNum", s.segmentGroupNum);
        hex("busNum", s.busNum);
        // Printed as the raw packed byte: 0x1a means device 3 (0x1a >> 3) and function 2 (0x1a &
        // 7).
        hex("devFuncNum", s.devFuncNum);
        std::printf("\n");
    }
}

// Takes no count, so given an array from getSmbiosRecordsByType it prints the first record only.
void DmiBios_Print(SMBIOS_BIOS_INFORMATION *b)
{
    if (b == nullptr)
        return;
    std::printf("SMBios Info record  (Type %d)\n", SMBIOS_TYPE_BIOS);
    text("vendor", b->vendor);
    text("version", b->version);
    text("releaseDate", b->releaseDate);
    hex("address", b->address);
    count("romSize", b->romSize);
    for (int i = 0; i < 8; ++i) {
        char label[32];
        // The longest label, "characteristics[7]", needs 19 bytes with its terminator, so it fits.
        // The buffer is used up by the hex call before the next pass rebuilds it.
        std::snprintf(label, sizeof label, "characteristics[%d]", i);
        hex(label, b->characteristics[i]);
    }
    hex("extCharacteristics1", b->extCharacteristics1);
    hex("extCharacteristics2", b->extCharacteristics2);
    std::printf("\n");
}

// Prints a single record, and leaves out its header, systemUUID and family.
void DmiSystemInfo_print(SMBIOS_SYSTEM_INFORMATION *s)
{
    if (s == nullptr)
        return;
    std::printf("System Information record  (Type %d)\n", SMBIOS_TYPE_SYSTEM);
    text("Manufacturer", s->manufacturer);
    text("Product Name", s->productName);
    text("Version", s->version);
    text("SerialNumber", s->serialNumber);
    hex("Wakeup Type", s->wakeupType);
    text("SKU", s->skuNumber);
}

void DmiQVQRackLocation_Print(RXSMBIOS_VQX_RACK_INFO *r, int n)
{
    for (int i = 0; r != nullptr && i < n; ++i) {
        count("totalEnclosureBays", r[i].totalEnclosureBays);
        count("usedEnclosureBays", r[i].usedEnclosureBays);
        text("rackName", r[i].rackName);
        text("enclosureName", r[i].enclosureName);
        text("enclosureModel", r[i].enclosureModel);
        count("enclosureBayNumber", r[i].enclosureBayNumber);
        text("enclosureSerialNumber", r[i].enclosureSerialNumber);
        std::printf("\n");
    }
}

void DmiQVQBladePortMap_Print(SMBIOS_NIC_PORT_MAP_INFO *p, int n)
{
    for (int i = 0; p != nullptr && i < n; ++i) {
        hex("GbxTableVersion", p[i].byGbxTableVersion);
        count("Total GbXEntries", p[i].byIOBays);
        std::printf("   recordCount %d, maxgbxconnectorentry %d, maxbays %d\n", n,
                    SMBIOS_MAX_GBX_CONNECTOR_ENTRIES, SMBIOS_PORT_MAPS_PER_ENTRY);
        // Walks all four entry slots whatever byIOBays says, giving 32 port blocks per record. In
        // a zeroed array an entry that was never filled shows as Not Connected and Single Wide.
        for (int e = 0; e < SMBIOS_MAX_GBX_CONNECTOR_ENTRIES; ++e) {
            for (int m = 0; m < SMBIOS_PORT_MAPS_PER_ENTRY; ++m) {
                const SMBIOS_PORT_MAP &pm = p[i].GbxConnectorEntry[e].PortMap[m];
                std::printf(" GbxConnectorEntry [%d] portMap[%d]:\n", e, m);
                count("MEZZ Port Number", pm.mezzPortNumber);
                // A non-null text is already a whole line and is printed as it stands. Codes 1 to
                // 4 reach the else branch, where connection 2 gives "MEZZ# 2".
                if (const char *t = connection_text(pm.connection))
                    std::printf("%s", t);
                else
                    std::printf("   Switch Port Connects to MEZZ# %d\n", pm.connection);
                count("Port Offset From SVB Bay", pm.portOffsetFromSVBBay);
                std::printf("%s\n", pm.bayWidth ? "   Bay Width:  Double Wide"
                                                : "   Bay Width:  Single Wide");
            }
        }
    }
}

void DmiQVQServerSystemId_Print(RXSMBIOS_SERV_SYS_ID *p, int n)
{
    // Prints only when there is exactly one record; a count of 0 or of 2 gives no output.
    if (p != nullptr && n == 1)
        text("serverSystemIdStr", p->serverSystemIdStr);
}

void DmiOnboardDevicesEx_Print(SMBIOS_ONBOARD_DEVICES_EX_INFORMATION *d, int n)
{
    for (int i = 0; d != nullptr && i < n; ++i) {
        std::printf("Onboard Devices Extended Information record #%d  (Type %d)\n", i,
                    SMBIOS_TYPE_ONBOARD_DEVICES_EX);
        handle("Handle", d[i].header.wHandle);
        text("Reference Designation", d[i].byReference);
        // The type is a 7-bit field and so at most 0x7f; the enabled flag is held apart from it
        // and prints as 0x0 or 0x1.
        hex("Device Type", d[i].byDeviceType);
        hex("Device Enabled", d[i].byDevEnabled);
        hex("Device Type Instance", d[i].byDevTypeInstance);
        hex("segmentNum", d[i].wSegment);
        hex("busNum", d[i].byBusNumber);
        // Device (5 bits, up to 0x1f) and function (3 bits, up to 0x7) are separate here, whereas
        // the slot printer shows them packed: its devFuncNum 0x1a corresponds to 0x3 and 0x2 in
        // these lines.
        hex("devNum", d[i].byDeviceNumber);
        hex("FuncNum", d[i].byFunctionNumber);
        std::printf("\n");
    }
}

void DmiDeviceCorrelation_Print(RXSMBIOS_DEVICE_COR *d, int n)
{
    for (int i = 0; d != nullptr && i < n; ++i) {
        // Bound by reference because each record carries four 128-byte strings that need not be
        // copied.
        const RXSMBIOS_DEVICE_COR &c = d[i];
        std::printf("Device Correlation record #%d  (Type %d)\n", i,
                    SMBIOS_TYPE_DEVICE_CORRELATION);
        handle("Handle", c.header.wHandle);
        handle("Device Handle", c.devHandle);
        handle("SMBus Handle", c.smbusHandle);
        handle("PCI Vendor ID", c.pciVendor);
        handle("PCI Device ID", c.pciDevice);
        handle("PCI SubVendor ID", c.pciSubVen);
        handle("PCI SubDevice ID", c.pciSubDev);
        hex("PCI Class Code", c.pciClass);
        hex("PCI SubClass Code", c.pciSubClass);
        handle("Parent Handle", c.parentHandle);
        hex("Flags", c.flags);
        hex("Device Type", c.devType);
        hex("Device Location", c.devLoc);
        hex("Device Instance", c.devInst);
        hex("Device SubInstance", c.devSubInst);
        hex("Bay", c.bay);
        hex("Enclosure", c.enc);
        // Uses the same four-digit form as the Handle line of DmiSystemSlot_Print, so the two
        // listings can be compared by eye.
        handle("AssociatedType9Handle", c.map2dev);
        text("UEFI Device Path", c.uefiPath);
        text("UEFI DevicStructrdName", c.uefiName);
        text("UEFI Device Name", c.Name);
        text("UEFI Location", c.uefiLoc);
        std::printf("\n");
    }
}

void DmiFWInventory_Print(RXSMBIOS_FW_INV *f, int n)
{
    for (int i = 0; f != nullptr && i < n; ++i) {
        std::printf("Firmware Inventory record #%d  (Type %d)\n", i, SMBIOS_TYPE_FW_INVENTORY);
        handle("Handle", f[i].header.wHandle);
        handle("Device Handle", f[i].devHandle);
        // Printed directly because the version is a 32-bit value: it is padded to eight digits, so
        // 0x1020A00 appears as 0x01020A00, where the handle helper pads to four only.
        std::printf("   %-26s: 0x%08X\n", "FW Package Version", f[i].fwPackageVer);
        text("FW Package Version Str", f[i].fwPackageVerStr);
        std::printf("\n");
    }
}

// Only reads the rows and frees nothing, so it can be given the internal table from
// getKestaFwTable as well as a table built by getFwTable, which the caller still has to free.
void KestaFwTable_Print(KESTA_FW_TBL *t, int n)
{
    for (int i = 0; t != nullptr && i < n; ++i) {
        std::printf("KESTA Firmware Table Entry [%d]\n", i);
        std::printf("   FW Package Version Str: %s\n", t[i].fwPackageVerStr);
        std::printf("   Device Name:            %s\n", t[i].Name);
        std::printf("   Device UEFI Path:       %s\n", t[i].uefiLoc);
        std::printf("   PCI Bus Number:         0x%x\n", t[i].busNumber);
        std::printf("   PCI Device Number:      0x%x\n", t[i].deviceNumber);
        std::printf("   PCI Funciton Number:    0x%x\n", t[i].functionNumber);
        std::printf("\n");
    }
}
