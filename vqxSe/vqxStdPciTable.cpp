// The system-expansion module's start-up and stop: the PCI snapshot, the
// PCI slot and function tables, then the NVMe disks (which find their
// adapters in the snapshot).
#include "vqxSe.h"

#include "nvme_vmware.h"
#include "pci_vmware.h"

void init_vqxStdPciTable(void)
{
    netsnmp_arch_pci_init();
    initialize_table_vqxSePciSlotTable();
    initialize_table_vqxSePciFunctTable();
    nvme_init();
    init_vqxSePcieDiskTable();
}

void deinit_vqxStdPciTable(void)
{
    netsnmp_arch_pci_deinit();
    nvme_deinit();
}
