/*
 * Publishes a physical disk, found by its index in the controller's list, as a storage extent. The
 * constructor looks the disk up once to settle deviceId, which getPath and getInstance then reuse;
 * getInstance looks it up again for health, size and name. If the index yields no disk, the
 * instance still goes out with its key and caption, but without HealthState, BlockSize and
 * NumberOfBlocks.
 */
#include "QVVC_ZKStorageExtent.h"

#include "QVVC_ZKView.h"
#include "TesselonHelpers.h"

namespace NRX {

namespace {

std::string const className = "QVVC_ZKStorageExtent";

}  // namespace

QVVC_ZKStorageExtent::QVVC_ZKStorageExtent(Logger &providerLogger, std::string const &nameSpace_,
                                           int controllerIndex_, unsigned int diskIndex_,
                                           TesselonController *controller_)
    : nameSpace(nameSpace_), controllerIndex(controllerIndex_), diskIndex(diskIndex_),
      controller(controller_)
{
    logger.info("QVVC_ZKStorageExtent::QVVC_ZKStorageExtent");
    logger = tesselon::viewLogger(providerLogger, className);
    logger.info("cxtor()");

    // A disk not found gets a key without a blank before "on", unlike its
    // caption; clients match the key as it is. A disk without a serial
    // number is named by its controller, box and bay, as its disk drive is.
    std::optional<TesselonPhysicalDisk> const disk = _findDisk();
    // Index 0 on controller 2 without a disk gives the key "Disk 1on QVZK2", while _caption gives
    // "Disk 1 on QVZK2". deviceId is set only here, so the key keeps its form for the life of the
    // view.
    deviceId = disk ? deviceIdOf(controllerIndex, *disk)
                    : "Disk " + std::to_string(diskIndex + 1) + "on QVZK" +
                          std::to_string(controllerIndex);
}

// Static and also used by the constructor, so code that holds a disk but no view can work out the
// DeviceID and compare it with getDeviceId(); a change of format here reaches both sides.
std::string QVVC_ZKStorageExtent::deviceIdOf(int controllerIndex, TesselonPhysicalDisk const &disk)
{
    return className + "-" + makeDiskDriveId(controllerIndex, disk);
}

QVVC_ZKStorageExtent::~QVVC_ZKStorageExtent() { logger.info("dxtor()"); }

CmpiCpp::CmpiName QVVC_ZKStorageExtent::getClassName() { return className; }

std::optional<TesselonPhysicalDisk> QVVC_ZKStorageExtent::_findDisk() const
{
    return controller->getPhysicalDisk(diskIndex);
}

std::string QVVC_ZKStorageExtent::_caption() const
{
    return "Disk " + std::to_string(diskIndex + 1) + " on QVZK" + std::to_string(controllerIndex);
}

CmpiCpp::CmpiObjectPath QVVC_ZKStorageExtent::getPath()
{
    logger.info("QVVC_ZKStorageExtent::getPath");
    return tesselon::deviceViewPath(nameSpace, className, deviceId);
}

CmpiCpp::CmpiInstance QVVC_ZKStorageExtent::getInstance()
{
    logger.info("QVVC_ZKStorageExtent::getInstance");
    CmpiCpp::CmpiInstance instance = tesselon::viewInstance(getPath());
    std::optional<TesselonPhysicalDisk> const disk = _findDisk();
    tesselon::addDeviceViewKeys(instance, className, deviceId);
    instance.addProperty("Caption", _caption());
    if (disk) {
        instance.addProperty("HealthState", _getHealthState(*disk));
        instance.addProperty("BlockSize", static_cast<unsigned long long>(disk->getBlockSize()));
        instance.addProperty("NumberOfBlocks",
                             static_cast<unsigned long long>(disk->getTotalBlocks()));
    }
    // The pointer refers into the local optional, which outlives the call; null makes _elementName
    // return the bare caption.
    instance.addProperty("ElementName", _elementName(disk ? &*disk : nullptr));
    instance.addProperty("Primordial", true);
    // Not found: the serial number of an empty disk record.
    instance.addProperty("Name", disk ? disk->getSerialNumber()
                                      : TesselonPhysicalDisk().getSerialNumber());
    return instance;
}

unsigned short QVVC_ZKStorageExtent::_getHealthState(TesselonPhysicalDisk const &disk)
{
    logger.info("QVVC_ZKStorageExtent::_getHealthState");
    switch (disk.getStatus()) {
    case DISK_STATUS_OK:
        return 5;
    case DISK_STATUS_PREDICTIVE_FAILURE:
        return 10;
    case DISK_STATUS_ERROR:
        return 20;
    default:  // failed on all paths and the extended states included
        return 0;
    }
}

std::string QVVC_ZKStorageExtent::_elementName(TesselonPhysicalDisk const *disk) const
{
    std::string text = _caption();
    if (!disk)
        return text;
    // With port "1I", box 1, bay 3 and 1953525168 blocks of 512 bytes this adds " : Port 1I Box 1
    // Bay 3 : 931GB".
    text += " : Port " + disk->getPort() + " Box " + std::to_string(disk->getBox()) + " Bay " +
            std::to_string(disk->getBay()) + " : " +
            std::to_string(tesselon::sizeInGB(disk->getTotalBlocks(), disk->getBlockSize())) + "GB";
    TesselonPhysicalDiskConfigEnum const configuration = disk->getConfiguration();
    // A configuration outside these three adds nothing, so the name goes straight from the size to
    // the status text, if there is one.
    if (configuration == DISK_CONFIG_UNCONFIGURED || configuration == DISK_CONFIG_DATA ||
        configuration == DISK_CONFIG_SPARE) {
        text += " : ";
        text += TesselonPhysicalDisk::diskConfigToStr(configuration);
        text += " Disk";
    }
    // Only the two statuses that _getHealthState maps to 10 and 20 get a text here; those it maps
    // to 0 leave the name without one.
    if (disk->getStatus() == DISK_STATUS_PREDICTIVE_FAILURE)
        text += " : Predictive Failure";
    else if (disk->getStatus() == DISK_STATUS_ERROR)
        text += " : Disk Error";
    return text;
}

}  // namespace NRX
