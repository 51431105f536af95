// One drive enclosure of a controller.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKStorageEnclosure : public ZKEnclosureObject {
public:
    // The enclosure pointer must not be null, because the constructor dereferences it at once when
    // it calls the base class.
    NRX_ZKStorageEnclosure(Logger &logger, std::string const &nameSpace, int controllerIndex,
                           TesselonEnclosure *enclosure, TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
