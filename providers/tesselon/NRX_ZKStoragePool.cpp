/*
 * Publishes one array as a storage pool. getInstance builds the identity from the controller index
 * and array ID, then addPoolSpace adds figures that cover the whole controller, so pools of one
 * controller differ in PoolID but not in how their capacity is summed.
 */
#include "NRX_ZKStoragePool.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

void addPoolSpace(CmpiCpp::CmpiInstance &instance, TesselonController &controller,
                  std::string const &suffix)
{
    std::string serial;
    // A non-zero code from the serial number getter makes the callback return false, so a partly
    // filled serial is not used.
    bool const hasSerial = controller.readLastZKData([&serial](TesselonControllerData const &data) {
        return data.getControllerSerialNumber(serial) == 0;
    });
    if (hasSerial)
        instance.addProperty("PoolID", serial + suffix);
    // The cast below widens the block count before multiplying: 4,000,000,000 blocks of 512 bytes
    // give 2,048,000,000,000. With no disks the total stays 0.
    unsigned long long total = 0;
    controller.withLastAllPhysicalDisks([&total](std::vector<TesselonPhysicalDisk> const &disks) {
        for (TesselonPhysicalDisk const &disk : disks)
            total += static_cast<unsigned long long>(disk.getTotalBlocks()) * disk.getBlockSize();
    });
    unsigned long long const remaining = controller.getRemainingBytes();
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
    // Controller 0 with array A gives NRX_ZKStoragePool-0-A. getInstance builds the same text, so
    // change both together.
    path.addKey("InstanceID", className + "-" + std::to_string(_controllerIndex) + "-" + _arrayID);
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKStoragePool::getInstance()
{
    CmpiCpp::CmpiInstance instance =
        CmpiCpp::makeCmpiInstance(managedObjectBroker(), getPath());
    instance.addProperty("InstanceID",
                         className + "-" + std::to_string(_controllerIndex) + "-" + _arrayID);
    instance.addProperty("ElementName", locationCaption() + ": Array " + _arrayID);
    addPoolSpace(instance, *_controller, ":" + _arrayID);
    return instance;
}

}  // namespace NRX
