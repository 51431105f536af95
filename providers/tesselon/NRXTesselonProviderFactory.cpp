// The provider's instance factory and its views: once, at construction, a
// walk over every controller the data library finds, which primes the
// library's last-seen snapshots and consumed counts (the worker's change
// detection starts from what was seen here) and builds the controller's CIM
// objects; and the update of the views after each worker pass.
#include "NRXTesselonProvider.h"

#include "AutoMutex.h"
#include "InternalTesselonControllerMRA.h"
#include "NRXUtil.h"
#include "NRX_ZKArrayController.h"
#include "NRX_ZKArrayControllerLocation.h"
#include "NRX_ZKArrayControllerPhysicalPackage.h"
#include "NRX_ZKArrayControllerPhysicalPackageArrayController.h"
#include "NRX_ZKArrayControllerPhysicalPackageArrayControllerLocation.h"
#include "NRX_ZKArraySystem.h"
#include "NRX_ZKArraySystemArrayController.h"
#include "NRX_ZKArraySystemDAPort.h"
#include "NRX_ZKArraySystemFirmware.h"
#include "NRX_ZKArraySystemISASPort.h"
#include "NRX_ZKArraySystemISASSCSIProtocolEndpoint.h"
#include "NRX_ZKArraySystemLocation.h"
#include "NRX_ZKArraySystemPortController.h"
#include "NRX_ZKArraySystemPrimordialPool.h"
#include "NRX_ZKArraySystemSCSIProtocolController.h"
#include "NRX_ZKArraySystemSCSIProtocolEndpoint.h"
#include "NRX_ZKArraySystemStoragePool.h"
#include "NRX_ZKCacheVolumeStorageVolume.h"
#include "NRX_ZKComputerSystemArraySystem.h"
#include "NRX_ZKComputerSystemPortController.h"
#include "NRX_ZKDAPort.h"
#include "NRX_ZKDAPortSCSIProtocolEndpoint.h"
#include "NRX_ZKElementSoftwareIdentityDriver.h"
#include "NRX_ZKFirmware.h"
#include "NRX_ZKFirmwareArraySystem.h"
#include "NRX_ZKISASPort.h"
#include "NRX_ZKISASPortISASSCSIProtocolEndpoint.h"
#include "NRX_ZKISASSCSIProtocolEndpoint.h"
#include "NRX_ZKInstalledSoftwareIdentityDriver.h"
#include "NRX_ZKPhysicalPackage.h"
#include "NRX_ZKPhysicalPackageArrayControllerPhysicalPackage.h"
#include "NRX_ZKPhysicalPackageArraySystem.h"
#include "NRX_ZKPhysicalPackageArraySystemLocation.h"
#include "NRX_ZKPhysicalPackagePortController.h"
#include "NRX_ZKPortController.h"
#include "NRX_ZKPortControllerISASPort.h"
#include "NRX_ZKPortControllerPCIDevice.h"
#include "NRX_ZKPrimordialPool.h"
#include "NRX_ZKPrimordialPoolStorageCapabilities.h"
#include "NRX_ZKPrimordialPoolStoragePool.h"
#include "NRX_ZKProduct.h"
#include "NRX_ZKProductPhysicalPackage.h"
#include "NRX_ZKSCSIProtocolController.h"
#include "NRX_ZKSCSIProtocolEndpoint.h"
#include "NRX_ZKSCSIProtocolEndpointSCSIProtocolController.h"
#include "NRX_ZKSoftwareIdentityDriver.h"
#include "NRX_ZKStorageCapabilities.h"
#include "NRX_ZKStorageGroupHostedCollection.h"
#include "NRX_ZKStoragePool.h"
#include "NRX_ZKStoragePoolStorageCapabilities.h"
#include "NRX_ZKStorageSpecificCollection.h"
#include "NRX_ZKStorageSpecificCollectionArraySystem.h"
#include "NRX_ZKStorageVolume.h"
#include "QVVC_ZKBattery.h"
#include "QVVC_ZKController.h"
#include "QVVC_ZKControllerFirmware.h"
#include "QVVC_ZKStorageExtent.h"
#include "QVVC_ZKStorageVolume.h"
#include "TesselonHelpers.h"
#include "TesselonNames.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace NRX {

namespace {

// Hands a new object to the collection, which owns it once it is held; the
// twin of a visible held object is freed and the held one serves instead
// (a view of a disk that two controllers see).
template <class T> T *add(CmpiManagedInstanceCollection &instances, std::unique_ptr<T> object)
{
    // The unique_ptr still owns the object during this call, so a throw frees it. A null result
    // means the collection has taken the object, and ownership is then released. Callers must go
    // on with the returned pointer, not with the object they made, because it may be the held
    // twin.
    CmpiManagedInstance *const held = instances.createUnlessHeld(object.get());
    if (!held)
        return object.release();
    // On this return the unique_ptr frees the new object, and links built from the result point at
    // the held one.
    if (auto *same = dynamic_cast<T *>(held))
        return same;
    // Another kind of object on that path: refused and kept aside.
    instances.createInstance(object.get());
    // Released only after createInstance has returned, so a throw there still frees the object.
    return object.release();
}

// The objects of one batch that the collection holds a twin of, each with
// that twin. Those with keys that name no controller (such as a disk's
// package, location, statistics and firmware, the link between the first
// two) are made again by every controller that sees the disk: the links
// made after a twin are handed the held one, and the twin is freed with
// the batch, so that nothing grows with every change. A twin that
// something made with it still points at, where that cannot be handed
// over, is kept aside by the collection instead.
class Twins {
public:
    // Keeps references, so the collection and the logger must outlive the batch.
    Twins(CmpiManagedInstanceCollection &instances, Logger &logger)
        : _instances(instances), _logger(logger)
    {
    }
    // Runs after the whole batch has been walked, because a later object may still pin a twin or
    // need its end moved. Nothing may escape from here: the destructor can run while another
    // exception is unwinding.
    ~Twins()
    {
        for (Twin const &t : _twins) {
            if (!t.pinned) {
                // Links made after this twin were given the held object in its place, and nothing
                // that could not be changed was found to point at it.
                delete t.object;
                continue;
            }
            try {
                _instances.createInstance(t.object);
            } catch (...) {
                // Still pointed at, so it cannot be freed: it stays.
                _logger.error("a twin still linked could not be kept aside");
            }
        }
    }
    Twins(Twins const &) = delete;
    Twins &operator=(Twins const &) = delete;

    // Room for one more first, so that keeping it cannot fail.
    void reserve() { reserveOneMore(_twins); }
    // From here on the twin is freed with the batch (or kept aside), not by
    // the owner of the list; logged first, so a failing log leaves it there.
    void add(CmpiManagedInstance *object, CmpiManagedInstance *held)
    {
        _logger.info("held already, its links handed the held one: %s",
                     held->getPath().str().c_str());
        // The slot was reserved beforehand and the record is plain pointers and a flag, so this
        // cannot fail. A twin starts unpinned and stays so until an object that cannot be
        // repointed turns up.
        _twins.push_back(Twin{object, held, false});
    }

    // `object`, made after the twins so far, is handed the held objects in
    // their place; what it cannot be handed keeps its twin.
    void handOver(CmpiManagedInstance *object)
    {
        // The usual case for a batch without shared disks: nothing to replace, so the casts below
        // are skipped.
        if (_twins.empty())
            return;
        // This kind of link can have its ends changed. Each twin is offered in turn, since both
        // ends of one link may be twins, for example a shared disk's package and its location.
        if (auto *link = dynamic_cast<ManagedAssociation *>(object)) {
            for (Twin const &t : _twins)
                link->repointEnd(t.object, t.held);
            return;
        }
        // The other two association kinds can at most report their ends, so a twin they use has to
        // stay alive instead of being replaced. An object of neither kind is taken to point at no
        // twin.
        AssociationEnds ends;
        bool known = true;
        if (auto *pair = dynamic_cast<CmpiManagedInstanceAssociation *>(object))
            known = pair->getKnownEnds(ends);
        else if (auto *multi = dynamic_cast<CmpiManagedInstanceMultiAssociation *>(object))
            known = multi->getKnownEnds(ends);
        else
            return;
        // With twins A and B, a pair that reports the ends A and X pins A alone; one that cannot
        // report its ends pins both, since either might be in use. A pin is never taken back, as
        // the object that caused it stays.
        for (Twin &t : _twins)
            if (!known || std::find(ends.objects.begin(), ends.objects.end(), t.object) !=
                              ends.objects.end())
                t.pinned = true;
    }

private:
    struct Twin {
        // Owned by the batch once recorded here.
        CmpiManagedInstance *object;
        // Owned by the collection; it is used for repointing and never freed here.
        CmpiManagedInstance *held;
        bool pinned;
    };
    CmpiManagedInstanceCollection &_instances;
    Logger &_logger;
    std::vector<Twin> _twins;
};

// A builder's new objects: what is still here when the walk ends early is
// deleted (the collection never took it).
struct NewObjectsGuard {
    NewObjects objects;
    NewObjectsGuard() = default;
    // A copy would hold the same pointers and delete them a second time.
    NewObjectsGuard(NewObjectsGuard const &) = delete;
    NewObjectsGuard &operator=(NewObjectsGuard const &) = delete;
    // After a successful _addAll the list is empty and this does nothing. If a builder or _addAll
    // throws, the list holds exactly the objects that have no other owner yet.
    ~NewObjectsGuard()
    {
        for (CmpiManagedInstance *object : objects)
            delete object;
    }
};

// The last-seen snapshots and consumed counts of a controller just handed
// out, taken from one reading of its current data.
void primeController(Logger &logger, TesselonController &controller)
{
    // Both lists are read once and reused below, so the members recorded for a logical disk come
    // from the same disk list that becomes the controller's snapshot.
    std::vector<TesselonPhysicalDisk> physicals = controller.getAllPhysicalDisks();
    std::vector<TesselonLogicalDisk> logicals = controller.getAllLogicalDisks();
    logger.info("all logicals right after getFirst: %d", static_cast<int>(logicals.size()));
    logger.info("all physicals right after getFirst: %d", static_cast<int>(physicals.size()));
    for (size_t j = 0; j < physicals.size(); ++j) {
        std::vector<TesselonPhysicalPath> paths = physicals[j].getPaths();
        logger.info("previous paths for physical right after getFirst %d: %d", static_cast<int>(j),
                    static_cast<int>(paths.size()));
        // Set on the elements before the list is handed to the controller, so that the stored
        // snapshot includes each disk's paths.
        physicals[j].setLastAllPhysicalPaths(paths);
    }
    controller.setLastAllPhysicalDisks(physicals);
    for (size_t k = 0; k < logicals.size(); ++k) {
        // Logged before the new value is set, so the count is what the logical disk held until
        // now.
        logger.info("previous physicals for logical right after getFirst %d: %d",
                    static_cast<int>(k),
                    static_cast<int>(logicals[k].getLastAllPhysicalDisks().size()));
        // Resolves the members against the disks read above, which already have their paths set.
        logicals[k].setLastAllPhysicalDisks(logicals[k].logicalToAllPhysicals(physicals));
    }
    controller.setLastLogicalDisks(logicals);
    std::vector<TesselonEnclosure> enclosures = controller.getAllEnclosures();
    for (size_t l = 0; l < enclosures.size(); ++l) {
        std::vector<TesselonPhysicalPath> paths = enclosures[l].getPaths();
        logger.info("previous paths for enclosure right after getFirst %d: %d", static_cast<int>(l),
                    static_cast<int>(paths.size()));
        // Same order as for the disks: the paths first, then the list as a whole.
        enclosures[l].setLastAllPhysicalPaths(paths);
    }
    controller.setLastAllEnclosures(enclosures);
    // Making the consumed count equal to the current one marks the present state as seen. With a
    // current count of 3 the consumed count becomes 3, so the objects built from this data are not
    // taken for a change waiting to be handled.
    controller.setConsumedDiskVectorCount(controller.getDiskVectorCount());
    controller.setLastZKData(controller.getZKData());
    controller.setConsumedControllerDataCount(controller.getControllerDataCount());
}

}  // namespace

void NRXTesselonProvider::_cmpiManagedInstanceFactory()
{
    _logger.info("_cmpiManagedInstanceFactory");
    CmpiCpp::CmpiObjectPath const computerSystem = NRXUtil::getComputerSystemPath();
    // Gathers one array system per controller for the links made after the loop; the objects
    // themselves belong to the collection.
    std::vector<NRX_ZKArraySystem *> arraySystems;
    // One object serves all controllers in turn, so whatever depends on its ID has to set that
    // first.
    TesselonZCUArray workingArray;
    // Numbering starts at 1 and follows the order in which the library hands controllers out: two
    // controllers get 1 and 2. The number goes into the objects built for a controller and into
    // its views.
    int controllerIndex = 1;
    // A null here is logged but is no failure: the loop is skipped, no array system is gathered,
    // and the provider is completed with an empty collection.
    TesselonController *controller = _internalZKControllerMRA->getFirstData();
    if (!controller)
        _logger.error("failed to _internalZKControllerMRA::getFirstData()");
    for (; controller; ++controllerIndex) {
        // Must come first: the two steps below read the last-seen disks, logical disks and
        // enclosures that this sets.
        primeController(_logger, *controller);
        _createControllerInstances(controllerIndex, controller, computerSystem, workingArray,
                                   arraySystems);
        _createViewClassInstances(controllerIndex, controller);
        // The current controller serves as the cursor, so it is replaced only after its objects
        // and views are made. A null ends the loop.
        controller = _internalZKControllerMRA->getNextData(controller);
    }
    // Without a controller there is nothing to gather, so the shared collection object and its
    // link to the computer system are not made either.
    if (arraySystems.empty())
        return;
    // Made once for all controllers. Two controllers give one collection object, one link to the
    // computer system and two links to array systems.
    auto *collection = add(
        _instances, std::make_unique<NRX_ZKStorageSpecificCollection>(_logger, TesselonNameSpace));
    add(_instances,
        std::make_unique<NRX_ZKStorageGroupHostedCollection>(_logger, TesselonNameSpace,
                                                             computerSystem, collection));
    for (NRX_ZKArraySystem *arraySystem : arraySystems)
        add(_instances,
            std::make_unique<NRX_ZKStorageSpecificCollectionArraySystem>(_logger, TesselonNameSpace,
                                                                         collection, arraySystem));
}

void NRXTesselonProvider::_addAll(NewObjects &objects)
{
    // Declared before `handed` and so destroyed after it: the list lets go of the twins first,
    // then they are freed or kept aside. In the other order the list would hold freed pointers for
    // a moment.
    Twins twins(_instances, _logger);
    // What was not handed on when one throws stays in the list for its
    // owner to free.
    std::size_t done = 0;
    // Its destructor trims the list on a normal end and on a throw alike, which is how the list
    // and the real ownership stay in step.
    struct Handed {
        NewObjects &objects;
        std::size_t const &done;
        ~Handed()
        {
            // Removes the objects that have found an owner. If the third of five throws, `done` is
            // 2: the first two go and the other three stay for the caller to free.
            objects.erase(objects.begin(), objects.begin() + static_cast<std::ptrdiff_t>(done));
        }
    } const handed{objects, done};
    // The count moves on only after an object belongs to the collection or to the twins. The walk
    // relies on creation order: an object comes before the links that point at it.
    for (; done < objects.size(); ++done) {
        CmpiManagedInstance *object = objects[done];
        // Done before the collection sees the object, so that a link is held with its final ends.
        twins.handOver(object);
        // Room is made before the look-up; once a twin is found, recording it must not fail for
        // want of memory.
        twins.reserve();
        // A null result means the collection has taken the object. Otherwise it is a twin and goes
        // to the batch, together with the held object that replaces it.
        if (CmpiManagedInstance *held = _instances.createUnlessHeld(object))
            twins.add(object, held);
    }
}

void NRXTesselonProvider::_createControllerInstances(int controllerIndex,
                                                     TesselonController *controller,
                                                     CmpiCpp::CmpiObjectPath const &computerSystem,
                                                     TesselonZCUArray &workingArray,
                                                     std::vector<NRX_ZKArraySystem *> &arraySystems)
{
    Logger &l = _logger;
    std::string const &ns = TesselonNameSpace;
    int const index = controllerIndex;
    // One reading serves the driver, the PCI device path and the port list below, so these agree
    // with one another.
    TesselonControllerData data = controller->getZKData();

    // The controller-level objects, each added as soon as it is made.
    auto *arraySystem =
        add(_instances, std::make_unique<NRX_ZKArraySystem>(l, ns, index, controller));
    // Takes the pointer `add` returned, which is the object actually held. The same holds for the
    // other pointers kept below and passed to links.
    arraySystems.push_back(arraySystem);
    add(_instances,
        std::make_unique<NRX_ZKComputerSystemArraySystem>(l, ns, computerSystem, arraySystem));
    int driverIndex = index;
    auto *driver =
        add(_instances, std::make_unique<NRX_ZKSoftwareIdentityDriver>(l, ns, driverIndex, data));
    // The driver is linked to the array system by two classes that take their ends in opposite
    // order. The firmware below is treated in the same way.
    add(_instances,
        std::make_unique<NRX_ZKInstalledSoftwareIdentityDriver>(l, ns, arraySystem, driver));
    add(_instances,
        std::make_unique<NRX_ZKElementSoftwareIdentityDriver>(l, ns, driver, arraySystem));
    auto *package =
        add(_instances, std::make_unique<NRX_ZKPhysicalPackage>(l, ns, index, controller));
    add(_instances,
        std::make_unique<NRX_ZKPhysicalPackageArraySystem>(l, ns, package, arraySystem));
    auto *firmware = add(_instances, std::make_unique<NRX_ZKFirmware>(l, ns, index, controller));
    add(_instances, std::make_unique<NRX_ZKFirmwareArraySystem>(l, ns, firmware, arraySystem));
    add(_instances, std::make_unique<NRX_ZKArraySystemFirmware>(l, ns, arraySystem, firmware));
    auto *portController =
        add(_instances, std::make_unique<NRX_ZKPortController>(l, ns, index, controller));
    TesselonControllerData const pciData = data;
    // The PCI device, like the computer system, is given as a path: it is an end of the link but
    // is not made here.
    add(_instances,
        std::make_unique<NRX_ZKPortControllerPCIDevice>(l, ns, getControllerPCIDevicePath(pciData),
                                                        portController));
    add(_instances,
        std::make_unique<NRX_ZKArraySystemPortController>(l, ns, arraySystem, portController));
    add(_instances,
        std::make_unique<NRX_ZKPhysicalPackagePortController>(l, ns, package, portController));
    add(_instances,
        std::make_unique<NRX_ZKComputerSystemPortController>(l, ns, computerSystem,
                                                             portController));
    auto *product = add(_instances, std::make_unique<NRX_ZKProduct>(l, ns, index, controller));
    add(_instances, std::make_unique<NRX_ZKProductPhysicalPackage>(l, ns, product, package));
    auto *systemLocation =
        add(_instances, std::make_unique<NRX_ZKArraySystemLocation>(l, ns, index, controller));
    add(_instances,
        std::make_unique<NRX_ZKPhysicalPackageArraySystemLocation>(l, ns, package, systemLocation));
    auto *arrayController =
        add(_instances, std::make_unique<NRX_ZKArrayController>(l, ns, index, controller));
    add(_instances,
        std::make_unique<NRX_ZKArraySystemArrayController>(l, ns, arraySystem, arrayController));
    // The controller has a package of its own, which is then placed inside the array system's
    // package, so the two levels stay separate objects.
    auto *controllerPackage =
        add(_instances,
            std::make_unique<NRX_ZKArrayControllerPhysicalPackage>(l, ns, index, controller));
    add(_instances,
        std::make_unique<NRX_ZKArrayControllerPhysicalPackageArrayController>(
            l, ns, controllerPackage, arrayController));
    add(_instances,
        std::make_unique<NRX_ZKPhysicalPackageArrayControllerPhysicalPackage>(l, ns, package,
                                                                              controllerPackage));
    auto *controllerLocation =
        add(_instances, std::make_unique<NRX_ZKArrayControllerLocation>(l, ns, index, controller));
    add(_instances,
        std::make_unique<NRX_ZKArrayControllerPhysicalPackageArrayControllerLocation>(
            l, ns, controllerPackage, controllerLocation));
    // Port, endpoint and protocol controller form a chain, each linked to the next and also to the
    // array system. The protocol controller is needed again further down, when the logical disks
    // are linked to it.
    auto *daPort = add(_instances, std::make_unique<NRX_ZKDAPort>(l, ns, index, controller));
    add(_instances, std::make_unique<NRX_ZKArraySystemDAPort>(l, ns, arraySystem, daPort));
    auto *endpoint =
        add(_instances, std::make_unique<NRX_ZKSCSIProtocolEndpoint>(l, ns, index, controller));
    add(_instances,
        std::make_unique<NRX_ZKArraySystemSCSIProtocolEndpoint>(l, ns, arraySystem, endpoint));
    add(_instances, std::make_unique<NRX_ZKDAPortSCSIProtocolEndpoint>(l, ns, daPort, endpoint));
    auto *protocolController =
        add(_instances, std::make_unique<NRX_ZKSCSIProtocolController>(l, ns, index, controller));
    add(_instances,
        std::make_unique<NRX_ZKArraySystemSCSIProtocolController>(l, ns, arraySystem,
                                                                  protocolController));
    add(_instances,
        std::make_unique<NRX_ZKSCSIProtocolEndpointSCSIProtocolController>(l, ns, endpoint,
                                                                           protocolController));
    auto *primordialPool =
        add(_instances, std::make_unique<NRX_ZKPrimordialPool>(l, ns, index, controller));
    // The working array arrives with the ID the previous controller left in it, so the ID is set
    // again before the capabilities are built.
    workingArray.setArrayID("");
    auto *primordialCapabilities =
        add(_instances,
            std::make_unique<NRX_ZKStorageCapabilities>(l, ns, index, &workingArray, controller));
    add(_instances,
        std::make_unique<NRX_ZKPrimordialPoolStorageCapabilities>(l, ns, primordialPool,
                                                                  primordialCapabilities));
    add(_instances,
        std::make_unique<NRX_ZKArraySystemPrimordialPool>(l, ns, arraySystem, primordialPool));

    // The pool of the controller's one array, over its primed disks.
    std::vector<TesselonPhysicalDisk> const physicals = controller->getLastAllPhysicalDisks();
    // Set before the copy into the list, so that the copy carries it. The disks below are set on
    // the copy, and the working array itself does not receive them.
    workingArray.setArrayID("1");
    std::vector<TesselonZCUArray> arrays {workingArray};
    std::vector<PoolRecord> pools;
    for (TesselonZCUArray &array : arrays) {
        std::vector<TesselonPhysicalDisk> datas, spares;
        // Configuration 2 counts as a data disk and 3 as a spare; other values go into neither
        // list. Disks with 2, 2, 3 and 0 give two data disks and one spare.
        for (TesselonPhysicalDisk const &disk : physicals) {
            if (disk.getConfiguration() == 2)
                datas.push_back(disk);
            else if (disk.getConfiguration() == 3)
                spares.push_back(disk);
        }
        // The pool and its capabilities are built from this array, so it gets its disks before
        // either is made.
        array.setLastDataDisks(datas);
        array.setLastSpareDisks(spares);
        auto *pool =
            add(_instances, std::make_unique<NRX_ZKStoragePool>(l, ns, index, &array, controller));
        auto *capabilities =
            add(_instances,
                std::make_unique<NRX_ZKStorageCapabilities>(l, ns, index, &array, controller));
        add(_instances,
            std::make_unique<NRX_ZKStoragePoolStorageCapabilities>(l, ns, pool, capabilities));
        add(_instances, std::make_unique<NRX_ZKArraySystemStoragePool>(l, ns, arraySystem, pool));
        add(_instances,
            std::make_unique<NRX_ZKPrimordialPoolStoragePool>(l, ns, primordialPool, pool,
                                                              controller));
        // Keeps the pool beside its array ID for the disk and logical disk builders, which receive
        // these records rather than searching the collection.
        pools.push_back(PoolRecord {array.getArrayID(), pool});
    }

    // The controller's own ports.
    std::vector<NRX_ZKISASSCSIProtocolEndpoint *> initiators;
    std::vector<std::string> ports;
    // Zero means the names were read. With another result no port objects are made and the list of
    // initiators stays empty when the disk builder gets it.
    if (data.getZKPorts(ports) == 0) {
        for (std::string const &name : ports) {
            auto *port =
                add(_instances, std::make_unique<NRX_ZKISASPort>(l, ns, index, controller, name));
            add(_instances, std::make_unique<NRX_ZKArraySystemISASPort>(l, ns, arraySystem, port));
            // Each port name gives a port and an endpoint, linked to each other and to the array
            // system; the port is also linked to the port controller.
            auto *initiator = add(
                _instances,
                std::make_unique<NRX_ZKISASSCSIProtocolEndpoint>(l, ns, index, controller, name));
            // Kept for the disk builder, which makes the paths from these initiators to the
            // drive-side endpoints.
            initiators.push_back(initiator);
            add(_instances,
                std::make_unique<NRX_ZKArraySystemISASSCSIProtocolEndpoint>(l, ns, arraySystem,
                                                                            initiator));
            add(_instances,
                std::make_unique<NRX_ZKISASPortISASSCSIProtocolEndpoint>(l, ns, port, initiator));
            add(_instances,
                std::make_unique<NRX_ZKPortControllerISASPort>(l, ns, portController, port));
        }
    }

    // Enclosures, disks and logical disks, each builder's objects added
    // after it returns.
    std::vector<DriveCageRecord> cages;
    // These records fix the order of the builders: the enclosure builder fills the cages that the
    // disk builder reads, and the disk builder fills the spare and data records that the logical
    // disk builder reads.
    std::vector<DiskRecord> spareRecords, dataRecords;
    // One guard serves the three builders, as each _addAll empties it again. If a builder throws
    // halfway, what it had made so far is deleted here.
    NewObjectsGuard created;
    _logger.info("before _createAllEnclosureInstances");
    _createAllEnclosureInstances(index, controller, arraySystem, package,
                                 controller->getLastAllEnclosures(), cages, created.objects);
    _logger.info("managedInstances size %d:", static_cast<int>(created.objects.size()));
    _addAll(created.objects);
    _logger.info("before _createAllPhysicalDiskInstances");
    // Works on the same snapshot of disks that was sorted into the pool above, so drives and pool
    // describe one state.
    _createAllPhysicalDiskInstances(index, controller, physicals, arraySystem, pools, arrays, cages,
                                    initiators, spareRecords, dataRecords, created.objects);
    _logger.info("after _createAllPhysicalDiskInstances");
    _logger.info("managedInstances size %d:", static_cast<int>(created.objects.size()));
    _logger.info("spare disk path size: %d", static_cast<int>(spareRecords.size()));
    _logger.info("non spare disk path size: %d", static_cast<int>(dataRecords.size()));
    _addAll(created.objects);
    std::vector<TesselonLogicalDisk> logicals;
    controller->getLastLogicalDisks(logicals);
    _logger.info("before _createAllLogicalDiskInstances");
    _createAllLogicalDiskInstances(index, controller, logicals, arraySystem, protocolController,
                                   pools, spareRecords, dataRecords, created.objects);
    _logger.info("after _createAllLogicalDiskInstances");
    _logger.info("managedInstances size %d:", static_cast<int>(created.objects.size()));
    _addAll(created.objects);

    // A data logical disk and the cache logical disk that serves it.
    std::vector<TesselonLogicalDisk> dataLuns, cacheLuns;
    // Type 2 is taken as a data disk and type 3 as a cache disk; logical disks of other types take
    // no part in the pairing.
    for (TesselonLogicalDisk const &disk : logicals) {
        if (disk.getLogicalVolumeType() == 2)
            dataLuns.push_back(disk);
        else if (disk.getLogicalVolumeType() == 3)
            cacheLuns.push_back(disk);
    }
    for (TesselonLogicalDisk &dataLun : dataLuns) {
        for (TesselonLogicalDisk &cacheLun : cacheLuns) {
            // A data disk whose related LUN is 4 is paired with the cache disk numbered 4 and
            // passes over the one numbered 5. The cast brings both numbers to the same signed
            // type. The search goes on after a match.
            if (dataLun.getRelatedLUN() != static_cast<int>(cacheLun.getLogicalVolumeNumber()))
                continue;
            // The pair gets two volume objects of its own instead of those the builder made.
            // Neither is added to the collection by itself; both pointers are released to the
            // link.
            auto cacheVolume =
                std::make_unique<NRX_ZKStorageVolume>(l, ns, index, &cacheLun, controller);
            auto dataVolume =
                std::make_unique<NRX_ZKStorageVolume>(l, ns, index, &dataLun, controller);
            add(_instances,
                std::make_unique<NRX_ZKCacheVolumeStorageVolume>(l, ns, cacheVolume.release(),
                                                                 dataVolume.release()));
        }
    }
}

void NRXTesselonProvider::_createViewClassInstances(int controllerIndex,
                                                    TesselonController *controller)
{
    _logger.info("_createViewClassInstances");
    // Tested before the first use, so a null controller leaves the collection as it was.
    if (!controller)
        return;
    TesselonControllerData const data = controller->getZKData();
    add(_instances,
        std::make_unique<QVVC_ZKController>(_logger, TesselonViewNameSpace, controllerIndex,
                                            controller));
    add(_instances,
        std::make_unique<QVVC_ZKControllerFirmware>(_logger, TesselonViewNameSpace, controllerIndex,
                                                    controller));
    // Starts as unknown, and the view is made only if the reading succeeds and says yes. A failed
    // reading therefore gives no battery view.
    cacheHasBatteryEnum battery = CACHE_BATTERY_UNKNOWN;
    if (data.getCacheHasBattery(battery) == 0 && battery == CACHE_BATTERY_YES)
        add(_instances,
            std::make_unique<QVVC_ZKBattery>(_logger, TesselonViewNameSpace, controllerIndex,
                                             controller));
    // The volumes as the factory primed them just before.
    std::vector<TesselonLogicalDisk> volumes;
    controller->getLastLogicalDisks(volumes);
    // A view gets its position in the controller's list, counted from 0, and not the disk itself.
    for (unsigned int position = 0; position < volumes.size(); ++position)
        add(_instances,
            std::make_unique<QVVC_ZKStorageVolume>(_logger, TesselonViewNameSpace, controllerIndex,
                                                   position, controller));
    // The count comes from the current list, whereas the volumes above come from the last-seen
    // one. If another controller already has a visible view of a disk, `add` frees the new one and
    // the disk keeps a single view.
    std::size_t const disks = controller->getAllPhysicalDisks().size();
    for (unsigned int position = 0; position < disks; ++position)
        add(_instances,
            std::make_unique<QVVC_ZKStorageExtent>(_logger, TesselonViewNameSpace, controllerIndex,
                                                   position, controller));
}

void NRXTesselonProvider::_updateViewClassInstances()
{
    _logger.info("::_updateViewClassInstances");
    // The look-ups by class do not lock the collection: the provider mutex
    // keeps requests and other passes out for the whole update.
    AutoMutex lock(&_mutex);
    std::vector<QVVC_ZKController *> rescanned, others;
    for (CmpiManagedInstance *object : _instances.getManagedInstances(ZKControllerViewClassName)) {
        // Each view is asked once and sorted by the answer, so both lists stay fixed for the rest
        // of the update. The second list is needed at the end, for disks that a rescanned
        // controller no longer sees.
        if (auto *view = dynamic_cast<QVVC_ZKController *>(object))
            (view->needsRescan() ? rescanned : others).push_back(view);
    }
    // With no rescanned controller nothing has been hidden yet, so the collection can be left as
    // it is.
    if (rescanned.empty())
        return;
    // The paths and device ids of the views hidden.
    std::vector<std::pair<CmpiCpp::CmpiObjectPath, std::string>> hidden;
    for (CmpiManagedInstance *object : _instances.getManagedInstances(ZKStorageExtentViewClassName)) {
        auto *extent = dynamic_cast<QVVC_ZKStorageExtent *>(object);
        // A view that is already hidden is not recorded again, so the list holds just what this
        // update took away.
        if (!extent || !extent->visible())
            continue;
        for (QVVC_ZKController *view : rescanned) {
            if (extent->isOnController(view->getControllerIndex())) {
                // Hiding comes before the new views are made. A visible old view would count as
                // the twin of its successor, and the fresh one would be dropped.
                extent->setVisible(false);
                // Path and id are copied out because the view itself may be gone after the cleanup
                // below.
                hidden.emplace_back(extent->getPath(), extent->getDeviceId());
                // One match is enough; going on could record the same view twice.
                break;
            }
        }
    }
    // Goes through `add`, so a disk that already has a visible view does not get a second one.
    auto addView = [this](QVVC_ZKController const &view, unsigned int position) {
        add(_instances,
            std::make_unique<QVVC_ZKStorageExtent>(_logger, TesselonViewNameSpace,
                                                   view.getControllerIndex(), position,
                                                   view.getController()));
    };
    // All disks of a rescanned controller get new views, changed or not, because a removed or
    // added disk can shift the positions of those after it.
    for (QVVC_ZKController *view : rescanned) {
        std::size_t const disks = view->getController()->getAllPhysicalDisks().size();
        for (unsigned int position = 0; position < disks; ++position)
            addView(*view, position);
    }
    // Comes after the new views are made and before the look-ups below, which ask whether a path
    // is still held once the old views have gone.
    _instances.cleanup();

    // A disk that two controllers see has one view, the one made first:
    // when a rescan took it from its controller, a controller that still
    // sees the disk makes it again.
    std::vector<std::string> lost;
    // Say controllers 1 and 2 both see a disk and its view was made by 1. If 1 is rescanned and no
    // longer sees it, the view is hidden and not made again, so its path is missing here and its
    // device id counts as lost.
    for (auto const &[path, deviceId] : hidden)
        if (!_instances.getManagedInstance(path))
            lost.push_back(deviceId);
    if (lost.empty())
        return;
    // Rescanned controllers need no second look, since all their disks were covered above. In the
    // example, controller 2 finds the lost id at, say, position 3 and makes the view from there.
    for (QVVC_ZKController *view : others) {
        std::vector<TesselonPhysicalDisk> const disks =
            view->getController()->getAllPhysicalDisks();
        for (unsigned int position = 0; position < disks.size(); ++position) {
            // Computed from the disk without building a view, so that a view is made just for a
            // match.
            std::string const id =
                QVVC_ZKStorageExtent::deviceIdOf(view->getControllerIndex(), disks[position]);
            // The id stays in the list after a match. If a further controller also sees the disk,
            // `add` finds the view just made and frees the new one.
            if (std::find(lost.begin(), lost.end(), id) != lost.end())
                addView(*view, position);
        }
    }
}

}  // namespace NRX
