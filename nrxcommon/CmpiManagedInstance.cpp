/*
 * Supplies the defaults for managed objects: an extrinsic method call ends in a thrown CmpiStatus,
 * and associations report unknown ends, leaving the passed structure untouched.
 */
#include "CmpiManagedInstance.h"

namespace NRX {

CmpiManagedInstance::~CmpiManagedInstance() = default;

void CmpiManagedInstance::invokeMethod(CmpiCpp::CmpiName const &, CmpiCpp::CmpiArgs const &,
                                       CmpiCpp::CmpiMethodResult &)
{
    throw CmpiCpp::CmpiStatus(CMPI_RC_ERR_METHOD_NOT_FOUND);
}

bool CmpiManagedInstanceAssociation::getKnownEnds(AssociationEnds &) { return false; }

bool CmpiManagedInstanceMultiAssociation::getKnownEnds(AssociationEnds &) { return false; }

}  // namespace NRX
