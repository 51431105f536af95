/*
 * Reports whether one logical disk still has a spare, and remembers the answer between refreshes.
 * manageDynamic asks the controller and stores the status; getInstance only publishes the stored
 * value, so it is as fresh as the last refresh. Before the first refresh it reports the initial 2.
 */
#include "NRX_ZKStorageRedundancySet.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageRedundancySet";

}  // namespace

NRX_ZKStorageRedundancySet::NRX_ZKStorageRedundancySet(Logger &logger, std::string const &nameSpace,
                                                       int controllerIndex,
                                                       TesselonLogicalDisk *disk,
                                                       TesselonController *controller)
    : ZKLogicalObject(logger, nameSpace, className, controllerIndex, *disk, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKStorageRedundancySet::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    // The key rests on the logical disk's serial number alone, without the controller index;
    // getInstance repeats the same text as a property.
    path.addKey("InstanceID", className + "-" + _serialNumber);
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKStorageRedundancySet::getInstance()
{
    CmpiCpp::CmpiInstance instance =
        CmpiCpp::makeCmpiInstance(managedObjectBroker(), getPath());
    instance.addProperty("InstanceID", className + "-" + _serialNumber);
    instance.addProperty("ElementName", "Storage Redundancy Set");
    instance.addProperty("RedundancyStatus", static_cast<unsigned short>(_redundancyStatus));
    instance.addProperty("LoadBalanceAlgorithm", static_cast<unsigned short>(2));  // none
    instance.addProperty("MinNumberNeeded", 0u);
    instance.addProperty("MaxNumberSupported", 0u);
    instance.addProperty("TypeOfSet", uint16Array({5}));  // Limited Sparing
    return instance;
}

void NRX_ZKStorageRedundancySet::manageDynamic(bool sendIndications, CmpiCpp::CmpiContext)
{
    _logger.info("manageDynamic()");
    if (sendIndications)
        _logger.info("indications enabled");
    // Starting from false matters: if the callback does not run because the disk is not found, the
    // status becomes 4.
    bool spareAvailable = false;
    _controller->withLastLogicalDisk(_serialNumber, [&spareAvailable](TesselonLogicalDisk const &disk,
                                                                      int) {
        spareAvailable = disk.getAtLeastOneSpareAvailable();
    });
    int const status = spareAvailable ? 2 : 4;  // Fully Redundant, or Redundancy Lost
    // An unchanged status ends the refresh here, so the change lines are logged once per
    // transition and not at each pass.
    if (status == _redundancyStatus)
        return;
    _logger.info("Redundancy State change, Old: %d New: %d", _redundancyStatus, status);
    // A log line only: the set sends no indication of its own.
    if (sendIndications)
        _logger.info("Send Redundancy State change, Old: %d New: %d", _redundancyStatus, status);
    // Stored last, because the log lines above still need the old value.
    _redundancyStatus = status;
}

}  // namespace NRX
