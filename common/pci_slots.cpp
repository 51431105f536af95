// The SMBIOS system-slot records the PCI list needs for its slot map.
#include "pci.h"

namespace kesta::pci {

int read_slot_records(std::vector<SlotRecord> *out)
{
    out->clear();
    // Filled from the SMBIOS reader's type-9 records once that reader is
    // part of this library; until then no slot map is built and every slot
    // comes from the command output.
    return -1;
}

}  // namespace kesta::pci
