/*
 * Publishes a logical volume, found by its index in the controller's list, as a storage volume
 * with size, health and a descriptive name. The constructor fixes two things for the life of the
 * view: deviceId, and diskIndices, the list positions of the volume's drives. getInstance looks
 * the volume up again for the rest, so status and size are read anew while the drive numbers in
 * the name are those of construction.
 */
#include "QVVC_ZKStorageVolume.h"

#include "QVVC_ZKView.h"
#include "TesselonHelpers.h"

namespace NRX {

namespace {

std::string const className = "QVVC_ZKStorageVolume";

// The statuses whose text the element name shows: the failed and degraded
// states up to "wrong device replaced", and "path in error".
bool statusShown(TesselonLogicalDiskStatusEnum status)
{
    // The range test relies on the numeric order of the enum: a status inserted between these
    // bounds would start to show its text.
    return (status > LD_STATUS_OK && status <= LD_STATUS_WRONG_DEVICE_REPLACED) ||
           status == LD_STATUS_PATH_IN_ERROR;
}

}  // namespace

QVVC_ZKStorageVolume::QVVC_ZKStorageVolume(Logger &providerLogger, std::string const &nameSpace_,
                                           int controllerIndex_, unsigned int volumeIndex_,
                                           TesselonController *controller_)
    : nameSpace(nameSpace_), controllerIndex(controllerIndex_), volumeIndex(volumeIndex_),
      controller(controller_)
{
    logger.info("QVVC_ZKStorageVolume::QVVC_ZKStorageVolume");
    logger = tesselon::viewLogger(providerLogger, className);
    logger.info("cxtor()");

    // A volume not found gets a key without a blank before its number,
    // unlike its element name; clients match the key as it is.
    std::optional<TesselonLogicalDisk> const volume = _findVolume();
    deviceId = volume ? className + "-" + squeezeWhitespace(volume->getSerialNumber())
                      : "Logical Volume" + std::to_string(volumeIndex + 1) + " on QVZK" +
                            std::to_string(controllerIndex);
    // No volume means no drives to look up, and diskIndices stays empty.
    if (!volume)
        return;
    // Data drives come before spares, and the element name lists them in that order. Each id
    // becomes the position of the first disk with that id; an id with no match is skipped. For
    // data ids 7 and 9, spare id 4 and a disk list with ids 4, 7, 9, diskIndices becomes 1, 2, 0.
    std::vector<uint32_t> ids = volume->getDataDiskIDs();
    std::vector<uint32_t> const spares = volume->getSpareDiskIDs();
    ids.insert(ids.end(), spares.begin(), spares.end());
    std::vector<TesselonPhysicalDisk> const disks = controller->getAllPhysicalDisks();
    for (uint32_t id : ids) {
        for (size_t position = 0; position < disks.size(); ++position) {
            if (disks[position].getId() == static_cast<int>(id)) {
                diskIndices.push_back(static_cast<int>(position));
                break;
            }
        }
    }
}

QVVC_ZKStorageVolume::~QVVC_ZKStorageVolume() { logger.info("dxtor()"); }

CmpiCpp::CmpiName QVVC_ZKStorageVolume::getClassName() { return className; }

std::optional<TesselonLogicalDisk> QVVC_ZKStorageVolume::_findVolume() const
{
    return controller->getLogicalDisk(volumeIndex);
}

CmpiCpp::CmpiObjectPath QVVC_ZKStorageVolume::getPath()
{
    logger.info("QVVC_ZKStorageVolume::getPath");
    return tesselon::deviceViewPath(nameSpace, className, deviceId);
}

CmpiCpp::CmpiInstance QVVC_ZKStorageVolume::getInstance()
{
    logger.info("QVVC_ZKStorageVolume::getInstance");
    CmpiCpp::CmpiInstance instance = tesselon::viewInstance(getPath());
    std::optional<TesselonLogicalDisk> const volume = _findVolume();
    tesselon::addDeviceViewKeys(instance, className, deviceId);
    if (volume) {
        instance.addProperty("HealthState", _getHealthState(*volume));
        instance.addProperty("BlockSize", static_cast<unsigned long long>(volume->getBlockSize()));
        instance.addProperty("NumberOfBlocks",
                             static_cast<unsigned long long>(volume->getTotalBlocks()));
    }
    instance.addProperty("ElementName", _elementName(volume ? &*volume : nullptr));
    return instance;
}

unsigned short QVVC_ZKStorageVolume::_getHealthState(TesselonLogicalDisk const &volume)
{
    logger.info("QVVC_ZKStorageVolume::_getHealthState");
    TesselonLogicalDiskStatusEnum const status = volume.getStatus();
    if (status == LD_STATUS_OK)
        return 5;
    if (status == LD_STATUS_FAILED)
        return 20;
    // Leans on LD_STATUS_FAILED sorting below the states that count as 10; a status that sorts
    // below it, other than LD_STATUS_OK, falls through to 0.
    if (status > LD_STATUS_FAILED)  // every degraded and transitional state
        return 10;
    return 0;
}

std::string QVVC_ZKStorageVolume::_elementName(TesselonLogicalDisk const *volume) const
{
    std::string text = "Logical Volume " + std::to_string(volumeIndex + 1) + " on QVZK" +
                       std::to_string(controllerIndex);
    if (!volume)
        return text;
    text += " : ";
    text += TesselonLogicalDisk::toleranceToStr(volume->getTolerance());
    text += " : " +
            std::to_string(tesselon::sizeInGB(volume->getTotalBlocks(), volume->getBlockSize())) +
            "GB";
    // Positions count from 0 but are shown from 1: 1, 2, 0 reads " : Disk 2,3,1". An empty list
    // adds nothing, not even the label.
    for (size_t i = 0; i < diskIndices.size(); ++i)
        text += (i == 0 ? " : Disk " : ",") + std::to_string(diskIndices[i] + 1);
    TesselonLogicalDiskStatusEnum const status = volume->getStatus();
    if (statusShown(status)) {
        text += " : ";
        text += TesselonLogicalDisk::statusToStr(status);
    }
    return text;
}

}  // namespace NRX
