/*
 * Publishes a controller's identity, readable name and health, and answers whether its disks may
 * have changed since the last check. getInstance reads the controller once and passes that reading
 * to both _elementName and _getHealthState. Rescan tracking runs apart from this: the constructor
 * sets, and needsRescan compares and updates, a consumed count kept on the TesselonController
 * itself, not in this view.
 */
#include "QVVC_ZKController.h"

#include "QVVC_ZKView.h"

namespace NRX {

namespace {

std::string const className = "QVVC_ZKController";

}  // namespace

QVVC_ZKController::QVVC_ZKController(Logger &providerLogger, std::string const &nameSpace_,
                                     int controllerIndex_, TesselonController *controller_)
    : nameSpace(nameSpace_), controllerIndex(controllerIndex_), controller(controller_),
      name("vmwControllerQVZK" + std::to_string(controllerIndex_)),
      logger(tesselon::viewLogger(providerLogger, className))
{
    logger.info("cxtor()");
    // The consumed count belongs to the controller object, so building a second view of the same
    // controller also clears a change that the first has not yet reported.
    controller->setConsumedPossibleSignificantDiskVectorChangeCount(
        controller->getPossibleSignificantDiskVectorChangeCount());
}

QVVC_ZKController::~QVVC_ZKController() { logger.info("dxtor()"); }

CmpiCpp::CmpiName QVVC_ZKController::getClassName() { return className; }

CmpiCpp::CmpiObjectPath QVVC_ZKController::getPath()
{
    CmpiCpp::CmpiObjectPath path = tesselon::viewPath(nameSpace, className);
    path.addKey("CreationClassName", className);
    path.addKey("Name", name);
    return path;
}

CmpiCpp::CmpiInstance QVVC_ZKController::getInstance()
{
    logger.info("QVVC_ZKController::getInstance");
    TesselonControllerData const data = controller->getZKData();
    CmpiCpp::CmpiInstance instance = tesselon::viewInstance(getPath());
    instance.addProperty("CreationClassName", className);
    instance.addProperty("Name", name);
    instance.addProperty("ElementName", _elementName(data));
    instance.addProperty("HealthState", _getHealthState(data));
    return instance;
}

bool QVVC_ZKController::needsRescan()
{
    // Read once, so the value compared is the value stored; a change that comes after this read
    // still differs at the next call. Several changes between calls give one true: with 4 consumed
    // and 7 counted, 7 is stored and the next call returns false if the count is still 7.
    uint32_t const count = controller->getPossibleSignificantDiskVectorChangeCount();
    if (count == controller->getConsumedPossibleSignificantDiskVectorChangeCount())
        return false;
    logger.info("Internal controller %d needs rescan.\n", controllerIndex);
    controller->setConsumedPossibleSignificantDiskVectorChangeCount(count);
    return true;
}

unsigned short QVVC_ZKController::_getHealthState(TesselonControllerData const &data)
{
    logger.info("QVVC_ZKController::_getHealthState");
    unsigned short health = 0;
    controllerOperationalStatusEnum status = CONTROLLER_OPSTATUS_UNKNOWN;
    if (data.getControllerOperationalStatus(status) == 0) {
        logger.info("controller operational status %d", static_cast<int>(status));
        switch (status) {
        case CONTROLLER_OPSTATUS_OK:
            health = 5;
            break;
        case CONTROLLER_OPSTATUS_DEGRADED:
            health = 10;
            break;
        case CONTROLLER_OPSTATUS_ERROR:
            health = 20;
            break;
        default:  // removed, unknown and values outside the table
            break;
        }
    }
    logger.info("controller health state %d", health);
    return health;
}

std::string QVVC_ZKController::_elementName(TesselonControllerData const &data) const
{
    std::string manufacturer, model;
    data.getManufacturer(manufacturer);
    data.getModel(model);
    std::string text = manufacturer + model + " Controller";
    int slot = -1;
    // Slot 3 on controller 2 ends the name with " : Slot 3 : QVZK2" and slot 0 with " : Embedded :
    // QVZK2"; a failed read or a negative slot adds no location.
    if (data.getPCISlotNumber(slot) == 0) {
        if (slot > 0)
            text += " : Slot " + std::to_string(slot);
        else if (slot == 0)
            text += " : Embedded";
    }
    return text + " : QVZK" + std::to_string(controllerIndex);
}

}  // namespace NRX
