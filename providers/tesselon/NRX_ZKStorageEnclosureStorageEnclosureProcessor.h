// StorageEnclosureStorageEnclosureProcessor: Dependent = NRX_ZKStorageEnclosureProcessor;
// Antecedent = NRX_ZKStorageEnclosure.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKStorageEnclosure;
class NRX_ZKStorageEnclosureProcessor;

// The processor's firmware link also uses the processor as Dependent, so one processor can appear
// in both associations, here with the enclosure as Antecedent and there with the firmware.
class NRX_ZKStorageEnclosureStorageEnclosureProcessor : public ManagedAssociation {
public:
    NRX_ZKStorageEnclosureStorageEnclosureProcessor(Logger &logger, std::string const &nameSpace,
                                                    NRX_ZKStorageEnclosure *enclosure,
                                                    NRX_ZKStorageEnclosureProcessor *processor);
};

}  // namespace NRX
