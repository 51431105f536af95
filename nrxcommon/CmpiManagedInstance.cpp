#include "CmpiManagedInstance.h"

namespace NRX {

CmpiManagedInstance::~CmpiManagedInstance() = default;

void CmpiManagedInstance::invokeMethod(CmpiCpp::CmpiName const &, CmpiCpp::CmpiArgs const &,
                                       CmpiCpp::CmpiMethodResult &)
{
    throw CmpiCpp::CmpiStatus(CMPI_RC_ERR_METHOD_NOT_FOUND);
}

}  // namespace NRX
