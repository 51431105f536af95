// The casts every layer of a provider chain uses to reach the kind of
// provider an operation needs; a missing kind is status 100.
#pragma once

#include "CmpiCpp.h"

namespace NRX {

CmpiCpp::CmpiInstanceProvider *asInstanceProvider(CmpiCpp::CmpiProvider *provider);
CmpiCpp::CmpiAssociationProvider *asAssociationProvider(CmpiCpp::CmpiProvider *provider);
CmpiCpp::CmpiMethodProvider *asMethodProvider(CmpiCpp::CmpiProvider *provider);
CmpiCpp::CmpiIndicationProvider *asIndicationProvider(CmpiCpp::CmpiProvider *provider);

// The factory type every layer takes for the layer below it.
using ProviderFactory = CmpiCpp::CmpiProvider *(*)(CmpiCpp::CmpiBroker const &, Logger &);

}  // namespace NRX
