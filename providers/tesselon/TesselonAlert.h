// What the six storage alert senders share beyond every alert sender's
// pieces (AlertSender.h): the alerting element they name only when they
// have one, and the instances of the controller-level and enclosure alerts.
// The senders differ in their arguments, their hardware properties and
// their traps (TesselonTrap.h).
#pragma once

#include "AlertSender.h"
#include "CIMIndication.h"
#include "CmpiCpp.h"
#include "IndicationDB.h"

#include <string>

namespace NRX::tesselon {

// The alerting element (format 2) when `alertingElementPath` is not
// empty, then the row's alert texts and numbers with `summary`.
void describe(AlertSenderCore const &core, QVAlertIndication &indication, IndDBRec const &row,
              std::string const &summary, std::string const &alertingElementPath);

// `prefix` followed by `text`, or empty when the text is.
std::string prefixed(char const *prefix, std::string const &text);

// What the controller and array senders are told of a controller.
struct ControllerFacts {
    std::string const &firmwareVersion;
    std::string const &location;
    std::string const &manufacturer;
    std::string const &serialNumber;
    std::string const &model;
    std::string const &failureDescription;
    unsigned int cacheSizeTotal;  // bytes
    std::string const &cacheSerialNumber;
};

// The instance of a controller-level alert before its trap step: the row's
// properties with `summary`, the alerting element, the controller's
// hardware properties, the network addresses and the three variables of a
// failure description.
CmpiCpp::CmpiInstance controllerAlertInstance(AlertSenderCore const &core,
                                              QVAlertIndication &indication, IndDBRec const &row,
                                              std::string const &summary,
                                              std::string const &alertingElementPath,
                                              ControllerFacts const &facts,
                                              CmpiCpp::CmpiContext const &ctx);

// The instance of an enclosure or temperature alert before its trap step:
// the row's properties, the alerting element, the enclosure's location,
// serial number and model, and the network addresses.
CmpiCpp::CmpiInstance enclosureAlertInstance(AlertSenderCore const &core,
                                             QVAlertIndication &indication, IndDBRec const &row,
                                             std::string const &alertingElementPath,
                                             std::string const &location,
                                             std::string const &serialNumber,
                                             std::string const &model,
                                             CmpiCpp::CmpiContext const &ctx);

}  // namespace NRX::tesselon
