// The SMBIOS system-slot records the PCI list needs for its slot map.
#include "pci.h"

#include <cstdlib>
#include <memory>

#include "smbios_vmw.h"

namespace kesta::pci {

int read_slot_records(std::vector<SlotRecord> *out)
{
    out->clear();
    unsigned char *raw = nullptr;
    int count = 0;
    if (getSmbiosRecordsByType(9, &raw, &count) != 0 || raw == nullptr) {
        std::free(raw);
        return -1;
    }
    std::unique_ptr<SMBIOS_SYSTEMSLOT, decltype(&std::free)> slots(
        reinterpret_cast<SMBIOS_SYSTEMSLOT *>(raw), &std::free);
    for (int i = 0; i < count; ++i) {
        const SMBIOS_SYSTEMSLOT &s = slots.get()[i];
        out->push_back({s.slotID, s.slotType, s.busNum, s.devFuncNum});
    }
    return 0;
}

}  // namespace kesta::pci
