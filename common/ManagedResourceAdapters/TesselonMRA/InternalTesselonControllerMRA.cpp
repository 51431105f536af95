/*
 * Turns an instance number into a controller object that is registered, refreshed and listed.
 * getFirstData runs the discovery and asks handOut for instance 0; getNextData only adds one to
 * the previous id, so it relies on that earlier discovery. handOut reads the address from the
 * discoverer, registers it with the monitor, refreshes the controller, records its driver and
 * primes its snapshots before listing it. The monitor works on the same _controllers vector that
 * the destructor empties, which fixes the order of teardown.
 */
#include "InternalTesselonControllerMRA.h"

#include "NRXPhysloc.h"
#include "TesselonMRAInternal.h"

#include <cctype>
#include <new>
#include <string>

namespace {

// The physical-location service's caller value of this library.
constexpr int kPhyslocUser = 255;

// Called from the initializer list, so that _logger is complete before _discoverer is built from
// it; this relies on _logger being declared first in the class.
Logger entryLogger(Logger &creator)
{
    Logger own;
    adoptLogger(own, creator, "InternalTesselonControllerMRA");
    return own;
}

// The manufacturer up to its first white space after the first character
// (the first character is kept whatever it is).
std::string firstWord(const std::string &manufacturer)
{
    std::size_t end = manufacturer.size();
    // Starting at 1 keeps a leading blank: " One Two" gives " One", and "One Two" gives "One". An
    // empty text skips the loop and stays empty. The cast is needed because isspace is undefined
    // for negative char values.
    for (std::size_t i = 1; i < manufacturer.size(); ++i)
        if (std::isspace(static_cast<unsigned char>(manufacturer[i]))) {
            end = i;
            break;
        }
    return manufacturer.substr(0, end);
}

}  // namespace

InternalTesselonControllerMRA::InternalTesselonControllerMRA(Logger &logger)
    : _logger(entryLogger(logger)), _discoverer(_logger)
{
    NRX::NRXPhysloc::init(kPhyslocUser);
    try {
        _monitor = std::make_unique<TesselonEventMonitor>(_logger, &_controllers);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the location service opened
        // above has to be closed here.
        NRX::NRXPhysloc::close(kPhyslocUser);
        throw;
    }
}

InternalTesselonControllerMRA::~InternalTesselonControllerMRA()
{
    _logger.info("dxtor()");
    // Members are destroyed in reverse order of declaration, which would end _controllers before
    // _monitor. The explicit reset ends the monitor while the list and its controllers still
    // exist.
    _monitor.reset();
    for (TesselonController *controller : _controllers)
        delete controller;
    _controllers.clear();
    NRX::NRXPhysloc::close(kPhyslocUser);
}

TesselonController *InternalTesselonControllerMRA::getFirstData()
{
    _logger.info("getFirstData()");
    int status = 0;
    try {
        status = _discoverer.discover();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    if (status != 0) {
        _logger.info("nothing to discover");
        return nullptr;
    }
    return handOut(0, true);
}

TesselonController *InternalTesselonControllerMRA::getNextData(TesselonController *previous)
{
    _logger.info("getNextData()");
    if (previous == nullptr) {
        _logger.info("No Instance");
        return nullptr;
    }
    // The id was stored by handOut, so previous must be a controller handed out by this entry and
    // not yet deleted.
    return handOut(previous->getZKData().getInstanceID() + 1, false);
}

TesselonController *InternalTesselonControllerMRA::handOut(int instance, bool first)
{
    const char *node = _discoverer.get_controller_devicenode(instance);
    const unsigned char *lun = _discoverer.get_controller_lunaddress(instance);
    const int slot = _discoverer.get_controller_slot(instance);
    const int type = _discoverer.get_controller_type(instance);
    // With none of the four values set, the instance lies past the last one discovered: the normal
    // end of the walk.
    if (type == TESSELON_ADDRESS_NOT_SET && slot == TESSELON_ADDRESS_NOT_SET && node == nullptr && lun == nullptr) {
        _logger.info("No Instance");
        return nullptr;
    }
    // A native controller is reached by its slot, a device-node one by node and LUN address
    // together. An address lacking its part is refused before anything is registered.
    if ((type == TESSELON_ADDRESS_NATIVE && slot == TESSELON_ADDRESS_NOT_SET) ||
        (type == TESSELON_ADDRESS_DEVICE_NODE && (node == nullptr || lun == nullptr))) {
        _logger.info("nothing to discover");
        return nullptr;
    }
    try {
        TesselonControllerAddress address(_logger);
        address.set_lunaddress(lun);
        address.set_device_node(node);
        address.set_slot(slot);
        address.set_type(type);
        // The first registration starts the monitor's threads.
        _monitor->addController(address);

        // Held by a unique_ptr until the end, so an exception in any step below frees the
        // controller.
        auto controller = std::make_unique<TesselonController>(_logger);
        TesselonControllerData data;
        data.setInstanceID(static_cast<unsigned long>(instance), address);
        // A failed first refresh still hands the controller out: updateAll
        // has logged it, and the monitor retries the pending rescan.
        controller->updateAll(_monitor.get(), data);
        // Read again because data held only the instance id and address; the driver texts needed
        // below come with the refresh.
        data = controller->getZKData();
        controller->setLastZKData(data);
        setDriverInfo(data);
        primeSnapshots(*controller, first);
        _monitor->appendController(controller.get());
        // The list now owns the object and the destructor deletes it, so the caller must not.
        return controller.release();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

// Only the first controller's enclosures and the disks its logical disks
// are built from carry their last paths; the controller's own last
// physical disks stay empty until the consumer stores them.
void InternalTesselonControllerMRA::primeSnapshots(TesselonController &controller, bool first)
{
    std::vector<TesselonPhysicalDisk> disks;
    if (first) {
        std::vector<TesselonEnclosure> enclosures = controller.getAllEnclosures();
        for (TesselonEnclosure &enclosure : enclosures)
            enclosure.setLastAllPhysicalPaths(enclosure.getPaths());
        controller.setLastAllEnclosures(std::move(enclosures));
        disks = controller.getAllPhysicalDisks();
        for (TesselonPhysicalDisk &disk : disks)
            disk.setLastAllPhysicalPaths(disk.getPaths());
    }
    std::vector<TesselonLogicalDisk> logical = controller.getAllLogicalDisks();
    // For later controllers the disks come straight from the controller, without the last paths
    // set above.
    for (TesselonLogicalDisk &disk : logical)
        disk.setLastAllPhysicalDisks(disk.logicalToAllPhysicals(first ? disks : controller.getAllPhysicalDisks()));
    controller.setLastLogicalDisks(std::move(logical));
}

bool InternalTesselonControllerMRA::controllerNeedsRescan(TesselonController *controller)
{
    if (controller == nullptr)
        return false;
    return _monitor->controller_needs_rescan(controller->getZKData().get_controller_address()) != 0;
}

int InternalTesselonControllerMRA::rescanController(TesselonController *controller)
{
    constexpr int kRefreshFailed = 3;
    // Null gives the same 3 as a failed refresh.
    if (controller == nullptr)
        return kRefreshFailed;
    return controller->updateAll(_monitor.get(), controller->getZKData());
}

void InternalTesselonControllerMRA::setDriverInfo(TesselonControllerData &data)
{
    std::string manufacturer, model, name, version;
    data.getManufacturer(manufacturer);
    data.getModel(model);
    data.getDriverName(name);
    data.getDriverVersion(version);
    // Manufacturer "One Two" with model "X1" is listed as "One X1".
    _driverInfo.emplace_back(firstWord(manufacturer) + " " + model, name, version);
}

int InternalTesselonControllerMRA::getDriverInfo(std::vector<Driverinfo> &out)
{
    out = _driverInfo;
    return 0;
}

InternalTesselonControllerMRA *internalTesselonControllerMRAFactory(Logger &logger)
{
    try {
        return new InternalTesselonControllerMRA(logger);
    } catch (const std::bad_alloc &) {
        // Only memory exhaustion becomes null; other exceptions of the constructor reach the
        // caller.
        return nullptr;
    }
}
