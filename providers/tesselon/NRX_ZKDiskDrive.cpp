/*
 * Presents one physical disk as a managed drive and lets a caller make it blink. The path is
 * formed from identifying fields such as serial number, model, box and bay, while getInstance and
 * Identify look the disk up again through lastSeenDisk and work on what that returns. Which
 * properties an instance carries depends on the disk and the controller: sanitize support, the
 * wear gauge and carrier authentication each switch a group on or off.
 */
#include "NRX_ZKDiskDrive.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"
#include "ZKDiskStatus.h"

#include <cstdint>

namespace NRX {

namespace {

std::string const className = "NRX_ZKDiskDrive";

}  // namespace

// The disk is dereferenced while the base is being built, so it must not be null.
NRX_ZKDiskDrive::NRX_ZKDiskDrive(Logger &logger, std::string const &nameSpace, int controllerIndex,
                                 TesselonPhysicalDisk *disk, TesselonController *controller)
    : ZKDiskObject(logger, nameSpace, className, controllerIndex, *disk, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKDiskDrive::getPath()
{
    // Every part of the drive's identity goes through this shared helper; changing an argument
    // changes the key by which clients find the drive.
    return getDiskDrivePath(systemName(), _controllerIndex, _serialNumber, _model,
                            _enclosureBoxNumber, _bay);
}

CmpiCpp::CmpiInstance NRX_ZKDiskDrive::getInstance()
{
    CmpiCpp::CmpiInstance instance = keyedInstance(getPath());
    std::optional<TesselonPhysicalDisk> const found = lastSeenDisk(
        "getInstance,findPhysicalDiskInVector could not find drive based on serial # or location");
    TesselonPhysicalDisk const &disk = *found;
    bool const authenticates = _controller->getSupportsCadrelAuthentication();
    // Keeps the low 16 bits, so a value of -1 would be published as 65535.
    auto u16 = [](long long value) { return static_cast<unsigned short>(value); };
    // A signed figure of the data library as a CIM uint64: -1 (no value)
    // becomes all ones.
    auto signedU64 = [](int value) {
        // A reading of 97 stays 97, while -1 comes out as 18446744073709551615.
        return static_cast<unsigned long long>(static_cast<int64_t>(value));
    };

    instance.addProperty("Name", _serialNumber);
    instance.addProperty("ElementName", pathsToUserStr(disk.getPaths(), disk.getBay()));
    // The result of the call below is not examined; the unknown value set here is what gets
    // published if the call leaves the variable alone.
    EncryptionPDStatusEnum encryption = PD_ENCRYPTION_UNKNOWN;
    disk.getEncryptionStatus(encryption);
    instance.addProperty("EncryptionStatus", u16(encryption));
    bool const sanitize = disk.checkSanitizeEraseSupported();
    instance.addProperty("IsSanitizeEraseSupported", sanitize);
    // The three erase methods are published only with sanitize support; without it they are
    // absent, not false.
    if (sanitize) {
        instance.addProperty("IsCryptoScrambleEraseSupported",
                             disk.checkCryptoScrambleEraseSupported());
        instance.addProperty("IsBlockEraseSupported", disk.checkBlockEraseSupported());
        instance.addProperty("IsOverWriteEraseSupported", disk.checkOverWriteEraseSupported());
    }
    // Read once because it decides two things that must agree: the status row chosen next and the
    // set of endurance properties further down.
    bool const gauge = disk.getSupportsGasGauge();
    addDiskStatus(instance, driveStatusRow(disk.getStatus(), gauge, authenticates));
    instance.addProperty("EnabledDefault", u16(2));
    instance.addProperty("EnabledState", u16(5));
    instance.addProperty("RequestedState", u16(12));
    auto const hours = static_cast<unsigned long long>(disk.getTotalPowerOnHours());
    // The hours appear under one of two names, never both, so a client has to look for the SSD
    // name on disks with a gauge and the plain name on the others.
    if (gauge) {
        instance.addProperty("SSDTotalPowerOnHours", hours);
        instance.addProperty("SSDPercentageEnduranceUsed",
                             signedU64(disk.getPercentEnduranceUsed()));
        instance.addProperty("SSDLifeRemaining", signedU64(disk.getLifeRemaining()));
        instance.addProperty("SSDWearStatus", u16(disk.getSSDWearStatus()));
    } else {
        instance.addProperty("TotalPowerOnHours", hours);
    }
    instance.addProperty("DriveConfiguration", u16(disk.getConfiguration()));
    instance.addProperty("DriveHasMNPData", disk.hasMNPData());
    instance.addProperty("DriveInterface", u16(disk.getInterface()));
    instance.addProperty("DrivePlacement", u16(disk.getPlacement()));
    instance.addProperty("DriveRotationalSpeed",
                         static_cast<unsigned int>(disk.getDriveRotationalSpeed()));
    instance.addProperty("NegotiatedDataWidth",
                         static_cast<unsigned int>(disk.getNegotiatedWidth()));
    instance.addProperty("NegotiatedSpeed",
                         static_cast<unsigned long long>(disk.getNegotiatedSpeed()));
    // A controller without this support yields no authentication properties at all, and the same
    // flag has already influenced the status row.
    if (authenticates) {
        TesselonPhysicalDiskAuthStatusEnum const auth = disk.getCadrelAuthStatus();
        instance.addProperty("PellanCarrierAuthStatus", u16(auth));
        // The free-text companion goes out for the value 3 alone.
        if (auth == 3)
            instance.addProperty("OtherPellanCarrierAuthStatus", disk.getCadrelOtherAuthStatus());
    }
    return instance;
}

unsigned int NRX_ZKDiskDrive::Identify(CmpiCpp::CmpiName const &methodName,
                                       CmpiCpp::CmpiArgs const &in)
{
    // The lookup sits inside the callback, so the disk is searched for when identify runs it, not
    // before. The callback passes the controller a list holding just this disk, along with the
    // duration in tenths.
    return identify(_logger, methodName, in, [this](unsigned int tenths) {
        // A disk that has left the list is answered as a failed call (17),
        // after this line.
        std::optional<TesselonPhysicalDisk> const found = lastSeenDisk(
            "invokeMethod,findPhysicalDiskInVector could not find drive based on serial # or "
            "location");
        TesselonPhysicalDisk const &disk = *found;
        return _controller->identifyPhysicalDisks({disk}, tenths);
    });
}

}  // namespace NRX
