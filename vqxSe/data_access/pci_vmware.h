// Data access of the PCI slot and function tables: one snapshot of the PCI
// device list and of the SMBIOS system-slot records, taken once at start-up
// and never refreshed, from which every reload rebuilds the same rows.
#pragma once

#include "kesta_snmp.h"
#include "pci.h"
#include "smbios_vmw.h"

#include <span>

void netsnmp_arch_pci_init(void);
void netsnmp_arch_pci_deinit(void);
int netsnmp_arch_pcislot_container_load(netsnmp_container *container);
int netsnmp_arch_pcifunc_container_load(netsnmp_container *container);

// Width code of the slot record that names physical slot `physSlot`
// ("PCI" or "Mezzanine" in its designation) minus 2; 2 when none does.
int get_pci_width(const SMBIOS_SYSTEMSLOT *records, int count, int physSlot);
// The text of a PCI base class and subclass.
const char *get_pci_class_desc(int classCode, int subClassCode);

namespace vqxse {
// The snapshot's PCI functions (empty before netsnmp_arch_pci_init and
// after the deinit), for the module's other tables.
std::span<const PCIDevice> pci_snapshot();
}  // namespace vqxse
