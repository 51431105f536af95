// Where the controller sits, seen as the array controller: the text of its location record.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKArrayControllerLocation : public ZKControllerObject {
public:
    NRX_ZKArrayControllerLocation(Logger &logger, std::string const &nameSpace, int controllerIndex,
                                  TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    // Fails with 100 when the location service's two lists differ in length.
    CmpiCpp::CmpiInstance getInstance() override;
};

}  // namespace NRX
