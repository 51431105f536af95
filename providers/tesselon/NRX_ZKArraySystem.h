// One storage controller seen as a storage system, named by the controller's
// system name. Its status rolls up the controller, its logical drives, its
// enclosures and its physical drives as last seen; its "Identify" blinks
// every disk of the controller.
#pragma once

#include "ZKObject.h"

#include <string>

namespace NRX {

class NRX_ZKArraySystem : public ZKControllerObject {
public:
    NRX_ZKArraySystem(Logger &logger, std::string const &nameSpace, int controllerIndex,
                      TesselonController *controller);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;

    // The worker's roll-up over the controller's last-seen snapshots: the
    // worst of what it finds, with the text of what set it. The stored
    // text changes only with the status. The context is not used.
    void manageDynamic(bool sendIndications, CmpiCpp::CmpiContext ctx);

    // The rolled-up status; OK until the roll-up runs.
    int getStatus() const { return _status; }
    std::string getStatusText() const { return _statusText; }
    // "Identify" with its "Duration": every physical disk of the controller blinks.
    unsigned int Identify(CmpiCpp::CmpiName const &methodName, CmpiCpp::CmpiArgs const &in);

private:
    int _status;
    std::string _statusText;
};

}  // namespace NRX
