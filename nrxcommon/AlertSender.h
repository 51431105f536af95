// What every alert indication sender shares, whichever provider it belongs
// to: its state (namespace, own logger, the alert text table of its class),
// the row look-up that starts a send, the row's alert texts and numbers,
// the indication variables, the pieces every trap mirrored to the management
// processor has, and the delivery to the CIM server. The senders differ in
// their arguments, their hardware properties and their trap tables.
#pragma once

#include "CIMIndication.h"
#include "CmpiCpp.h"
#include "IndicationDB.h"
#include "Logger.h"
#include "varbind.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace NRX {

// The class every alert names as its system's.
inline constexpr char alertSystemCreationClassName[] = "NRX_ComputerSystem";

// One sender's namespace, logger and table, in that order. The logger is a
// copy of the caller's with ":" and the indication class appended; the table
// is made with it and owned.
class AlertSenderCore {
public:
    // Logs "cxtor" and `creatingText`, then builds the table of `indicationClass`.
    AlertSenderCore(Logger &callerLogger, std::string const &nameSpace,
                    std::string const &indicationClass, char const *creatingText);
    // Logs "dxtor", then deletes the table.
    ~AlertSenderCore();
    AlertSenderCore(AlertSenderCore const &) = delete;
    AlertSenderCore &operator=(AlertSenderCore const &) = delete;

    // Looks `eventId` up in the table: without a row, logs the miss and
    // gives null; with one, logs `sendText` followed by the event number and
    // gives a new indication of `indicationClass` in the namespace with the
    // row's severity, the row being left in `row`.
    std::unique_ptr<QVAlertIndication> start(unsigned int eventId, IndDBRec &row,
                                             std::string const &indicationClass,
                                             char const *sendText) const;

    // The row's alert texts and numbers with `summary`, and the system's
    // class; the alerting element is the sender's own.
    void describe(QVAlertIndication &indication, IndDBRec const &row,
                  std::string const &summary) const;

    // Hands the instance to the CIM server under the namespace; a refusal is
    // logged and goes no further.
    void deliver(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiInstance const &instance);

    std::string nameSpace;
    Logger logger;
    std::unique_ptr<IndicationDB> db;
};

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

// The two records every trap carries: the trap flags (11 OID components,
// no instance suffix) and this host's name (8 components, no trailing 0).
varbind trapFlagsRecord(std::int32_t flags);
varbind sysNameRecord(std::string const &hostName);

// The text of trap `number`'s OID, the first element of "IndicationOIDs".
std::string trapOidText(unsigned int number);

// "IndicationOIDs" of an alert without a trap: "-1" first, the other
// `elements` - 1 elements unset.
void addNoTrapOids(CmpiCpp::CmpiInstance &instance, unsigned int elements);

// Hands trap `number` with its records, in order, to the management
// processor and logs the outcome; a refusal stops nothing.
void passTrapThrough(Logger &logger, unsigned int number, std::vector<varbind> const &records);

}  // namespace NRX
