/*
 * Publishes the controller board as a physical package and supplies the caption and instance
 * builders that other controller objects share. getPath() makes the two keys, getInstance() hands
 * that path and the last-read controller data to makeControllerPackageInstance(), and this reads
 * the keys back from the path. Data reads that fail leave their property out instead of failing
 * the instance.
 */
#include "NRX_ZKPhysicalPackage.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKPhysicalPackage";

}  // namespace

NRX_ZKPhysicalPackage::NRX_ZKPhysicalPackage(Logger &logger, std::string const &nameSpace,
                                             int controllerIndex, TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKPhysicalPackage::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("CreationClassName", className);
    path.addKey("Tag", systemName());
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKPhysicalPackage::getInstance()
{
    return makeControllerPackageInstance(getPath(), lastData(), PackageCaption::BeforeSerial);
}

std::string makePackageCaption(TesselonControllerData const &data)
{
    // Built once, on the first call, and then shared. The entries are positional, so their order
    // matters; the last two are deliberately the same text.
    static LocationPrefixes const prefixes = {"Tesselon Unknown ", "Tesselon in ", "Tesselon ",
                                              "Tesselon "};
    return makeLocationCaption(data, prefixes);
}

CmpiCpp::CmpiInstance makeControllerPackageInstance(CmpiCpp::CmpiObjectPath const &path,
                                                    TesselonControllerData const &data,
                                                    PackageCaption caption)
{
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(managedObjectBroker(), path);
    // Both keys are copied from the path, since this function serves two classes and the className
    // of this file would be wrong for the other one.
    instance.addProperty("CreationClassName", path.getKey("CreationClassName").str());
    instance.addProperty("Tag", path.getKey("Tag").str());
    if (caption == PackageCaption::BeforeSerial)
        instance.addProperty("ElementName", makePackageCaption(data));
    // A board whose serial number cannot be read gets a "NoSerialNum"
    // stand-in from the data library: a name, but no serial number.
    std::string serial;
    if (data.getControllerSerialNumber(serial) == 0) {
        // A serial of "ABC123" is published as both SerialNumber and Name, one containing
        // "NoSerialNum" as Name only, and a failed read gives neither.
        if (serial.find("NoSerialNum") == std::string::npos)
            instance.addProperty("SerialNumber", serial);
        instance.addProperty("Name", serial);
    }
    if (caption == PackageCaption::AfterSerial)
        instance.addProperty("ElementName", makePackageCaption(data));
    // Reused for both reads; each value is published only when its own read returns 0, so a
    // leftover manufacturer cannot appear as the model.
    std::string text;
    if (data.getManufacturer(text) == 0)
        instance.addProperty("Manufacturer", text);
    if (data.getModel(text) == 0)
        instance.addProperty("Model", text);
    instance.addProperty("PartNumber", "N/A");
    instance.addProperty("Version", "N/A");
    instance.addProperty("Description", "Host Based RAID Controller");
    instance.addProperty("RemovalConditions", static_cast<unsigned short>(2));
    return instance;
}

}  // namespace NRX
