/*
 * Turns a general provider pointer into the interface that one operation needs, or throws. The
 * four public functions differ only in target type and message. All of them go through castTo,
 * which treats a null pointer like a provider of the wrong kind, so a caller never gets null back.
 */
#include "ProviderCasts.h"

namespace NRX {

namespace {

template <class Kind>
Kind *castTo(CmpiCpp::CmpiProvider *provider, char const *message)
{
    Kind *kind = provider ? dynamic_cast<Kind *>(provider) : nullptr;
    if (!kind)
        throw CmpiCpp::CmpiStatus(CMPI_RC_ERROR_SYSTEM, message);
    return kind;
}

}  // namespace

CmpiCpp::CmpiInstanceProvider *asInstanceProvider(CmpiCpp::CmpiProvider *p)
{
    return castTo<CmpiCpp::CmpiInstanceProvider>(p, "Not an instance provider");
}

CmpiCpp::CmpiAssociationProvider *asAssociationProvider(CmpiCpp::CmpiProvider *p)
{
    return castTo<CmpiCpp::CmpiAssociationProvider>(p, "Not an association provider");
}

CmpiCpp::CmpiMethodProvider *asMethodProvider(CmpiCpp::CmpiProvider *p)
{
    return castTo<CmpiCpp::CmpiMethodProvider>(p, "Not a method provider");
}

CmpiCpp::CmpiIndicationProvider *asIndicationProvider(CmpiCpp::CmpiProvider *p)
{
    return castTo<CmpiCpp::CmpiIndicationProvider>(p, "Not an indication provider");
}

}  // namespace NRX
