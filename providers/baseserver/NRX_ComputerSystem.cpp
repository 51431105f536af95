/*
 * Builds the single instance that stands for the server, keyed by the current host name. Most
 * properties come from a held copy of the computer-system data, whose getters return 0 on success;
 * an optional value that cannot be read is mostly left out rather than sent empty. Midway,
 * getInstance() refreshes that copy, so the solution properties are read afterwards. The LED
 * records are walked last, since their absence ends the method early with the instance otherwise
 * complete.
 */
#include "NRX_ComputerSystem.h"

#include "NRXUtil.h"

#include <memory>

namespace NRX {

namespace {

std::string const className = "NRX_ComputerSystem";

using Getter = int (ComputerSystemMRADataObject::*)(std::string &) const;

// A text of the data, or "" when it has none.
std::string textOrEmpty(ComputerSystemMRADataObject const &data, Getter getter)
{
    std::string text;
    // On failure a new empty string is returned, so anything the getter may have left in the text
    // is dropped.
    return (data.*getter)(text) == 0 ? text : std::string();
}

// LocationIndicator for an LED state: on, off, blinking.
unsigned short locationIndicator(computerSystemLedStateEnum state)
{
    // The cast lets plain numbers serve as case labels; a state outside 1 to 3 falls through to 0.
    switch (static_cast<int>(state)) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 5;
    }
    return 0;
}

}  // namespace

NRX_ComputerSystem::NRX_ComputerSystem(Logger &logger, std::string const &nameSpace,
                                       ComputerSystemMRADataObject const &data,
                                       ComputerSystemMRA *mra)
    : BaseServerInstance(logger, nameSpace, className), _data(data), _mra(mra)
{
}

CmpiCpp::CmpiObjectPath NRX_ComputerSystem::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("CreationClassName", className);
    // The host name is asked for at each call, so the key follows a change of name while the
    // provider runs.
    path.addKey("Name", NRXUtil::getHostName());
    return path;
}

CmpiCpp::CmpiInstance NRX_ComputerSystem::getInstance()
{
    ComputerSystemMRALedDataObject led(_logger);
    CmpiCpp::CmpiBroker broker = baseServerBroker();
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(broker, getPath());
    std::string const host = NRXUtil::getHostName();
    // One buffer shared by the reads below; it may hold an older value after a failed read, so use
    // it only after a return of 0.
    std::string text;

    instance.addProperty("CreationClassName", className);
    instance.addProperty("Name", host);
    instance.addProperty("ElementName", host);
    instance.addProperty("NameFormat", "DNSName");
    // Pairs each owner property with the getter that fills it, so that adding another takes one
    // row.
    static struct {
        char const *property;
        Getter getter;
    } const owners[] = {
        {"PrimaryOwnerName", &ComputerSystemMRADataObject::getPrimaryOwnerName},
        {"PrimaryOwnerContact", &ComputerSystemMRADataObject::getPrimaryOwnerContact},
        {"PrimaryOwnerPager", &ComputerSystemMRADataObject::getPrimaryOwnerPager},
        {"SecondaryOwnerName", &ComputerSystemMRADataObject::getSecondaryOwnerName},
        {"SecondaryOwnerContact", &ComputerSystemMRADataObject::getSecondaryOwnerContact},
        {"SecondaryOwnerPager", &ComputerSystemMRADataObject::getSecondaryOwnerPager},
    };
    for (auto const &owner : owners)
        if ((_data.*owner.getter)(text) == 0)
            instance.addProperty(owner.property, text);
    instance.addProperty("Roles", stringArray({"not set"}));
    instance.addProperty("EnabledState", static_cast<unsigned short>(5));
    instance.addProperty("RequestedState", static_cast<unsigned short>(12));
    instance.addProperty("Status", "OK");
    instance.addProperty("Description", host);
    instance.addProperty("Caption", host);
    instance.addProperty("TimeOfLastStateChange", CmpiCpp::makeCmpiDateTime(broker, 0, true));
    // The property is 4 when the system can be reset, 3 when it cannot, and absent when the data
    // does not say.
    bool resettable = false;
    if (_data.canSystemBeReset(resettable) == 0)
        instance.addProperty("ResetCapability", static_cast<unsigned short>(resettable ? 4 : 3));

    // Starts false, so a flag that is not filled in leaves the server treated as an ordinary one.
    bool multiPartition = false;
    _data.get_isStormkite(multiPartition);
    if (multiPartition) {
        // Overwrites whatever an earlier read left in the shared buffer, so an unreadable
        // partition number shows as "None" and not as, say, an owner's pager.
        if (_data.getPartitionNumber(text) != 0)
            text = "None";
        instance.addProperty("PartitionNumber", text);
        instance.addProperty("Dedicated", uint16Array({2, 32569, 32572}));
    } else {
        instance.addProperty("Dedicated", uint16Array({0}));
    }

    // Describes the values of OtherIdentifyingInfo by position; both arrays have seven entries and
    // must be changed together.
    instance.addProperty("IdentifyingDescriptions",
                         stringArray({"CIM:GUID", "CIM:MAC", "CIM:Model:SerialNumber", "CIM:Tag",
                                  "CIM:CorrelatableID", "QVQ:ProductID", "QVQ:NRXTarget"}));
    using D = ComputerSystemMRADataObject;
    // Unreadable texts become empty strings here instead of being skipped, since a missing entry
    // would shift the later values under the wrong description. With product "P1" and an
    // unreadable serial number the third entry is "P1:".
    instance.addProperty(
        "OtherIdentifyingInfo",
        stringArray({textOrEmpty(_data, &D::getSystemUUID), textOrEmpty(_data, &D::getSystemMACAddress),
                 textOrEmpty(_data, &D::getSystemProductName) + ":" +
                     textOrEmpty(_data, &D::getSystemSerialNumber),
                 "1", textOrEmpty(_data, &D::getSystemCorrelatableId),
                 textOrEmpty(_data, &D::getSystemProductID), "x86-vmwarehost"}));
    if (_data.getSystemProductName(text) == 0)
        instance.addProperty("Model", text);
    if (_data.getSystemSerialNumber(text) == 0)
        instance.addProperty("SerialNumber", text);
    if (_data.getSystemUUID(text) == 0)
        instance.addProperty("IdentifyingNumber", text);

    // The solution data may change while the provider runs.
    if (_mra)
        _mra->refreshData(_data);
    // With a null _mra there is no refresh, and these values come from the copy as it stands. The
    // properties set earlier were read before the refresh.
    bool included = false;
    if (_data.getIncludedInSolution(included) == 0)
        instance.addProperty("IncludedInSolution", included);
    // An empty name counts as no solution and adds no property.
    if (_data.getSolutionName(text) == 0 && !text.empty())
        instance.addProperty("SolutionName", text);

    // The factory's object is owned here and freed on every return.
    std::unique_ptr<ComputerSystemLedMRA> leds(computerSystemLedMRAFactory(_logger));
    if (!leds) {
        _logger.error("failed to get computerSystemLedMRA from factory");
        return instance;
    }
    // The unit-identification LED (type 1) ends the walk; a locator LED
    // (type 4) before it also shows.
    for (int rc = leds->getFirstData(false, led); rc == 0; rc = leds->getNextData(false, led)) {
        // Both are fetched for each record, and a location is set only when type and state were
        // both read.
        computerSystemLedTypeEnum type{};
        computerSystemLedStateEnum state{};
        bool haveType = led.getComputerSystemLedType(type) == 0;
        bool haveState = led.getComputerSystemLedState(state) == 0;
        // A type 4 record in state 3 gives LocationIndicator 5, and the walk goes on; other types
        // are passed over.
        if (haveType && haveState && (type == 1 || type == 4))
            instance.addProperty("LocationIndicator", locationIndicator(state));
        // Tests the type alone, so a type 1 record ends the walk even when its state cannot be
        // read.
        if (haveType && type == 1)
            break;
    }
    return instance;
}

}  // namespace NRX
