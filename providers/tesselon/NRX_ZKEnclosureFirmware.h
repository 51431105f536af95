// The firmware of one drive enclosure that reports a version.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKEnclosureFirmware : public ZKEnclosureObject {
public:
    NRX_ZKEnclosureFirmware(Logger &logger, std::string const &nameSpace, int controllerIndex,
                            TesselonEnclosure *enclosure, TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
