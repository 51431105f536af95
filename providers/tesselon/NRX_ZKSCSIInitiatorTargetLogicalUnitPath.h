// The path from a controller-side SAS endpoint through a drive-side one to
// the disk's extent: one three-ended association per matching pair.
#pragma once

#include "ManagedObject.h"

#include <string>
#include <vector>

class TesselonController;

namespace NRX {

class NRX_ZKISASSCSIProtocolEndpoint;
class NRX_ZKTSASSCSIProtocolEndpoint;
class NRX_ZKStorageExtent;

class NRX_ZKSCSIInitiatorTargetLogicalUnitPath
    : public ManagedObject<CmpiManagedInstanceMultiAssociation> {
public:
    NRX_ZKSCSIInitiatorTargetLogicalUnitPath(Logger &logger, std::string const &nameSpace,
                                             NRX_ZKISASSCSIProtocolEndpoint *initiator,
                                             NRX_ZKTSASSCSIProtocolEndpoint *target,
                                             NRX_ZKStorageExtent *logicalUnit,
                                             TesselonController *controller);

    // Keys and references Initiator, Target, LogicalUnit; the instance adds
    // the state of the drive path.
    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
    // For one end, the two others in key order; an empty list otherwise.
    std::vector<CmpiCpp::CmpiObjectPath>
    getAssociatedPaths(CmpiCpp::CmpiObjectPath const &end) override;
    // Its three end objects.
    bool getKnownEnds(AssociationEnds &ends) override;

private:
    NRX_ZKISASSCSIProtocolEndpoint *_initiator;  // ends: the collection's
    NRX_ZKTSASSCSIProtocolEndpoint *_target;
    NRX_ZKStorageExtent *_logicalUnit;
    TesselonController *_controller;  // the data library's; not owned
};

}  // namespace NRX
