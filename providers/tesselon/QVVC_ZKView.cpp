/*
 * Builds the loggers, object paths, instances and keys that the views share. viewPath sets
 * namespace, class and host, deviceViewPath adds four keys to that path, and viewInstance makes an
 * instance at the path the caller hands in; addDeviceViewKeys then writes the same keys as
 * properties.
 */
#include "QVVC_ZKView.h"

#include "NRXUtil.h"

namespace NRX::tesselon {

Logger viewLogger(Logger const &providerLogger, std::string const &className)
{
    Logger logger(providerLogger);
    logger.appendLogSource(":" + className);
    return logger;
}

CmpiCpp::CmpiObjectPath viewPath(std::string const &nameSpace, std::string const &className)
{
    CmpiCpp::CmpiObjectPath path = CmpiCpp::makeCmpiObjectPath(
        CmpiCpp::CmpiBroker(NRXUtil::getBroker()), nameSpace, className);
    path.setHost(NRXUtil::getHostName());
    return path;
}

CmpiCpp::CmpiInstance viewInstance(CmpiCpp::CmpiObjectPath const &path)
{
    return CmpiCpp::makeCmpiInstance(CmpiCpp::CmpiBroker(NRXUtil::getBroker()), path);
}

CmpiCpp::CmpiObjectPath deviceViewPath(std::string const &nameSpace, std::string const &className,
                                       std::string const &deviceId)
{
    CmpiCpp::CmpiObjectPath path = viewPath(nameSpace, className);
    path.addKey("CreationClassName", className);
    path.addKey("DeviceID", deviceId);
    path.addKey("SystemCreationClassName", viewSystemCreationClassName);
    path.addKey("SystemName", NRXUtil::getHostName());
    return path;
}

void addDeviceViewKeys(CmpiCpp::CmpiInstance &instance, std::string const &className,
                       std::string const &deviceId)
{
    // These four must match the keys in deviceViewPath by name and value, or an instance would
    // contradict its own path.
    instance.addProperty("CreationClassName", className);
    instance.addProperty("DeviceID", deviceId);
    instance.addProperty("SystemCreationClassName", viewSystemCreationClassName);
    instance.addProperty("SystemName", NRXUtil::getHostName());
}

long long sizeInGB(std::uint64_t blocks, std::uint32_t blockSize)
{
    // In signed 64-bit arithmetic, each division truncating, in this order.
    long long const mebiBlocks = static_cast<long long>(blocks) / 1048576;
    // For 1953525168 blocks of 512 bytes the steps give 1863, then 953856, then 931. Fewer than
    // 1048576 blocks give 0, whatever the block size.
    return mebiBlocks * static_cast<long long>(blockSize) / 1024;
}

}  // namespace NRX::tesselon
