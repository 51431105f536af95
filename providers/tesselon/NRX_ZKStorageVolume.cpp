/*
 * Presents one logical disk as a storage volume and lets a caller blink its drives. getInstance
 * reads the last-seen disk once and derives size, redundancy, health and optional cache details
 * from it. Identify takes a different route: it looks the disk up again and resolves its member
 * drives at call time. The redundancy table here also serves the storage setting.
 */
#include "NRX_ZKStorageVolume.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageVolume";

// Translates a disk status into general status, text and health. The failed and degraded branches
// also publish the original code as a second array entry, along with its text; the other branches
// give one entry.
void addStatus(CmpiCpp::CmpiInstance &instance, TesselonLogicalDiskStatusEnum status)
{
    unsigned int const s = static_cast<unsigned int>(status);
    // The 16-bit form still holds the codes tested below, the highest being 32792, so narrowing
    // does not change them.
    auto const value = static_cast<unsigned short>(s);
    std::string const extended =
        std::string("Logical Disk Extended Status: ") + TesselonLogicalDisk::statusToStr(status);
    // Health stays 0 unless a branch sets it, which is the value that goes with the unknown
    // status.
    unsigned short health = 0;
    if (s == 4 || s == 32782 || s == 32784) {
        instance.addProperty("OperationalStatus", uint16Array({6, value}));
        instance.addProperty("StatusDescriptions",
                             stringArray({"Logical Disk has failed.", extended}));
        health = 25;
    } else if ((s >= 32768 && s <= 32781) || s == 32785 || s == 32786 ||
               (s >= 32789 && s <= 32792)) {
        // A status of 32772 ends up here: it publishes {3, 32772}, two descriptions and health 10.
        instance.addProperty("OperationalStatus", uint16Array({3, value}));
        instance.addProperty("StatusDescriptions",
                             stringArray({"Logical Disk is degraded", extended}));
        health = 10;
    } else if (s == 2 || s == 32787 || s == 32788) {
        addOneStatus(instance, 2, "Logical Disk is operating properly");
        health = 5;
    } else if (s == 3) {
        // Status 3 counts as failed like the codes of the first branch, but carries neither the
        // extended text nor the raw code.
        addOneStatus(instance, 6, "Logical Disk has failed.");
        health = 25;
    } else {
        // Any code not matched above, such as 0 or 32793, is reported as unknown rather than as
        // healthy.
        addOneStatus(instance, 0, "Logical Disk Unknown");
    }
    instance.addProperty("HealthState", health);
}

}  // namespace

// The argument is the numeric value of the tolerance enum. Both callers treat a negative member as
// a property to leave out, so new cases must keep -1 for that purpose.
LogicalRedundancy logicalRedundancy(int tolerance)
{
    switch (tolerance) {
    // Package redundancy 0 is a real value and gets published, unlike -1.
    case 1:
        return {1, 0};
    case 2:
    case 3:
    case 6:
    case 10:
    case 11:
        return {2, 1};
    case 4:
    case 5:
        return {1, 1};
    case 7:
    case 8:
    case 9:
        return {1, 2};
    // Covers 0, negative numbers and values above 11, so an unfamiliar tolerance publishes no
    // redundancy instead of a wrong one.
    default:
        return {-1, -1};
    }
}

// The accelerator status is taken from the disk once, at construction. The disk pointer must not
// be null, as it is dereferenced here.
NRX_ZKStorageVolume::NRX_ZKStorageVolume(Logger &logger, std::string const &nameSpace,
                                         int controllerIndex, TesselonLogicalDisk *disk,
                                         TesselonController *controller)
    : ZKLogicalObject(logger, nameSpace, className, controllerIndex, *disk, controller),
      _acceleratorStatus(disk->getAcceleratorStatus())
{
}

CmpiCpp::CmpiObjectPath NRX_ZKStorageVolume::getPath()
{
    // The path comes from a shared helper that needs only the system name and serial number, so it
    // can be built without finding the disk.
    return getStorageVolumePath(systemName(), _serialNumber);
}

CmpiCpp::CmpiInstance NRX_ZKStorageVolume::getInstance()
{
    CmpiCpp::CmpiInstance instance =
        CmpiCpp::makeCmpiInstance(managedObjectBroker(), getPath());
    // This value is the one kept since construction, whereas the disk properties below come from
    // the last-seen data.
    instance.addProperty("Accelerator", static_cast<unsigned short>(_acceleratorStatus));
    std::string const system = systemName();
    readLastSeenLogical([&](TesselonLogicalDisk const &disk, long at) {
        instance.addProperty("SystemCreationClassName", ZKArraySystemClassName);
        instance.addProperty("CreationClassName", className);
        instance.addProperty("SystemName", system);
        instance.addProperty("DeviceID", _serialNumber);
        instance.addProperty("Name", disk.getSerialNumber());
        instance.addProperty("NameFormat", static_cast<unsigned short>(2));
        instance.addProperty("ConsumableBlocks", static_cast<unsigned long long>(0));
        instance.addProperty("BlockSize", static_cast<unsigned long long>(disk.getBlockSize()));
        instance.addProperty("DeltaReservation", static_cast<unsigned char>(0));
        instance.addProperty("NumberOfBlocks",
                             static_cast<unsigned long long>(disk.getTotalBlocks()));
        instance.addProperty("IsBasedOnUnderlyingRedundancy", false);
        TesselonLogicalToleranceEnum const tolerance = disk.getTolerance();
        int const level = static_cast<int>(tolerance);
        instance.addProperty("FaultTolerance", static_cast<unsigned short>(level));
        // Volume numbers start at 0 in the data and at 1 in the name: number 0 becomes "Logical
        // Volume 1", followed by the tolerance text in brackets.
        instance.addProperty("ElementName",
                             "Logical Volume " + std::to_string(disk.getLogicalVolumeNumber() + 1u) +
                                 " (" + TesselonLogicalDisk::toleranceToStr(tolerance) + ")");
        instance.addProperty("NoSinglePointOfFailure", level > 1);
        LogicalRedundancy const redundancy = logicalRedundancy(level);
        // Each half is checked separately. Tolerance 6 gives {2, 1} and adds both properties;
        // tolerance 0 gives {-1, -1} and adds neither.
        if (redundancy.data >= 0)
            instance.addProperty("DataRedundancy", static_cast<unsigned short>(redundancy.data));
        if (redundancy.package >= 0)
            instance.addProperty("PackageRedundancy",
                                 static_cast<unsigned short>(redundancy.package));
        TesselonLogicalDiskStatusEnum const status = disk.getStatus();
        addStatus(instance, status);
        addEnabledStates(instance);
        unsigned int const s = static_cast<unsigned int>(status);
        // These three codes also fall in the degraded range of addStatus, so such a volume reports
        // general status 3 together with extent status 11.
        bool const recovering = s == 32772 || s == 32776 || s == 32777;
        instance.addProperty("ExtentStatus",
                             uint16Array({static_cast<unsigned short>(recovering ? 11 : 2)}));
        // A disk without an operating system name has no OSName property at all, instead of an
        // empty one.
        if (!disk.getOSName().empty())
            instance.addProperty("OSName", disk.getOSName());
        instance.addProperty("StripeSize", static_cast<unsigned int>(disk.getStripeSize()));
        instance.addProperty("Deleteable", disk.getDeleteable());
        // The value is initialised to zero and the getter's return is not checked, so 0 is
        // published if the getter leaves it untouched.
        EncryptionLDStatusEnum encryption{};
        disk.getEncryptionStatus(encryption);
        instance.addProperty("EncryptionStatus", static_cast<unsigned short>(encryption));
        instance.addProperty("RapidParityPercentComplete", disk.getRapidParityPercentComplete());
        // Zero is treated as nothing to report, so a missing property does not tell whether an
        // operation has just begun or none is running.
        if (disk.getPercentComplete() > 0)
            instance.addProperty("PercentComplete",
                                 static_cast<unsigned short>(disk.getPercentComplete()));
        int const type = static_cast<int>(disk.getLogicalVolumeType());
        instance.addProperty("LogicalVolumeType", static_cast<unsigned short>(type));
        // The related LUN and cache state are published for volume types 2 and 3 only; readers
        // must expect both to be absent otherwise.
        if (type == 2 || type == 3) {
            instance.addProperty("RelatedLUN", static_cast<unsigned short>(disk.getRelatedLUN()));
            instance.addProperty("CacheVolumeCacheState",
                                 static_cast<unsigned short>(disk.getCacheVolumeCacheState()));
        }
        instance.addProperty("SSDVelothStatus",
                             static_cast<unsigned short>(disk.getSSDVelothStatus()));
        _logger.info("logical volume instance %ld last physicals %d", at,
                     static_cast<int>(disk.getLastAllPhysicalDiskCount()));
    });
    return instance;
}

unsigned int NRX_ZKStorageVolume::Identify(CmpiCpp::CmpiName const &methodName,
                                           CmpiCpp::CmpiArgs const &in)
{
    // The shared helper receives the method name and arguments and calls back with the duration,
    // so this class supplies only the choice of drives.
    return identify(_logger, methodName, in, [this](unsigned int tenths) {
        // The disk is looked up by serial number at each call, because it may have gone since this
        // object was built.
        std::optional<TesselonLogicalDisk> const disk = _controller->getLastLogicalDisk(_serialNumber);
        if (!disk)
            return -1;  // the logical disk is gone
        // The disk picks its own members out of the controller's full physical disk list, so
        // drives of other logical disks are not passed on.
        std::vector<TesselonPhysicalDisk> const members =
            disk->logicalToAllPhysicals(_controller->getAllPhysicalDisks());
        // The controller's result is handed back through the helper, the same way as the -1 for a
        // missing disk.
        return _controller->identifyPhysicalDisks(members, tenths);
    });
}

}  // namespace NRX
