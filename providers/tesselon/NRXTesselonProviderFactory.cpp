// The provider's instance factory and its views: once, at construction, a
// walk over every controller the data library finds, which primes the
// library's last-seen snapshots and consumed counts (the worker's change
// detection starts from what was seen here) and builds the controller's CIM
// objects; and the update of the views after each worker pass.
#include "NRXTesselonProvider.h"

#include "AutoMutex.h"
#include "InternalTesselonControllerMRA.h"
#include "NRX_ZKArrayController.h"
#include "QVVC_ZKBattery.h"
#include "QVVC_ZKController.h"
#include "QVVC_ZKControllerFirmware.h"
#include "QVVC_ZKStorageExtent.h"
#include "QVVC_ZKStorageVolume.h"
#include "TesselonNames.h"

#include <memory>
#include <vector>

namespace NRX {

namespace {

// Hands a new object to the collection, which owns it once it is held.
void add(CmpiManagedInstanceCollection &instances, std::unique_ptr<CmpiManagedInstance> object)
{
    instances.createInstance(object.get());
    object.release();
}

// The last-seen snapshots and consumed counts of a controller just handed
// out, taken from one reading of its current data.
void primeController(Logger &logger, TesselonController &controller)
{
    std::vector<TesselonPhysicalDisk> physicals = controller.getAllPhysicalDisks();
    std::vector<TesselonLogicalDisk> logicals = controller.getAllLogicalDisks();
    logger.info("all logicals right after getFirst: %d", static_cast<int>(logicals.size()));
    logger.info("all physicals right after getFirst: %d", static_cast<int>(physicals.size()));
    for (size_t j = 0; j < physicals.size(); ++j) {
        std::vector<TesselonPhysicalPath> paths = physicals[j].getPaths();
        logger.info("previous paths for physical right after getFirst %d: %d", static_cast<int>(j),
                    static_cast<int>(paths.size()));
        physicals[j].setLastAllPhysicalPaths(paths);
    }
    controller.setLastAllPhysicalDisks(physicals);
    for (size_t k = 0; k < logicals.size(); ++k) {
        logger.info("previous physicals for logical right after getFirst %d: %d",
                    static_cast<int>(k),
                    static_cast<int>(logicals[k].getLastAllPhysicalDisks().size()));
        logicals[k].setLastAllPhysicalDisks(logicals[k].logicalToAllPhysicals(physicals));
    }
    controller.setLastLogicalDisks(logicals);
    std::vector<TesselonEnclosure> enclosures = controller.getAllEnclosures();
    for (size_t l = 0; l < enclosures.size(); ++l) {
        std::vector<TesselonPhysicalPath> paths = enclosures[l].getPaths();
        logger.info("previous paths for enclosure right after getFirst %d: %d", static_cast<int>(l),
                    static_cast<int>(paths.size()));
        enclosures[l].setLastAllPhysicalPaths(paths);
    }
    controller.setLastAllEnclosures(enclosures);
    controller.setConsumedDiskVectorCount(controller.getDiskVectorCount());
    controller.setLastZKData(controller.getZKData());
    controller.setConsumedControllerDataCount(controller.getControllerDataCount());
}

}  // namespace

void NRXTesselonProvider::_cmpiManagedInstanceFactory()
{
    _logger.info("_cmpiManagedInstanceFactory");
    int controllerIndex = 1;
    TesselonController *controller = _internalZKControllerMRA->getFirstData();
    if (!controller)
        _logger.error("failed to _internalZKControllerMRA::getFirstData()");
    for (; controller; ++controllerIndex) {
        primeController(_logger, *controller);
        add(_instances, std::make_unique<NRX_ZKArrayController>(_logger, TesselonNameSpace,
                                                                controllerIndex, controller));
        _createViewClassInstances(controllerIndex, controller);
        controller = _internalZKControllerMRA->getNextData(controller);
    }
}

void NRXTesselonProvider::_createViewClassInstances(int controllerIndex,
                                                    TesselonController *controller)
{
    _logger.info("_createViewClassInstances");
    if (!controller)
        return;
    TesselonControllerData const data = controller->getZKData();
    add(_instances, std::make_unique<QVVC_ZKController>(_logger, TesselonViewNameSpace,
                                                        controllerIndex, controller));
    add(_instances, std::make_unique<QVVC_ZKControllerFirmware>(_logger, TesselonViewNameSpace,
                                                                controllerIndex, controller));
    cacheHasBatteryEnum battery = CACHE_BATTERY_UNKNOWN;
    if (data.getCacheHasBattery(battery) == 0 && battery == CACHE_BATTERY_YES)
        add(_instances, std::make_unique<QVVC_ZKBattery>(_logger, TesselonViewNameSpace,
                                                         controllerIndex, controller));
    // The volumes as the factory primed them just before.
    std::vector<TesselonLogicalDisk> volumes;
    controller->getLastLogicalDisks(volumes);
    for (unsigned int position = 0; position < volumes.size(); ++position)
        add(_instances, std::make_unique<QVVC_ZKStorageVolume>(
                            _logger, TesselonViewNameSpace, controllerIndex, position, controller));
    std::size_t const disks = controller->getAllPhysicalDisks().size();
    for (unsigned int position = 0; position < disks; ++position)
        add(_instances, std::make_unique<QVVC_ZKStorageExtent>(
                            _logger, TesselonViewNameSpace, controllerIndex, position, controller));
}

void NRXTesselonProvider::_updateViewClassInstances()
{
    _logger.info("::_updateViewClassInstances");
    // The walk reads the collection by position, which the collection does
    // not lock: the provider mutex keeps requests and other passes out for
    // the whole update.
    AutoMutex lock(&_mutex);
    std::vector<QVVC_ZKController *> rescanned;
    for (unsigned int i = 0; i < _instances.size(); ++i) {
        auto *view = dynamic_cast<QVVC_ZKController *>(_instances.getManagedInstance(i));
        if (view && view->needsRescan())
            rescanned.push_back(view);
    }
    if (rescanned.empty())
        return;
    for (unsigned int i = 0; i < _instances.size(); ++i) {
        auto *extent = dynamic_cast<QVVC_ZKStorageExtent *>(_instances.getManagedInstance(i));
        if (!extent || !extent->visible())
            continue;
        for (QVVC_ZKController *view : rescanned) {
            if (extent->isOnController(view->getControllerIndex())) {
                extent->setVisible(false);
                break;
            }
        }
    }
    for (QVVC_ZKController *view : rescanned) {
        std::size_t const disks = view->getController()->getAllPhysicalDisks().size();
        for (unsigned int position = 0; position < disks; ++position)
            add(_instances, std::make_unique<QVVC_ZKStorageExtent>(
                                _logger, TesselonViewNameSpace, view->getControllerIndex(),
                                position, view->getController()));
    }
    _instances.cleanup();
}

}  // namespace NRX
