// One storage controller seen as a storage system, named by the controller's system name; its
// "Identify" blinks every disk of the controller.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKArraySystem : public ZKControllerObject {
public:
    NRX_ZKArraySystem(Logger &logger, std::string const &nameSpace, int controllerIndex,
                      TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;

    // The worker's roll-up of the array system's status; its minimal form
    // keeps the status as it is.
    void manageDynamic(bool sendIndications, CmpiCpp::CmpiContext ctx);

    // The rolled-up status; OK until the roll-up runs.
    int getStatus() const { return _status; }
    // "Identify" with its "Duration": every physical disk of the controller blinks.
    unsigned int Identify(CmpiCpp::CmpiName const &methodName, CmpiCpp::CmpiArgs const &in);

private:
    int _status = 2;
    std::string _statusText = "Array is operating properly";
};

}  // namespace NRX
