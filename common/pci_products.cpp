// The maker's NIC and FC adapter product tables. The full rows are product
// data supplied with each release; the build carries the rows below, and a
// device that no row describes keeps the name the PCI databases give it.
#include "pci.h"

namespace kesta::pci {

const std::vector<nic_hw_db> &nic_product_table()
{
    static const std::vector<nic_hw_db> rows = {
        {0x14E4, 0x1657, 0x103C, 0x22BE, "QV", "KN1G4-001", "KN1G4-S01", "A", "RJ45", "PCIe",
         36, "QV Ethernet 1Gb 4-port BaseT Adapter"},
        {0x8086, 0x1572, 0x103C, 0x22FC, "QV", "KN10G2-001", "KN10G2-S01", "B", "SFP+", "PCIe",
         36, "QV Ethernet 10Gb 2-port SFP+ Adapter"},
    };
    return rows;
}

const std::vector<FCA_HBA_LIST> &fca_product_table()
{
    static const std::vector<FCA_HBA_LIST> rows = {
        {0x1957103C, 11, "FC-16G-2P", 80, "QV 16Gb 2-port Fibre Channel Host Bus Adapter"},
        {0x3348103C, 15, "CNA-10G-2P", 82, "QV 10Gb 2-port Converged Network Adapter"},
    };
    return rows;
}

}  // namespace kesta::pci
