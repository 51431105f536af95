// The association of one system firmware image (Antecedent) with the
// computer system (Dependent), with its upgrade condition and whether the
// image is the one the server runs. Both ends are paths copied when it was
// made.
#pragma once

#include "BaseServerObject.h"
#include "SFWMRA.h"

namespace NRX {

class NRX_SystemElementFirmwareIdentity : public BaseServerAssociation {
public:
    NRX_SystemElementFirmwareIdentity(Logger const &logger, std::string const &nameSpace,
                                      SFWMRADataObject const &record,
                                      CmpiCpp::CmpiObjectPath const &dependent,
                                      CmpiCpp::CmpiObjectPath const &antecedent);

    CmpiCpp::CmpiInstance getInstance() override;

private:
    SFWMRADataObject _record;
};

}  // namespace NRX
