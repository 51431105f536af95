/*
 * Builds one class's alert table when the object is made and answers lookups from it afterwards.
 * The constructor picks a list of row sets by the host's machine name, searches it for the
 * requested class, and has toRecord turn each compiled-in row into an owning record that make
 * appends. When uname fails or no class matches, the table gets one placeholder row instead, so
 * the failure shows only in the log and in later lookups. getRecord scans the rows in the order
 * they were appended.
 */
#include "IndicationDB.h"

#include <sys/utsname.h>

#include <array>
#include <cstring>

#include "IndicationDB_rows.h"

namespace NRX {
namespace {

namespace rows = IndicationDBRows;

// The classes of each row set, in the order their names are compared.
constexpr std::array<rows::ClassRows const*, 18> kNonBastionClasses = {
    &rows::fan,
    &rows::powerSupply,
    &rows::baseServer,
    &rows::cpu,
    &rows::memory,
    &rows::tesselon,
    &rows::tesselonCntlr,
    &rows::storageVolume,
    &rows::diskDrive,
    &rows::storageEnclosure,
    &rows::storageEnclosureTemp,
    &rows::sensor,
    &rows::configRecordLog,
    &rows::ethernet,
    &rows::fcPort,
    &rows::sas,
    &rows::mp,
    &rows::scInstaller,
};

// Must list exactly 18 entries: a missing one would become a null pointer that the constructor's
// loop dereferences. This list has the MCA and SEL logs where the other has sas and scInstaller.
constexpr std::array<rows::ClassRows const*, 18> kBastionClasses = {
    &rows::fanBastion,
    &rows::powerSupplyBastion,
    &rows::baseServerBastion,
    &rows::cpuBastion,
    &rows::memoryBastion,
    &rows::tesselon,
    &rows::tesselonCntlr,
    &rows::storageVolume,
    &rows::diskDriveBastion,
    &rows::storageEnclosure,
    &rows::storageEnclosureTemp,
    &rows::mcaRecordLog,
    &rows::selRecordLog,
    &rows::sensorBastion,
    &rows::configRecordLog,
    &rows::ethernetBastion,
    &rows::fcPort,
    &rows::mpBastion,
};

IndDBRec placeholderRow() {
    return IndDBRec("NONE", 0, "NONE", "NONE", 2, "", "", 0, 0, "", 5, "", "", 0, "", "");
}

IndDBRec toRecord(std::string const& className, rows::RowText const& row) {
    // The conversion is spelled out because a string_view does not convert to std::string
    // implicitly.
    auto text = [](std::string_view view) { return std::string(view); };
    return IndDBRec(className, row.eventId, text(row.providerName), text(row.eventIdText),
                    row.perceivedSeverity, text(row.description), text(row.summary),
                    row.eventCategory, row.eventSubCategory, text(row.otherEventCategory),
                    row.alertType, "", "", row.probableCause, text(row.probableCauseDescription),
                    text(row.recommendedActions));
}

}  // namespace

IndicationDB::IndicationDB(Logger& creatorLogger, std::string const& indicationClass)
    : logger(creatorLogger) {
    logger.appendLogSource(":");
    logger.appendLogSource("IndicationDB");
    logger.info("cxtor()");

    struct utsname host {};
    if (uname(&host) != 0) {
        logger.info("making empty DB for failed uname");
        make(placeholderRow());
        return;
    }

    bool const bastion = std::strcmp(host.machine, "ia64") == 0;
    logger.info(bastion ? "making DB for bastion" : "making DB for non-bastion");
    auto const& classes = bastion ? kBastionClasses : kNonBastionClasses;

    for (rows::ClassRows const* entry : classes) {
        if (entry->className == indicationClass) {
            rows.reserve(entry->rows.size());
            for (rows::RowText const& row : entry->rows) {
                make(toRecord(indicationClass, row));
            }
            // Without this return the placeholder would be appended after the real rows.
            return;
        }
    }

    logger.info("making empty DB for unrecognized provider name %s", indicationClass.c_str());
    make(placeholderRow());
}

IndicationDB::~IndicationDB() { logger.info("dxtor()"); }

void IndicationDB::make(IndDBRec const& row) { rows.push_back(row); }

int IndicationDB::getRecord(int eventId, IndDBRec& out) const {
    logger.info("getRecord for event %d", eventId);
    for (IndDBRec const& row : rows) {
        // For NRX_EthernetIndication on a host other than ia64 the rows begin 100, 2, 3, 1, so
        // event 1 matches on the fourth row.
        if (row.eventId == eventId) {
            logger.info("Found record");
            out = row;
            return 0;
        }
    }
    logger.info("No record found.");
    return 4;
}

}  // namespace NRX
