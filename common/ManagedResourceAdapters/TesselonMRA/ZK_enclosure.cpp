/*
 * Reads the sense-bus-parameters reply of one enclosure and decodes it on demand. Both update_all
 * forms only choose a transport; _update_all sends the command and replaces _reply when the answer
 * is accepted, so a failed refresh leaves the earlier reply in place. The getters work on that
 * stored reply and send nothing, which means they show zeroed fields until a first refresh
 * succeeds.
 */
#include "ZK_enclosure.h"

#include "TesselonBmicTransport.h"
#include "TesselonReplyDecode.h"

namespace {

// Sense-bus-parameters bits.
constexpr uint8_t kFanPresent = 0x01;         // present flags (109)
constexpr uint8_t kTempSensorPresent = 0x02;  // present flags
constexpr uint8_t kRedundantPower = 0x08;     // present flags
constexpr uint8_t kFanFailed = 0x01;          // fault flags (107)
constexpr uint8_t kPowerDegraded = 0x08;      // fault flags
constexpr uint8_t kTempWarning = 0x01;        // temperature flags (108)
constexpr uint8_t kTempCritical = 0x02;       // temperature flags
constexpr uint8_t kFanDegraded = 0x01;        // degraded flags (131)
constexpr uint32_t kLastBox = 255;

// Tests ASCII ranges directly, so the result does not depend on the locale.
bool isLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

ZK_enclosure::ZK_enclosure() : ZK_enclosure(nullptr) {}

ZK_enclosure::ZK_enclosure(TesselonControllerPrivateData *page) : ZK_enclosure(page, ZK_BOX_NOT_SET) {}

ZK_enclosure::ZK_enclosure(TesselonControllerPrivateData *page, uint32_t box) : _box(box), _reply{}, _page(page) {}

// Memberwise copying is enough: the reply is held by value and _page is a plain pointer this class
// does not release.
ZK_enclosure::ZK_enclosure(const ZK_enclosure &other) = default;

ZK_enclosure &ZK_enclosure::operator=(const ZK_enclosure &other) = default;

ZK_enclosure::~ZK_enclosure() = default;

int ZK_enclosure::update_all(int fd, const unsigned char *lun, bool, const ZK_enclosure *previous)
{
    return _update_all(TesselonBmicTransport::deviceNode(nullptr, fd, lun), previous);
}

int ZK_enclosure::update_all(vmk_MgmtUserHandle handle, int slot, bool, const ZK_enclosure *previous)
{
    return _update_all(TesselonBmicTransport::native(handle, slot), previous);
}

// The bus parameters are read on every refresh, rescan or not.
int ZK_enclosure::_update_all(const TesselonBmicTransport &transport, const ZK_enclosure *previous)
{
    // Refuses an unset box too, as ZK_BOX_NOT_SET is far above 255, before any command is sent.
    if (_box > kLastBox)
        return -1;
    bmic_sense_bus_parameters_t reply{};
    tesselon_error_info_t error{};
    int result = transport.senseBusParameters(static_cast<int>(_box), &reply, &error);
    // The bay count is tested on the answer just received, before a short answer is replaced by
    // the previous reply.
    if (!commandSucceeded(result, error) || reply.drive_bays == 0)
        return -1;
    _reply = error.status == kStatusShortAnswer && previous ? previous->_reply : reply;
    return 0;
}

unsigned int ZK_enclosure::getBoxNumber() const { return _reply.box_number; }
unsigned int ZK_enclosure::getDriveBays() const { return _reply.drive_bays; }
std::string ZK_enclosure::getManufacturer() const { return fieldText(_reply.vendor); }
std::string ZK_enclosure::getModel() const { return fieldText(_reply.model); }
std::string ZK_enclosure::getFWVersion() const { return fieldText(_reply.firmware_version); }

std::string ZK_enclosure::getSerialNumber() const
{
    std::string serial;
    // Scans the whole field and drops padding, zero bytes and punctuation wherever they stand:
    // "AB-12 " gives "AB12".
    for (char c : _reply.serial_number)
        if (isLetterOrDigit(c))
            serial += c;
    return serial;
}

// A list of one entry, the port of the reply itself; the ports of the separate paths come from
// getPaths.
std::vector<std::string> ZK_enclosure::getZKPorts() const { return {fieldText(_reply.port)}; }

EnclosureFanStatusTypeEnum ZK_enclosure::getFanStatus() const
{
    // Presence is decided first, so fault bits of an absent fan are ignored. A fan flagged both
    // failed and degraded reports failed.
    if (!(_reply.present_flags & kFanPresent))
        return FAN_NOT_DETECTED;
    if (_reply.fault_flags & kFanFailed)
        return FAN_FAILED;
    if (_reply.degraded_flags & kFanDegraded)
        return FAN_DEGRADED;
    return FAN_OK;
}

EnclosurePowerSupplyStatusTypeEnum ZK_enclosure::getPowerSupplyStatus() const
{
    // Without the redundancy bit the fault flag is not looked at.
    if (!(_reply.present_flags & kRedundantPower))
        return POWER_SUPPLY_NON_REDUNDANT;
    if (_reply.fault_flags & kPowerDegraded)
        return POWER_SUPPLY_REDUNDANT_DEGRADED;
    return POWER_SUPPLY_REDUNDANT;
}

EnclosureTempSensorStatusTypeEnum ZK_enclosure::getTempSensorStatus() const
{
    if (!(_reply.present_flags & kTempSensorPresent))
        return TEMP_SENSOR_NOT_DETECTED;
    if (_reply.temperature_flags & kTempWarning)
        return TEMP_SENSOR_WARNING;
    if (_reply.temperature_flags & kTempCritical)
        return TEMP_SENSOR_CRITICAL;
    return TEMP_SENSOR_OK;
}

std::vector<TesselonPhysicalPath> ZK_enclosure::getPaths() const
{
    // The reply's own port and box serve only when both path bitmaps are empty; otherwise each
    // path takes its port and box from the per-path arrays.
    return pathList(_reply.path_present, _reply.path_failed, _reply.active_path, _reply.path_ports,
                    _reply.path_boxes, _reply.port, getBoxNumber());
}
