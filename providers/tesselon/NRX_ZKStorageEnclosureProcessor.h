// The processor of one drive enclosure.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKStorageEnclosureProcessor : public ZKEnclosureObject {
public:
    // The controller is handed on as a pointer but the enclosure is dereferenced on the way, so
    // enclosure must point to a live object when this runs.
    NRX_ZKStorageEnclosureProcessor(Logger &logger, std::string const &nameSpace,
                                    int controllerIndex, TesselonEnclosure *enclosure,
                                    TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
