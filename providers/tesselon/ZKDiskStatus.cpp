/*
 * Turns a physical disk's status value into a health state with matching lists of operational
 * status codes and descriptions, and writes such a row onto a CMPI instance. Extent and drive rows
 * share the tests for path failure, rebuild and secure erase, and differ in how they treat the
 * remaining values from 0x8000 up. Plain values are looked up last, so whatever no earlier test
 * claims ends there.
 */
#include "ZKDiskStatus.h"

#include "ManagedObject.h"

#include <cstdint>

namespace NRX {

namespace {

std::string const operating = "Physical Disk is operating properly";
std::string const failed = "Physical Disk has failed.";
std::string const predicted = "Physical Disk is predicted to fail.";
std::string const degraded = "Physical Disk is degraded.";
std::string const unknown = "Physical Disk Unknown";
std::string const unknownExtended = "Physical Disk has unknown extended status.";

// The rows both tables test first: failed on all paths, rebuilding.
bool firstRows(int32_t status, DiskStatusRow &row)
{
    if (status == 4) {
        row = {25, {6, 32771}, {failed, "Physical Disk has had a failure on all of its paths."}};
        return true;
    }
    if (status == 0x8005) {
        row = {5, {2, 32773}, {operating, "Physical Disk data is being rebuilt."}};
        return true;
    }
    return false;
}

// Secure erase queued, in progress, completed, a path in error, and 0x8004.
bool eraseAndPathRows(int32_t status, DiskStatusRow &row)
{
    // Indexed by status minus 0x8000, so the order must follow the codes: 0x8003 (32771) picks
    // entry 3, the failure on one path.
    static std::string const second[] = {
        "Physical Disk has secure erase queued.",
        "Physical Disk has secure erase in progress.",
        "Physical Disk has completed secure erase.",
        "Physical Disk has had a failure on one of its paths.",
        unknownExtended,
    };
    // Keeps the index within the five texts; widening the range needs a text for each added value.
    if (status < 0x8000 || status > 0x8004)
        return false;
    row = {10, {3, static_cast<unsigned short>(status)}, {degraded, second[status - 0x8000]}};
    return true;
}

// Predicted failure, failed, OK; anything else unknown.
DiskStatusRow plainRows(int32_t status)
{
    switch (status) {
    case 2: return {10, {5}, {predicted}};
    case 3: return {25, {6}, {failed}};
    case 1: return {5, {2}, {operating}};
    default: return {0, {0}, {unknown}};
    }
}

}  // namespace

DiskStatusRow extentStatusRow(TesselonPhysicalDiskStatusEnum status)
{
    int32_t const value = status;
    DiskStatusRow row;
    if (firstRows(value, row) || eraseAndPathRows(value, row))
        return row;
    // Catches every extended value left over, so 0x8006 gives {3, 32774} here, whatever the
    // drive's features. The mask keeps the low 16 bits, which is all the status array's elements
    // hold.
    if (value >= 0x8000)
        return {10, {3, static_cast<unsigned short>(value & 0xFFFF)}, {degraded, unknownExtended}};
    return plainRows(value);
}

DiskStatusRow driveStatusRow(TesselonPhysicalDiskStatusEnum status, bool hasWearGauge,
                             bool controllerAuthenticatesCarriers)
{
    int32_t const value = status;
    DiskStatusRow row;
    if (firstRows(value, row) || eraseAndPathRows(value, row))
        return row;
    // Without a wear gauge 0x8006 falls through to the plain rows and comes out as unknown with
    // health 0, not as degraded as for an extent; 0x8007 does likewise without carrier
    // authentication.
    if (value == 0x8006 && hasWearGauge)
        return {10, {5, 32774}, {predicted, "A Solid State wear out has occurred."}};
    if (value == 0x8007 && controllerAuthenticatesCarriers)
        return {10,
                {3, 32775},
                {"Physical Disk has Degraded.",
                 "The physical drive was not able to be authenticated and could not be "
                 "validated."}};
    return plainRows(value);
}

void addDiskStatus(CmpiCpp::CmpiInstance &instance, DiskStatusRow const &row)
{
    CmpiCpp::CmpiBroker const broker = managedObjectBroker();
    // This count also bounds the reads of the descriptions, so a row needs at least one text per
    // status code, in the same order.
    auto const count = static_cast<unsigned int>(row.operationalStatus.size());
    CmpiCpp::CmpiArray statuses = CmpiCpp::makeCmpiArray(broker, count, CMPI_uint16);
    CmpiCpp::CmpiArray texts = CmpiCpp::makeCmpiArray(broker, count, CMPI_string);
    for (unsigned int i = 0; i < count; ++i) {
        statuses.setElementAt(i, CmpiCpp::CmpiData(row.operationalStatus[i]));
        texts.setElementAt(i, CmpiCpp::CmpiData(row.descriptions[i]));
    }
    instance.addProperty("HealthState", row.healthState);
    instance.addProperty("OperationalStatus", statuses);
    instance.addProperty("StatusDescriptions", texts);
}

}  // namespace NRX
