/*
 * Says that an enclosure processor depends on the enclosure it belongs to. The constructor only
 * names the two ends, and the instance is left wholly to ManagedAssociation, with no properties
 * added here.
 */
#include "NRX_ZKStorageEnclosureStorageEnclosureProcessor.h"

#include "NRX_ZKStorageEnclosure.h"
#include "NRX_ZKStorageEnclosureProcessor.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageEnclosureStorageEnclosureProcessor";

}  // namespace

NRX_ZKStorageEnclosureStorageEnclosureProcessor::NRX_ZKStorageEnclosureStorageEnclosureProcessor(
    Logger &logger, std::string const &nameSpace, NRX_ZKStorageEnclosure *enclosure,
    NRX_ZKStorageEnclosureProcessor *processor)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Dependent", processor),
                         AssociationEnd("Antecedent", enclosure))
{
}

}  // namespace NRX
