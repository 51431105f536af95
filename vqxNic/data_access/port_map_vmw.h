// Map of the host's network-class PCI functions, built once from the PCI
// device list: PCI ids, slot, IRQ, product name and the port number of a
// function within its multi-function device.
#pragma once

#include <cstdint>

#include "pci.h"

struct _ethDevSt {
    PCIDevice pciInfo;
    int32_t slot_port;  // 0-based position within its device
    int32_t virtual_port;
    int32_t bay;
    int32_t bay_port;
};
typedef _ethDevSt *PETHDEVICE;

extern PETHDEVICE pEthDeviceTbl;

int32_t port_map_init(void);
int32_t port_map_deinit(void);
int32_t get_pci_info(const char *pbus_info, unsigned short *ppci_ven, unsigned short *ppci_dev,
                     unsigned short *ppci_sub_ven, unsigned short *ppci_sub_dev);
int32_t get_slot_number(uint32_t bus, uint32_t devfn);
int32_t get_IRQ(uint32_t bus, uint32_t dev, uint32_t func);
int32_t get_pci_boardname(uint32_t bus, uint32_t dev, uint32_t func, char *pBoardName);
int32_t get_slot_bay_info(int32_t bus, int32_t device, int32_t function, int32_t *slot_port);
