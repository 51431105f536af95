// StorageEnclosureProcessorEnclosureFirmware: Dependent = NRX_ZKStorageEnclosureProcessor;
// Antecedent = NRX_ZKEnclosureFirmware. Its instance adds the software status of the element after
// the references.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKEnclosureFirmware;
class NRX_ZKStorageEnclosureProcessor;

class NRX_ZKStorageEnclosureProcessorEnclosureFirmware : public ManagedAssociation {
public:
    NRX_ZKStorageEnclosureProcessorEnclosureFirmware(Logger &logger, std::string const &nameSpace,
                                                     NRX_ZKStorageEnclosureProcessor *processor,
                                                     NRX_ZKEnclosureFirmware *firmware);

    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
