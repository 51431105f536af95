// The system-expansion module's start-up and stop: the PCI snapshot and the
// PCI slot and function tables.
#include "vqxSe.h"

#include "pci_vmware.h"

void init_vqxStdPciTable(void)
{
    netsnmp_arch_pci_init();
    initialize_table_vqxSePciSlotTable();
    initialize_table_vqxSePciFunctTable();
}

void deinit_vqxStdPciTable(void)
{
    netsnmp_arch_pci_deinit();
}
