/*
 * Describes one programmable logic device's firmware from four values fixed at construction:
 * version, index, backplane flag and product name. Small helpers turn these into the instance ID
 * and the display name, which getPath() and getInstance() share. Nothing is read from the hardware
 * here, so repeated calls give the same texts.
 */
#include "NRX_CPLDFirmware.h"

#include "NRXNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_CPLDFirmware";

}  // namespace

NRX_CPLDFirmware::NRX_CPLDFirmware(Logger const &logger, std::string const &nameSpace,
                                   std::string const &cpldVersion, unsigned index,
                                   bool qzChassisCPLD, std::string const &productName)
    : BaseServerInstance(logger, nameSpace, className),
      _cpldVersion(cpldVersion),
      _index(index),
      _qzChassisCPLD(qzChassisCPLD),
      _productName(productName)
{
    _logger.info("cpldFirmwareVersion:%s", _cpldVersion.c_str());
    _logger.info("qzChassisCPLD:%d", _qzChassisCPLD ? 1 : 0);
    _logger.info("product name:%s", _productName.c_str());
}

std::string NRX_CPLDFirmware::prefix() const
{
    // For product "P1" the backplane form is "QZ-P1 Backplane Programmable Logic Device"; the
    // other form puts the product in brackets at the end.
    if (_qzChassisCPLD)
        return "QZ-" + _productName + " Backplane Programmable Logic Device";
    return " System Programmable Logic Device(" + _productName + ")";
}

std::string NRX_CPLDFirmware::indexSuffix() const { return ":" + std::to_string(_index); }

// Index 2 gives "QVQ:NRX_CPLDFirmware:2". Only the index tells instances apart, so it must be
// unique among the devices reported together.
std::string NRX_CPLDFirmware::instanceID() const { return "QVQ:" + className + indexSuffix(); }

CmpiCpp::CmpiObjectPath NRX_CPLDFirmware::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("InstanceID", instanceID());
    return path;
}

CmpiCpp::CmpiInstance NRX_CPLDFirmware::getInstance()
{
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(baseServerBroker(), getPath());
    // Kept apart from the name because the description and status text use it without the index.
    std::string const p = prefix();
    std::string const name = p + indexSuffix();
    // Ends in a colon because the index is appended below: "QZ-Backplane Programmable Logic
    // Device:2" for index 2.
    std::string const category = _qzChassisCPLD ? "QZ-Backplane Programmable Logic Device:"
                                                : "System Programmable Logic Device:";
    std::string const classification = _qzChassisCPLD
                                           ? "QZ-Backplane Programmable Logic Device  Firmware"
                                           : "System Programmable Logic Device CPLD Firmware";

    instance.addProperty("InstanceID", instanceID());
    instance.addProperty("Name", name);
    instance.addProperty("Caption", name);
    instance.addProperty("ElementName", name);
    instance.addProperty("HealthState", static_cast<unsigned short>(5));
    instance.addProperty("Status", "OK");
    instance.addProperty("OperationalStatus", uint16Array({2}));
    instance.addProperty("StatusDescriptions", stringArray({p + " firmware is installed properly"}));
    instance.addProperty("Description", p);
    instance.addProperty("IdentityInfoType",
                         stringArray({"CIM:SoftwareFamily", "QVQ:SoftwareCategory"}));
    // Pairs by position with IdentityInfoType above: the product is the software family, the
    // category with its index is the software category.
    instance.addProperty("IdentityInfoValue", stringArray({"QVQ:" + _productName,
                                                           category + std::to_string(_index)}));
    instance.addProperty("VersionString", _productName + " System CPLD " + _cpldVersion);
    instance.addProperty("IsEntity", true);
    instance.addProperty("Manufacturer", "Corvane Mirelle Enterprise Company");
    instance.addProperty("Classifications", uint16Array({10}));  // Firmware
    instance.addProperty("ClassificationDescriptions", stringArray({classification}));
    return instance;
}

}  // namespace NRX
