// What the six storage alert senders share: the state of a sender (its
// namespace, its own logger and the alert text table of its class), the
// steps every send takes from the alert text row, the indication variables
// and the delivery to the CIM server. The senders differ in their arguments,
// their hardware properties and their traps (TesselonTrap.h).
#pragma once

#include "CIMIndication.h"
#include "CmpiCpp.h"
#include "IndicationDB.h"
#include "Logger.h"

#include <memory>
#include <string>
#include <vector>

namespace NRX::tesselon {

// The class every storage indication names as its system's.
inline constexpr char systemCreationClassName[] = "NRX_ComputerSystem";

// One sender's namespace, logger and table, in that order. The logger is a
// copy of the caller's with ":" and the indication class appended; the table
// is made with it and owned.
class SenderCore {
public:
    // Logs "cxtor" and `creatingText`, then builds the table of `indicationClass`.
    SenderCore(Logger &callerLogger, std::string const &nameSpace,
               std::string const &indicationClass, char const *creatingText);
    // Logs "dxtor", then deletes the table.
    ~SenderCore();
    SenderCore(SenderCore const &) = delete;
    SenderCore &operator=(SenderCore const &) = delete;

    // Looks `eventId` up in the table: without a row, logs the miss and
    // gives null; with one, logs `sendText` followed by the event number and
    // gives a new indication of `indicationClass` in the namespace with the
    // row's severity, the row being left in `row`.
    std::unique_ptr<QVAlertIndication> start(unsigned int eventId, IndDBRec &row,
                                             std::string const &indicationClass,
                                             char const *sendText) const;

    // The alerting element (format 2) when `alertingElementPath` is not
    // empty, then the row's alert texts and numbers with `summary`.
    void describe(QVAlertIndication &indication, IndDBRec const &row, std::string const &summary,
                  std::string const &alertingElementPath) const;

    // Hands the instance to the CIM server under the namespace; a refusal is
    // logged and goes no further.
    void deliver(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiInstance const &instance);

    std::string nameSpace;
    Logger logger;
    std::unique_ptr<IndicationDB> db;
};

// `prefix` followed by `text`, or empty when the text is.
std::string prefixed(char const *prefix, std::string const &text);

// One indication variable: its name, CIM type code and value as text.
struct IndicationVariable {
    char const *name;
    unsigned short type;
    std::string value;
};

// "VariableNames", "VariableTypes" and "VariableValues" of the variables,
// in order.
void addIndicationVariables(CmpiCpp::CmpiInstance &instance,
                            std::vector<IndicationVariable> const &variables);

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
CmpiCpp::CmpiInstance controllerAlertInstance(SenderCore const &core,
                                              QVAlertIndication &indication, IndDBRec const &row,
                                              std::string const &summary,
                                              std::string const &alertingElementPath,
                                              ControllerFacts const &facts,
                                              CmpiCpp::CmpiContext const &ctx);

// The instance of an enclosure or temperature alert before its trap step:
// the row's properties, the alerting element, the enclosure's location,
// serial number and model, and the network addresses.
CmpiCpp::CmpiInstance enclosureAlertInstance(SenderCore const &core, QVAlertIndication &indication,
                                             IndDBRec const &row,
                                             std::string const &alertingElementPath,
                                             std::string const &location,
                                             std::string const &serialNumber,
                                             std::string const &model,
                                             CmpiCpp::CmpiContext const &ctx);

}  // namespace NRX::tesselon
