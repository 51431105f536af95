/*
 * Publishes a storage controller as a CIM system and keeps its overall status. A periodic or
 * repeated call to manageDynamic builds a fresh roll-up from the controller's last-seen data, then
 * stores status and text if the status has moved. getInstance and the getters read that stored
 * pair and do no rolling up themselves, so they show the constructor's OK until manageDynamic has
 * run. Identify is separate from the status path and goes straight to the controller.
 */
#include "NRX_ZKArraySystem.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

// Serves both as the class name given to the base and as the CreationClassName key, so changing it
// changes every object path.
std::string const className = "NRX_ZKArraySystem";

// The array status texts, each naming what set the status.
std::string const arrayOK = "Array is operating properly";
std::string const arrayUnknown = "Array status is Unknown";
std::string const controllerFailure = "Controller Failure";
std::string const logicalDriveFailure = "Logical Drive Failure";
std::string const enclosureFailure = "Storage Enclosure Failure";
std::string const controllerProblem = "Controller Non-Failure Problem";
std::string const physicalDriveProblem = "Physical Drive Non-Failure Problem";
std::string const logicalDriveProblem = "Logical Drive Non-Failure Problem";
std::string const enclosureProblem = "Storage Enclosure Non-Failure Problem";

// These are CIM OperationalStatus values. They are not ordered by severity (Unknown is 0, below OK
// at 2), so the code compares them for equality and leaves ranking to RollUp.
constexpr int statusUnknown = 0;
constexpr int statusOK = 2;
constexpr int statusDegraded = 3;
constexpr int statusError = 6;

// Maps the status to the CIM HealthState scale: 2 gives 5 (OK), 3 gives 10 (degraded), 6 gives 20
// (major failure), and anything else gives 0 (unknown).
unsigned short healthState(int status)
{
    switch (status) {
    case statusOK:
        return 5;
    case statusDegraded:
        return 10;
    case statusError:
        return 20;
    default:
        return 0;
    }
}

// The running roll-up: a failure always takes over (the last one met names
// it), a problem only replaces OK or Unknown, Unknown only replaces OK.
struct RollUp {
    // Starting at OK means a controller with no drives or enclosures still rolls up as OK.
    int status = statusOK;
    std::string text = arrayOK;

    // Overwrites without a check, so a logical drive failure followed by an enclosure failure
    // keeps status 6 but ends with the enclosure text.
    void fail(std::string const &why)
    {
        status = statusError;
        text = why;
    }
    // The first problem keeps its text: once the status is 3, later problems change nothing, and a
    // 6 is never lowered.
    void problem(std::string const &why)
    {
        if (status == statusOK || status == statusUnknown) {
            status = statusDegraded;
            text = why;
        }
    }
    // Ranks below a problem, so an unknown part cannot hide a degraded or failed one found
    // earlier.
    void unknown()
    {
        if (status == statusOK) {
            status = statusUnknown;
            text = arrayUnknown;
        }
    }
};

}  // namespace

NRX_ZKArraySystem::NRX_ZKArraySystem(Logger &logger, std::string const &nameSpace,
                                     int controllerIndex, TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller),
      _status(statusOK), _statusText(arrayOK)
{
}

// Both keys identify the system, so getInstance has to publish the same CreationClassName and Name
// as properties.
CmpiCpp::CmpiObjectPath NRX_ZKArraySystem::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("CreationClassName", className);
    path.addKey("Name", systemName());
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKArraySystem::getInstance()
{
    CmpiCpp::CmpiObjectPath const path = getPath();
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(managedObjectBroker(), path);
    // One copy of the controller data feeds both the name and the caption, so they describe the
    // same moment.
    TesselonControllerData const data = lastData();
    std::string const name = makeSystemName(data, _controllerIndex);
    // Lets through 2, 3 and 6; any other stored value is published as Unknown, matching the
    // default branch of healthState.
    bool const reported = _status == statusOK || _status == statusDegraded ||
                          _status == statusError;
    instance.addProperty("CreationClassName", className);
    instance.addProperty("ElementName", makeControllerLocationCaption(data));
    instance.addProperty("Name", name);
    instance.addProperty("NameFormat", "Other");
    instance.addProperty("OtherIdentifyingInfo", stringArray({name}));
    instance.addProperty("IdentifyingDescriptions", stringArray({"Other Vendor Specific Name"}));
    instance.addProperty("HealthState", healthState(_status));
    addOneStatus(instance, static_cast<unsigned short>(reported ? _status : statusUnknown),
                 _statusText);
    instance.addProperty("EnabledDefault", static_cast<unsigned short>(2));   // Enabled
    instance.addProperty("EnabledState", static_cast<unsigned short>(5));     // Not Applicable
    instance.addProperty("RequestedState", static_cast<unsigned short>(12));  // Not Applicable
    instance.addProperty("Dedicated", uint16Array({3, 15}));  // Storage, Block Server
    return instance;
}

// Sources are visited in the order controller, logical drives, enclosures, physical drives. That
// order decides the text: the last failure wins, but the first problem does.
void NRX_ZKArraySystem::manageDynamic(bool sendIndications, CmpiCpp::CmpiContext)
{
    _logger.info("manageDynamic()");
    if (sendIndications)
        _logger.info("indications enabled");
    // Starting afresh on each call lets a cleared fault drop out, since nothing carries over from
    // the stored status.
    RollUp next;

    controllerOperationalStatusEnum controllerStatus{};
    // A failed query counts as Unknown, which a later problem or failure can still replace. OK and
    // REMOVED match no branch and leave the roll-up at OK.
    if (lastData().getControllerOperationalStatus(controllerStatus) != 0) {
        next.status = statusUnknown;
        next.text = arrayUnknown;
    } else if (controllerStatus == CONTROLLER_OPSTATUS_DEGRADED) {
        next.problem(controllerProblem);
    } else if (controllerStatus != CONTROLLER_OPSTATUS_OK &&
               controllerStatus != CONTROLLER_OPSTATUS_REMOVED) {
        next.fail(controllerFailure);
    }

    _controller->withLastLogicalDisks([&next](std::vector<TesselonLogicalDisk> const &logicals) {
        for (TesselonLogicalDisk const &disk : logicals) {
            // Status 2 leaves the roll-up alone. Disks at 2, 4 and 3 take it from OK to Degraded
            // to Error, ending with the logical drive failure text.
            int const status = static_cast<int>(disk.getStatus());
            if (status == 3)
                next.fail(logicalDriveFailure);
            else if (status > 3)  // 4 and every extended state
                next.problem(logicalDriveProblem);
            else if (status < 2)
                next.unknown();
        }
    });

    _controller->withLastAllEnclosures([&next](std::vector<TesselonEnclosure> const &enclosures) {
        for (TesselonEnclosure const &enclosure : enclosures) {
            // Enclosures use the same 2 and 6 as the roll-up. Every other value, 0 included,
            // counts as a problem rather than as Unknown.
            int const status = static_cast<int>(enclosure.getOverallStatus());
            if (status == statusError)
                next.fail(enclosureFailure);
            else if (status != statusOK)
                next.problem(enclosureProblem);
        }
    });

    _controller->withLastAllPhysicalDisks([&next](std::vector<TesselonPhysicalDisk> const &disks) {
        for (TesselonPhysicalDisk const &disk : disks) {
            // A physical drive can degrade the system but never fail it; lost data shows up
            // through the logical drive status instead.
            int const status = static_cast<int>(disk.getStatus());
            if (status != 1 && status != 32773)  // neither OK nor Rebuilding
                next.problem(physicalDriveProblem);
        }
    });

    // Comparing the status alone means a stored 6 keeps its old text even when a different part is
    // now the one failing.
    if (next.status == _status)
        return;
    _logger.info("Array System status changed. Old: %d New %d", _status, next.status);
    if (sendIndications)
        _logger.info("Send Array System Status changed indication");
    // Stored after the log line, which still needs the old status, and together, so that the text
    // belongs to the status.
    _status = next.status;
    _statusText = next.text;
}

// The shared identify helper receives the method name and arguments; the lambda supplies the one
// part specific to this class, the call that covers the whole controller.
unsigned int NRX_ZKArraySystem::Identify(CmpiCpp::CmpiName const &methodName,
                                         CmpiCpp::CmpiArgs const &in)
{
    return identify(_logger, methodName, in, [this](unsigned int tenths) {
        return _controller->identifyAllPhysicalDisks(tenths);
    });
}

}  // namespace NRX
