/*
 * Turns the data last read from a controller into a CIM instance. getInstance() takes the path and
 * one data object, writes identity and status first, then hands the data to small helpers that add
 * one property or one group each. Most of the device properties depend on their getter's success,
 * so a missing property means that the data library gave no value, not that the value is zero.
 */
#include "NRX_ZKArrayController.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

// Constructed at run time, so no object of this class may be created by another source file's
// static initialisation: the string might not exist yet.
std::string const className = "NRX_ZKArrayController";

// A property added only when the data library's getter succeeds, with the
// getter's value unchanged (an enumeration as CIM uint16).
template <class Value, class Cim = Value>
void addRead(CmpiCpp::CmpiInstance &instance, char const *name, TesselonControllerData const &data,
             int (TesselonControllerData::*getter)(Value &) const)
{
    // Value-initialised, so a number or enumeration starts at zero and never holds an
    // indeterminate value.
    Value value{};
    // Zero is the library's success code. On any other result the property is left out, so that a
    // client can't mistake a failed read for a real 0.
    if ((data.*getter)(value) == 0)
        instance.addProperty(name, CmpiCpp::CmpiData(static_cast<Cim>(value)));
}

// Enum is deduced from the getter passed in, and unsigned short is then fixed as the output type.
// The enumerators must fit 16 bits: a value of 65537 would go out as 1.
template <class Enum>
void addEnum(CmpiCpp::CmpiInstance &instance, char const *name, TesselonControllerData const &data,
             int (TesselonControllerData::*getter)(Enum &) const)
{
    addRead<Enum, unsigned short>(instance, name, data, getter);
}

// With a split cache its two sizes, total and read-cache status; without,
// the read and write shares and the total in bytes. CacheSizeTotal either way.
void addCache(CmpiCpp::CmpiInstance &instance, TesselonControllerData const &data)
{
    // IsSplitCacheSupported is written only as true; without a split cache the property is absent,
    // and clients have to read that as no.
    if (data.checkSplitCacheSupported()) {
        instance.addProperty("IsSplitCacheSupported", true);
        addRead(instance, "SplitWriteSize", data, &TesselonControllerData::getSplitWriteSize);
        addRead(instance, "SplitReadSize", data, &TesselonControllerData::getSplitReadSize);
        addRead(instance, "CacheSizeTotal", data, &TesselonControllerData::getCacheSizeTotal);
        addEnum(instance, "ReadCacheStatus", data, &TesselonControllerData::getReadCacheStatus);
    } else {
        addRead(instance, "CacheReadPercent", data, &TesselonControllerData::getCacheReadPercent);
        addRead(instance, "CacheWritePercent", data,
                &TesselonControllerData::getCacheWritePercent);
        // Same property as in the other branch but from a different getter. The branches exclude
        // each other, so it is added at most once.
        addRead(instance, "CacheSizeTotal", data, &TesselonControllerData::getCacheSizeInBytes);
    }
}

// The states before the first zero; {0} when the first is zero.
void addEncryptionStatus(CmpiCpp::CmpiInstance &instance, TesselonControllerData const &data)
{
    // Zero-filled because zero ends the list: entries the getter doesn't touch then count as the
    // end.
    EncryptionStatusEnum states[TESSELON_ENCRYPTION_STATES] = {};
    // A failed read adds no property at all, which differs from the {0} given when the read
    // succeeds but the first state is zero.
    if (data.getEncryptionStatus(states) != 0)
        return;
    unsigned int count = 0;
    // The bound is tested before the element, so a completely filled array stops the loop without
    // a read past its end. States 3, 5, 0, 7 give a count of 2, and the 7 after the zero is
    // dropped.
    while (count < TESSELON_ENCRYPTION_STATES && states[count] != 0)
        ++count;
    // The array gets its size here, so the empty case must already ask for one element to have
    // room for its 0.
    CmpiCpp::CmpiArray array =
        CmpiCpp::makeCmpiArray(managedObjectBroker(), count == 0 ? 1 : count, CMPI_uint16);
    // With a count of 0 the loop below doesn't run, so the single element has to be set here.
    if (count == 0)
        array.setElementAt(0, CmpiCpp::CmpiData(static_cast<unsigned short>(0)));
    for (unsigned int i = 0; i < count; ++i)
        array.setElementAt(i, CmpiCpp::CmpiData(static_cast<unsigned short>(states[i])));
    instance.addProperty("EncryptionStatus", CmpiCpp::CmpiData(array));
}

}  // namespace

NRX_ZKArrayController::NRX_ZKArrayController(Logger &logger, std::string const &nameSpace,
                                             int controllerIndex, TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller)
{
}

// These two keys identify the controller. getInstance() writes properties of the same names,
// working out Name from its own data object with makeSystemName(), so a change to the naming must
// reach both places.
CmpiCpp::CmpiObjectPath NRX_ZKArrayController::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("CreationClassName", className);
    path.addKey("Name", systemName());
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKArrayController::getInstance()
{
    CmpiCpp::CmpiObjectPath const path = getPath();
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(managedObjectBroker(), path);
    // Fetched once and passed to every helper below, instead of asking lastData() again for each
    // property.
    TesselonControllerData const data = lastData();
    using D = TesselonControllerData;
    std::string const caption = makeDeviceLocationCaption(data);
    instance.addProperty("CreationClassName", className);
    instance.addProperty("ElementName", caption);
    instance.addProperty("Name", makeSystemName(data, _controllerIndex));
    instance.addProperty("NameFormat", "Other");
    // This array and IdentifyingDescriptions are matched by index: entry 0 there says what kind of
    // name entry 0 here is. Add or remove entries in both together.
    instance.addProperty("OtherIdentifyingInfo", stringArray({caption}));
    instance.addProperty("IdentifyingDescriptions", stringArray({"Other Vendor Specific Name"}));
    addOperationalStatus(instance, data, "Array controller");
    addEnabledStates(instance);
    instance.addProperty("Dedicated", uint16Array({0}));                      // Not Dedicated

    // From here on the choice of helper sets the CIM type: addEnum always gives uint16, while
    // addRead keeps the getter's own type. Swapping one for the other changes what clients receive
    // even if it compiles.
    addEnum(instance, "RDXSupported", data, &D::getRDXSupportedType);
    addEnum(instance, "RebuildPriority", data, &D::getRebuildPriority);
    addEnum(instance, "BatteryStatus", data, &D::getBatteryStatus);
    addEnum(instance, "CacheBoardPresent", data, &D::getCacheBoardPresent);
    addEnum(instance, "CacheHasBattery", data, &D::getCacheHasBattery);
    addRead(instance, "CacheParityReadErrors", data, &D::getCacheParityReadErrors);
    addRead(instance, "CacheParityWriteErrors", data, &D::getCacheParityWriteErrors);
    addRead(instance, "CacheSerialNumber", data, &D::getCacheSerialNumber);
    addRead(instance, "ExtendedCacheSizeTotal", data, &D::getExtendedCacheSizeTotal);
    addCache(instance, data);
    addRead(instance, "ControllerTemperature", data, &D::getControllerTemperature);
    addRead(instance, "CacheModuleTemperature", data, &D::getCacheModuleTemperature);
    addRead(instance, "SuperCapTemperature", data, &D::getSuperCapTemperature);
    addEnum(instance, "ExpandPriority", data, &D::getExpandPriority);
    // The three port counts cover SAS ports only, though the property names don't say so.
    addRead(instance, "NumberOfPorts", data, &D::getNumberOfSASPorts);
    addRead(instance, "NumberOfInternalPorts", data, &D::getNumberOfSASInternalPorts);
    addRead(instance, "NumberOfExternalPorts", data, &D::getNumberOfSASExternalPorts);
    addEnum(instance, "AcceleratorBackupPowerSource", data, &D::getCacheBackupPowerSource);
    addEnum(instance, "CacheStatus", data, &D::getCacheStatus);
    addEnum(instance, "CacheState", data, &D::getCacheState);
    addEnum(instance, "ControllerStatus", data, &D::getControllerStatus);
    addEnum(instance, "CacheOperationalStatus", data, &D::getCacheOperationalStatus);
    // Has its own helper because this getter fills an array of states, which addEnum can't take.
    addEncryptionStatus(instance, data);
    addEnum(instance, "EncryptSelfTestStatus", data, &D::getEncryptionSelfTestStatus);
    addEnum(instance, "EncryptCSPNvramStatus", data, &D::getEncryptionCSPNvramStatus);
    addEnum(instance, "EncryptCntlrPwdSetStatus", data, &D::getEncryptCntlrPwdSetStatus);
    addEnum(instance, "EncryptCryptoOfficerPwdSetStatus", data,
            &D::getEncryptCryptoOfficerPwdSetStatus);
    addEnum(instance, "EncryptedCntlrPwdAvailStatus", data, &D::getEncryptedCntlrPwdAvailStatus);
    addEnum(instance, "EncryptFWLockStatus", data, &D::getEncryptFWLockStatus);
    addEnum(instance, "UnencryptedLogicalDrvCreationPolicy", data,
            &D::getUnencryptLDCreationPolicy);
    addEnum(instance, "EncryptedLogicalDrvCreationPolicy", data, &D::getEncryptLDCreationPolicy);
    bool const hbaSupported = data.checkHBAModeSupported();
    instance.addProperty("IsHBAModeSupported", hbaSupported);
    // Added only with support, so clients can tell a controller that lacks the mode (property
    // absent) from one that has it switched off (false).
    if (hbaSupported)
        instance.addProperty("IsHBAModeEnabled", data.checkHBAModeEnabled());
    instance.addProperty("IsSanitizeEraseSupported", data.checkSanitizeEraseSupported());
    return instance;
}

}  // namespace NRX
