/*
 * Makes an enclosure processor a component of its array system, leaving storage of the pair to the
 * association base.
 */
#include "NRX_ZKArraySystemStorageEnclosureProcessor.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKStorageEnclosureProcessor.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKArraySystemStorageEnclosureProcessor";

}  // namespace

// The part is the processor, not the enclosure itself, and each processor needs its own
// association object.
NRX_ZKArraySystemStorageEnclosureProcessor::NRX_ZKArraySystemStorageEnclosureProcessor(
    Logger &logger, std::string const &nameSpace, NRX_ZKArraySystem *arraySystem,
    NRX_ZKStorageEnclosureProcessor *processor)
    : ManagedAssociation(logger, nameSpace, className,
                         AssociationEnd("GroupComponent", arraySystem),
                         AssociationEnd("PartComponent", processor))
{
}

}  // namespace NRX
