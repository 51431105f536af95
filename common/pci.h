// The host's PCI function list, built once at agent start-up from the saved
// output of "localcli hardware pci list", the SMBIOS system-slot records and
// the pci.ids-format name databases, then handed out as copies to the MIB
// modules. Names of the maker's own NIC and FC products come from two
// built-in product tables.
#pragma once

#include <cstdint>
#include <pthread.h>
#include <string>
#include <string_view>
#include <vector>

struct PCIDevice {
    int segmentNum;
    int busNum;
    int deviceNum;
    int functionNum;
    int classCode;
    int subClassCode;
    int progIF;
    int deviceID;
    int vendorID;
    int subsystemID;
    int subsystemVendorID;
    int revisionID;
    int cacheLineSize;
    char vendorName[128];
    char productName[128];
    char revisionStr[32];
    int slot;
    int slotType;
    int IRQ;
    int status;
    unsigned BaseAddressReg[6];
    unsigned BARtype[6];
    unsigned BARsize[6];
    char devName[128];
    char busdevfuncStr[16];
    char driverName[128];
    char slotDescr[128];
};

// One usable SMBIOS type-9 record: bus, device/function byte, slot ID.
struct PCI_SLOT_MAP {
    int bus;
    int devfn;
    int slot;
};

// One row of the built-in NIC product table.
struct nic_hw_db {
    int32_t pci_ven;
    int32_t pci_dev;
    int32_t pci_sub_ven;
    int32_t pci_sub_dev;
    const char *poem;
    const char *popt_sku_part_number;
    const char *pspares_part_number;
    const char *pboard_rev;
    const char *pport_type;
    const char *pbus_type;
    int32_t inf_name_len;
    const char *pname;
};

// One row of the built-in FC adapter table.
struct FCA_HBA_LIST {
    uint32_t ulBoardId;  // subsystem vendor in the low 16 bits, subsystem id high
    uint32_t ulHbaApiModelLength;
    char szHbaApiModel[32];
    uint8_t bRegModel;
    char szHbaQVModel[128];
};

inline constexpr int PCI_CLASS_STORAGE = 0x01;
inline constexpr int PCI_CLASS_NETWORK = 0x02;
inline constexpr int PCI_CLASS_BRIDGE = 0x06;

extern pthread_mutex_t pciLibMutex;

int PCIinit();
int PCI_deInit();
int getPciDeviceInfo(PCIDevice **pTbl, unsigned *devCount, int classCode);
int getPCIDeviceSlotNum(int bus, int dev, int fn, unsigned *slot);
int getPCISlotNum(int bus, int dev, int fn, int *slot);
const nic_hw_db *get_nic_hw_info(unsigned ven, unsigned dev, unsigned subven, unsigned subdev);
int getFcaHostCntlrModel(int BoardID, char *pModelName, int *pFCoE);

// Further lookups: 0 found, -1 not initialised or not found. Name buffers
// are at least 128 bytes, the revision text at least 32.
int getPCIDeviceNameFromBusDevFn(int bus, int dev, int fn, char *vendorName, char *productName);
int getPCIDeviceRevisionStr(int bus, int dev, int fn, char *revisionStr);
int getPCIDeviceRevision(int bus, int dev, int fn, int *revision);
int getPCIDevice(int bus, int dev, int fn, PCIDevice *out);
int getPCIDeviceNameFromPCIids(int ven, int dev, int subven, int subdev,
                               char *vendorName, char *productName);
// The first 64 bytes of a function's configuration space from /proc/bus/pci.
int getPCIConfigHeader(int bus, int dev, int fn, unsigned char *header64);

// Pieces of the builder, declared for the tests.
namespace kesta::pci {

struct SlotRecord {  // what the builder needs of one SMBIOS type-9 record
    int slotID;
    int slotType;
    int busNum;
    int devFuncNum;
};

// Slot map from slot records: the records whose bus and device/function are
// both not 0xFF, in order.
std::vector<PCI_SLOT_MAP> build_slot_map(const std::vector<SlotRecord> &records);

// Parses the saved command output into devices (bridges and class 0 dropped);
// names are filled through fill_names. The slot map and records decide slot
// and slot type.
std::vector<PCIDevice> parse_pci_list(std::string_view text,
                                      const std::vector<PCI_SLOT_MAP> &map,
                                      const std::vector<SlotRecord> &records);

// Looks up vendor and product of one pci.ids-format file. sv/sd < 0: device
// alone. Returns true when a device line matched; *sub_matched tells whether
// the subsystem line matched.
bool pci_ids_lookup(const std::string &file, int ven, int dev, int sv, int sd,
                    std::string *vendor, std::string *product, bool *sub_matched);

// Names of one device as the list builder gives them.
void fill_names(PCIDevice &d, const std::string &record_device_name);

// The SMBIOS type-9 records in table order; 0, or -1 when none can be read.
int read_slot_records(std::vector<SlotRecord> *out);

// The built-in product tables (the maker's data; see pci_products.cpp).
const std::vector<nic_hw_db> &nic_product_table();
const std::vector<FCA_HBA_LIST> &fca_product_table();

}  // namespace kesta::pci
