// Data access of the PCIe/NVMe disk table: one scan asks the NVMe driver
// for its adapters and sends each four admin commands (Identify of the
// controller and of namespace 1, the SMART / Health log, the temperature
// threshold); the PCI snapshot gives each adapter's address and bay, the
// SMBIOS device-correlation records its location text. The loader turns a
// scan into rows, compares each row with its previous load and raises the
// traps 1015 to 1018.
#pragma once

#include "kesta_snmp.h"
#include "nvme_lib.h"

#include <cstdint>
#include <ctime>

struct vqxSePcieDisk_entry;

// One adapter of a scan. Texts are terminated; temperatures in Celsius;
// status a condition (2 ok, 3 degraded).
struct nvme_disk_table {
    int bus;
    int dev;
    int func;
    char devname[256];
    char model[256];
    char serialnum[256];
    char fwrev[256];
    char hwloc[256];
    int32_t size;
    int32_t temp;
    int32_t threshold_temp;
    int32_t status;
    int32_t wearStatus;
    int32_t poweronhours;
    int32_t percentused;
    int32_t has_threshold;  // the threshold could be read
    int32_t has_address;    // the PCI snapshot knows the adapter
};

extern nvme_disk_table gNVMeDiskTable[NVME_MAX_ADAPTERS];
extern int gNVMeDiskCount;
// The loader's next own refresh, the check's force flag, the check's next run.
extern std::time_t timeToRefreshNVMe;
extern int forceRefreshNVMe;
extern std::time_t trapRefreshNVMe;
extern int vqxSePcieDiskCondition;

void nvme_init(void);
void nvme_deinit(void);
// One scan into gNVMeDiskTable: the number of adapters with *out set to the
// list, or -1 with *out null when the driver's list cannot be read (the
// caller then changes nothing).
int get_nvme_disks(nvme_disk_table **out);
int get_nvme_device_info(nvme_handle *h, nvme_disk_table *d);
int get_nvme_device_log(nvme_handle *h, nvme_disk_table *d);
int get_nvme_device_temp_threshold(nvme_handle *h, nvme_disk_table *d);
// PCI address and bay of adapter `name` from the snapshot: 0, or -1 (the
// outputs untouched) when no function carries that kernel name.
int get_nvme_pci_info(char *name, int *bus, int *device, int *func, int *bay);
// 1 and the SMBIOS location text (at most 127 characters) in `text` (at
// least 128 bytes), else 0.
int get_nvme_uefi_loc(int bus, int device, int func, char *text);
// Ends `s` at its first character, within the first `len`, that is not a
// letter or digit.
void getStr(char *s, int len);
int netsnmp_arch_pcie_disk_container_load(netsnmp_container *container);
void SendNVMeTrap(int trapID, vqxSePcieDisk_entry *row);
int check_nvme_status(void);
