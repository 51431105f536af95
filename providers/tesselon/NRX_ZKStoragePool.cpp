#include "NRX_ZKStoragePool.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

void addPoolSpace(CmpiCpp::CmpiInstance &instance, TesselonControllerData const &data,
                  TesselonController &controller, std::string const &suffix)
{
    std::string serial;
    if (data.getControllerSerialNumber(serial) == 0)
        instance.addProperty("PoolID", serial + suffix);
    unsigned long long total = 0;
    for (TesselonPhysicalDisk const &disk : controller.getLastAllPhysicalDisks())
        total += static_cast<unsigned long long>(disk.getTotalBlocks()) * disk.getBlockSize();
    unsigned long long remaining = 0;
    for (TesselonPhysicalDisk const &disk : controller.getAllPhysicalDisks())
        remaining += static_cast<unsigned long long>(disk.getRemainingBlocks()) * disk.getBlockSize();
    instance.addProperty("TotalManagedSpace", total);
    instance.addProperty("RemainingManagedSpace", remaining);
}

namespace {

std::string const className = "NRX_ZKStoragePool";

}  // namespace

NRX_ZKStoragePool::NRX_ZKStoragePool(Logger &logger, std::string const &nameSpace,
                                     int controllerIndex, TesselonZCUArray *array,
                                     TesselonController *controller)
    : ZKArrayObject(logger, nameSpace, className, controllerIndex, *array, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKStoragePool::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("InstanceID", className + "-" + std::to_string(_controllerIndex) + "-" + _arrayID);
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKStoragePool::getInstance()
{
    CmpiCpp::CmpiInstance instance =
        CmpiCpp::makeCmpiInstance(managedObjectBroker(), getPath());
    TesselonControllerData const data = lastData();
    instance.addProperty("InstanceID",
                         className + "-" + std::to_string(_controllerIndex) + "-" + _arrayID);
    instance.addProperty("ElementName",
                         makeControllerLocationCaption(data) + ": Array " + _arrayID);
    addPoolSpace(instance, data, *_controller, ":" + _arrayID);
    return instance;
}

}  // namespace NRX
