/*
 * Links firmware, as the antecedent, to the enclosure processor that depends on it. Unlike a plain
 * association, it extends the instance: the base class builds it first, then the software status
 * is added to that same object.
 */
#include "NRX_ZKStorageEnclosureProcessorEnclosureFirmware.h"

#include "NRX_ZKEnclosureFirmware.h"
#include "NRX_ZKStorageEnclosureProcessor.h"
#include "ZKObject.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageEnclosureProcessorEnclosureFirmware";

}  // namespace

NRX_ZKStorageEnclosureProcessorEnclosureFirmware::NRX_ZKStorageEnclosureProcessorEnclosureFirmware(
    Logger &logger, std::string const &nameSpace, NRX_ZKStorageEnclosureProcessor *processor,
    NRX_ZKEnclosureFirmware *firmware)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Dependent", processor),
                         AssociationEnd("Antecedent", firmware))
{
}

CmpiCpp::CmpiInstance NRX_ZKStorageEnclosureProcessorEnclosureFirmware::getInstance()
{
    // The qualified name selects the base version; an unqualified call would recurse into this
    // override.
    CmpiCpp::CmpiInstance instance = ManagedAssociation::getInstance();
    addElementSoftwareStatus(instance);
    return instance;
}

}  // namespace NRX
