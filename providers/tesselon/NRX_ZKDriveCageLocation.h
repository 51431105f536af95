// Where one drive cage sits.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

// Describes the position of one enclosure on one controller, overriding the path and instance
// calls so that the location is published separately from the cage.
class NRX_ZKDriveCageLocation : public ZKEnclosureObject {
public:
    NRX_ZKDriveCageLocation(Logger &logger, std::string const &nameSpace, int controllerIndex,
                            TesselonEnclosure *enclosure, TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
