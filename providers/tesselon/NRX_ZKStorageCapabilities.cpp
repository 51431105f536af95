/*
 * Builds the CIM description of the redundancy that a storage pool of one controller can offer.
 * getInstance draws on two sets of data held by the controller: it counts the data disks among the
 * last-seen disks, and it reads the PCI slot to name the pool. The redundancy values follow from
 * that count, while the array ID affects only the key and the element name.
 */
#include "NRX_ZKStorageCapabilities.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageCapabilities";

}  // namespace

NRX_ZKStorageCapabilities::NRX_ZKStorageCapabilities(Logger &logger, std::string const &nameSpace,
                                                     int controllerIndex, TesselonZCUArray *array,
                                                     TesselonController *controller)
    : ZKArrayObject(logger, nameSpace, className, controllerIndex, *array, controller)
{
}

std::string NRX_ZKStorageCapabilities::instanceId() const
{
    // Index 1 with array "A" gives "NRX_ZKStorageCapabilities-1-A"; an empty ID drops the last
    // dash too. getPath and getInstance both call this, which keeps key and property equal.
    return className + "-" + std::to_string(_controllerIndex) +
           (_arrayID.empty() ? "" : "-" + _arrayID);
}

CmpiCpp::CmpiObjectPath NRX_ZKStorageCapabilities::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("InstanceID", instanceId());
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKStorageCapabilities::getInstance()
{
    CmpiCpp::CmpiInstance instance =
        CmpiCpp::makeCmpiInstance(managedObjectBroker(), getPath());
    // The count spans the whole controller, not just this array, and passes over disks in any
    // other configuration. The lambda adds to this local by reference, so the code relies on the
    // callback having run when the call returns.
    unsigned int dataDisks = 0;
    _controller->withLastAllPhysicalDisks([&dataDisks](
                                              std::vector<TesselonPhysicalDisk> const &disks) {
        for (TesselonPhysicalDisk const &disk : disks)
            if (disk.getConfiguration() == DISK_CONFIG_DATA)
                ++dataDisks;
    });
    std::string const index = std::to_string(_controllerIndex);
    // Zero is also the value that means embedded, so slotRead has to be tested first; otherwise a
    // failed read that left slot alone would be named "Embedded". Slot 3 gives "in Slot 3", and a
    // negative slot gives "External" with the controller index.
    int slot = 0;
    bool const slotRead = _controller->readLastZKData(
        [&slot](TesselonControllerData const &data) { return data.getPCISlotNumber(slot) == 0; });
    std::string place;
    if (!slotRead)
        place = "UNKNOWN-" + index;
    else if (slot > 0)
        place = "in Slot " + std::to_string(slot);
    else if (slot == 0)
        place = "Embedded " + index;
    else
        place = "External " + index;
    auto const u16 = [](unsigned int v) { return static_cast<unsigned short>(v); };
    unsigned int const dataRedundancy = dataDisks % 2 == 1 ? 1 : 2;
    bool const noSinglePoint = dataDisks >= 2;
    // 0 or 1 data disks give 0, 2 or 3 give 1, and 4 or more give 2. It leaves 0 at the same count
    // at which noSinglePoint turns true, so the two thresholds must move together.
    unsigned int const packageRedundancy = dataDisks < 2 ? 0 : dataDisks < 4 ? 1 : 2;
    instance.addProperty("InstanceID", instanceId());
    instance.addProperty("ElementName", "Tesselon " + place +
                                            (_arrayID.empty() ? "" : ": Array " + _arrayID));
    instance.addProperty("ElementType", u16(5));  // storage pool
    instance.addProperty("DeltaReservationDefault", u16(0));
    instance.addProperty("DeltaReservationMax", u16(0));
    instance.addProperty("DeltaReservationMin", u16(0));
    instance.addProperty("DataRedundancyDefault", u16(dataRedundancy));
    instance.addProperty("DataRedundancyMax", u16(dataRedundancy));
    instance.addProperty("DataRedundancyMin", u16(1));
    instance.addProperty("NoSinglePointOfFailure", noSinglePoint);
    instance.addProperty("NoSinglePointOfFailureDefault", noSinglePoint);
    instance.addProperty("PackageRedundancyDefault", u16(packageRedundancy));
    instance.addProperty("PackageRedundancyMax", u16(packageRedundancy));
    instance.addProperty("PackageRedundancyMin", u16(0));
    return instance;
}

}  // namespace NRX
