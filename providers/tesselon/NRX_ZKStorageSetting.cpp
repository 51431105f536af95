/*
 * Describes the redundancy settings of one logical disk. The path comes from the stored serial
 * number, while the property values are derived from the tolerance of the last-seen disk. That
 * tolerance passes through logicalRedundancy, the same table the volume uses, and each result is
 * published as goal, maximum and minimum alike.
 */
#include "NRX_ZKStorageSetting.h"

#include "NRX_ZKStorageVolume.h"
#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageSetting";

}  // namespace

NRX_ZKStorageSetting::NRX_ZKStorageSetting(Logger &logger, std::string const &nameSpace,
                                           int controllerIndex, TesselonLogicalDisk *disk,
                                           TesselonController *controller)
    : ZKLogicalObject(logger, nameSpace, className, controllerIndex, *disk, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKStorageSetting::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("InstanceID", className + "-" + _serialNumber);
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKStorageSetting::getInstance()
{
    CmpiCpp::CmpiInstance instance =
        CmpiCpp::makeCmpiInstance(managedObjectBroker(), getPath());
    // The properties are filled in while the last-seen disk is at hand; the callback captures the
    // instance by reference, so the additions remain after it returns.
    readLastSeenLogical([&](TesselonLogicalDisk const &disk, long) {
        instance.addProperty("InstanceID", className + "-" + _serialNumber);
        instance.addProperty("ChangeableType", static_cast<unsigned short>(0));
        instance.addProperty("DeltaReservationGoal", static_cast<unsigned char>(0));
        instance.addProperty("DeltaReservationMax", static_cast<unsigned char>(0));
        instance.addProperty("DeltaReservationMin", static_cast<unsigned char>(0));
        TesselonLogicalToleranceEnum const tolerance = disk.getTolerance();
        int const level = static_cast<int>(tolerance);
        instance.addProperty("ElementName", TesselonLogicalDisk::toleranceToStr(tolerance));
        // Tolerance values 0 and 1 give false, and 2 and above give true.
        instance.addProperty("NoSinglePointOfFailure", level > 1);
        // The goals stop at the RAID levels below 10.
        LogicalRedundancy const redundancy = level <= 9 ? logicalRedundancy(level)
                                                        : LogicalRedundancy{-1, -1};
        // A value of -1 marks a redundancy that is left out. Tolerance 5 maps to {1, 1}, so all
        // three DataRedundancy properties are 1; tolerance 10 is cut off above and adds none.
        for (char const *form : {"Goal", "Max", "Min"})
            if (redundancy.data >= 0)
                instance.addProperty(std::string("DataRedundancy") + form,
                                     static_cast<unsigned short>(redundancy.data));
        // The package value is tested on its own with >= 0, because 0 is a real value: tolerance 1
        // maps to {1, 0} and publishes 0 here.
        for (char const *form : {"Goal", "Max", "Min"})
            if (redundancy.package >= 0)
                instance.addProperty(std::string("PackageRedundancy") + form,
                                     static_cast<unsigned short>(redundancy.package));
    });
    return instance;
}

}  // namespace NRX
