// Where one drive enclosure sits.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

// It shares its base class with the enclosure itself, so both are built from the same arguments
// and key on the same box index.
class NRX_ZKStorageEnclosureLocation : public ZKEnclosureObject {
public:
    NRX_ZKStorageEnclosureLocation(Logger &logger, std::string const &nameSpace,
                                   int controllerIndex, TesselonEnclosure *enclosure,
                                   TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
