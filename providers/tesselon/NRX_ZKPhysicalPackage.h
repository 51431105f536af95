// The controller board as the package of the array system, tagged with the system name.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKPhysicalPackage : public ZKControllerObject {
public:
    NRX_ZKPhysicalPackage(Logger &logger, std::string const &nameSpace, int controllerIndex,
                          TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
};

// "Tesselon in Slot 3", "Tesselon Embedded", ...: the caption of the
// controller's packages and product, which have no word of their own for an
// external location ("Tesselon Unknown " when the location cannot be read).
std::string makePackageCaption(TesselonControllerData const &data);

// The instance both controller packages publish on `path` (keys
// CreationClassName and Tag): the board's serial number, make and model.
// The array system's package names its caption before the serial number,
// the array controller's after it.
enum class PackageCaption { BeforeSerial, AfterSerial };
CmpiCpp::CmpiInstance makeControllerPackageInstance(CmpiCpp::CmpiObjectPath const &path,
                                                    TesselonControllerData const &data,
                                                    PackageCaption caption);

}  // namespace NRX
