/*
 * Publishes a three-way association between an initiator endpoint, a target endpoint and a logical
 * unit. It keeps pointers to the end objects and asks them for their paths whenever its own path,
 * instance or associated paths are wanted. Initiator, target, logical unit is the order used
 * throughout.
 */
#include "NRX_ZKSCSIInitiatorTargetLogicalUnitPath.h"

#include "NRX_ZKISASSCSIProtocolEndpoint.h"
#include "NRX_ZKStorageExtent.h"
#include "NRX_ZKTSASSCSIProtocolEndpoint.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKSCSIInitiatorTargetLogicalUnitPath";

}  // namespace

// The ends are dereferenced on later calls, so they must be non-null and outlive this object.
NRX_ZKSCSIInitiatorTargetLogicalUnitPath::NRX_ZKSCSIInitiatorTargetLogicalUnitPath(
    Logger &logger, std::string const &nameSpace, NRX_ZKISASSCSIProtocolEndpoint *initiator,
    NRX_ZKTSASSCSIProtocolEndpoint *target, NRX_ZKStorageExtent *logicalUnit,
    TesselonController *controller)
    : ManagedObject(logger, nameSpace, className), _initiator(initiator), _target(target),
      _logicalUnit(logicalUnit), _controller(controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKSCSIInitiatorTargetLogicalUnitPath::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("Initiator", _initiator->getPath());
    path.addKey("Target", _target->getPath());
    path.addKey("LogicalUnit", _logicalUnit->getPath());
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKSCSIInitiatorTargetLogicalUnitPath::getInstance()
{
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(managedObjectBroker(), getPath());
    instance.addProperty("Initiator", _initiator->getPath());
    instance.addProperty("Target", _target->getPath());
    instance.addProperty("LogicalUnit", _logicalUnit->getPath());
    // Asked of the target on each call, so it is not fixed at construction.
    instance.addProperty("State", static_cast<unsigned int>(_target->getPathStatus()));
    return instance;
}

std::vector<CmpiCpp::CmpiObjectPath>
NRX_ZKSCSIInitiatorTargetLogicalUnitPath::getAssociatedPaths(CmpiCpp::CmpiObjectPath const &end)
{
    // Each path is built once, so the loops below compare and copy the same three values.
    CmpiCpp::CmpiObjectPath const ends[] = {_initiator->getPath(), _target->getPath(),
                                            _logicalUnit->getPath()};
    std::vector<CmpiCpp::CmpiObjectPath> others;
    for (auto const &candidate : ends) {
        // Given the target's path, for example, the result is the initiator's and the logical
        // unit's.
        if (end == candidate) {
            for (auto const &other : ends)
                if (&other != &candidate)
                    others.push_back(other);
            return others;
        }
    }
    return others;
}

bool NRX_ZKSCSIInitiatorTargetLogicalUnitPath::getKnownEnds(AssociationEnds &ends)
{
    // Gives the objects themselves, in key order.
    ends.objects = {_initiator, _target, _logicalUnit};
    return true;
}

}  // namespace NRX
