// The storage provider: the end of the wrapper chain, where the CIM
// server's instance, association, indication and method calls for the
// storage controllers arrive. It owns the storage data library's entry,
// builds its CIM objects once, at construction, from every controller the
// library finds, and answers every instance and association request from
// its collection. "PerformWork" runs the worker; other methods go to the
// objects that answer them.
//
// Locks: _mutex, then the collection's, then one controller lock of the
// data library. _mutex is held for each forwarded request, for the
// worker's change pass and view update, and for each object's "Identify"
// (so a worker pass cannot delete the object under it).
#pragma once

#include "CmpiCpp.h"
#include "CmpiManagedInstanceCollection.h"
#include "Logger.h"
#include "TesselonEnclosure.h"
#include "TesselonLogicalDisk.h"
#include "TesselonPhysicalDisk.h"
#include "TesselonRecords.h"
#include "TesselonZCUArray.h"

#include <atomic>
#include <memory>
#include <pthread.h>
#include <vector>

class InternalTesselonControllerMRA;
class TesselonController;

namespace NRX {

class NRX_ZKArraySystem;
class NRX_ZKDiskDrive;
class NRX_ZKISASSCSIProtocolEndpoint;
class NRX_ZKPhysicalPackage;
class NRX_ZKSCSIProtocolController;

class NRXTesselonProvider : public CmpiCpp::CmpiInstanceProvider,
                            public CmpiCpp::CmpiAssociationProvider,
                            public CmpiCpp::CmpiIndicationProvider,
                            public CmpiCpp::CmpiMethodProvider,
                            public virtual CmpiCpp::CmpiProvider {
public:
    // Opens the physical-location service, makes the data library's entry
    // and builds every CIM object; what fails on the way is thrown, with
    // everything built so far released again.
    NRXTesselonProvider(CmpiCpp::CmpiBroker const &broker, Logger &logger);
    ~NRXTesselonProvider() override;
    NRXTesselonProvider(NRXTesselonProvider const &) = delete;
    NRXTesselonProvider &operator=(NRXTesselonProvider const &) = delete;

    void enumInstanceNames(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,
                           CmpiCpp::CmpiObjectPathResult &result) override;
    void enumInstances(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,
                       char const **properties, CmpiCpp::CmpiInstanceResult &result) override;
    // A path the collection does not hold is code 6.
    void getInstance(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,
                     char const **properties, CmpiCpp::CmpiInstanceResult &result) override;
    CMPIBroker const *getBroker() override;
    void cleanup(CmpiCpp::CmpiContext const &ctx, bool terminating) override;

    void associators(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,
                     CmpiCpp::CmpiName const &assocClass, CmpiCpp::CmpiName const &resultClass,
                     CmpiCpp::CmpiName const &role, CmpiCpp::CmpiName const &resultRole,
                     char const **properties, CmpiCpp::CmpiInstanceResult &result) override;
    void associatorNames(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,
                         CmpiCpp::CmpiName const &assocClass, CmpiCpp::CmpiName const &resultClass,
                         CmpiCpp::CmpiName const &role, CmpiCpp::CmpiName const &resultRole,
                         CmpiCpp::CmpiObjectPathResult &result) override;
    void references(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,
                    CmpiCpp::CmpiName const &resultClass, CmpiCpp::CmpiName const &role,
                    char const **properties, CmpiCpp::CmpiInstanceResult &result) override;
    void referenceNames(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,
                        CmpiCpp::CmpiName const &resultClass, CmpiCpp::CmpiName const &role,
                        CmpiCpp::CmpiObjectPathResult &result) override;

    void authorizeFilter(CmpiCpp::CmpiContext const &ctx, _CMPISelectExp const *filter,
                         std::string const &className, CmpiCpp::CmpiObjectPath const &path,
                         std::string const &user) override;
    void mustPoll(CmpiCpp::CmpiContext const &ctx, _CMPISelectExp const *filter,
                  std::string const &className, CmpiCpp::CmpiObjectPath const &path) override;
    // Activating a filter switches indications on; deactivating one leaves
    // them on until they are disabled.
    void activateFilter(CmpiCpp::CmpiContext const &ctx, _CMPISelectExp const *filter,
                        std::string const &className, CmpiCpp::CmpiObjectPath const &path,
                        bool last) override;
    void deactivateFilter(CmpiCpp::CmpiContext const &ctx, _CMPISelectExp const *filter,
                          std::string const &className, CmpiCpp::CmpiObjectPath const &path,
                          bool last) override;
    void enableIndications(CmpiCpp::CmpiContext const &ctx) override;
    void disableIndications(CmpiCpp::CmpiContext const &ctx) override;

    // "PerformWork" on any path runs the worker; its code, or the code of
    // the object's own method, is the result.
    void invokeMethod(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,
                      CmpiCpp::CmpiName const &methodName, CmpiCpp::CmpiArgs const &in,
                      CmpiCpp::CmpiMethodResult &result) override;
    // Never unloaded while the process lives.
    int unloadOK(CmpiCpp::CmpiContext const &ctx) override;

private:
    // The worker's pass reaches the collection, the mutex and the builders.
    friend class TesselonWorkerPass;

    // One worker pass; always 0.
    int _backgroundWorker(CmpiCpp::CmpiContext const &ctx);
    // The result code of an extrinsic method other than "PerformWork": the
    // "Identify" of the disk drive, storage volume or array system the path
    // names, held under _mutex for the whole call; 17 when the collection
    // holds no such object; code 6 thrown for an object of another class.
    unsigned int _dispatchInstanceMethod(CmpiCpp::CmpiObjectPath const &path,
                                         CmpiCpp::CmpiName const &methodName,
                                         CmpiCpp::CmpiArgs const &in);
    // Walks the controllers the data library finds, once, at construction.
    void _cmpiManagedInstanceFactory();

    // The builders of one controller's items: they append every object they
    // make, in creation order, to `out` and never touch the collection; what
    // is in `out` when one throws stays there for the caller to free.
    // Per enclosure: enclosure, processor, firmware (when it reports a
    // version), drive cage, locations and their links; one drive-cage record
    // per cage appended to `cages`.
    void _createAllEnclosureInstances(int controllerIndex, TesselonController *controller,
                                      NRX_ZKArraySystem *arraySystem,
                                      NRX_ZKPhysicalPackage *package,
                                      std::vector<TesselonEnclosure> enclosures,
                                      std::vector<DriveCageRecord> &cages, NewObjects &out);
    // Per disk (its last-seen paths set): drive, extent, one drive-side port
    // and endpoint per path with their initiator-target paths, firmware and
    // carrier firmware, package, location, statistics and their links; a
    // record appended to `spares` or `datas` for a spare or data disk.
    void _createAllPhysicalDiskInstances(
        int controllerIndex, TesselonController *controller,
        std::vector<TesselonPhysicalDisk> disks, NRX_ZKArraySystem *arraySystem,
        std::vector<PoolRecord> pools, std::vector<TesselonZCUArray> arrays,
        std::vector<DriveCageRecord> cages, std::vector<NRX_ZKISASSCSIProtocolEndpoint *> initiators,
        std::vector<DiskRecord> &spares, std::vector<DiskRecord> &datas, NewObjects &out);
    // Of the disk builder, for one disk: its firmware and carrier firmware,
    // package, location and statistics, and the links of its drive, of the
    // array system and of the drive cages of its box to them. For a disk
    // with a serial number their keys name no controller: every controller
    // that sees the disk makes the same ones.
    void _createSharedDiskInstances(int controllerIndex, TesselonController *controller,
                                    TesselonPhysicalDisk &disk, NRX_ZKDiskDrive *drive,
                                    NRX_ZKArraySystem *arraySystem,
                                    std::vector<DriveCageRecord> const &cages, NewObjects &out);
    // Per logical disk (its last-seen members set): volume, setting, their
    // links to the array system, protocol controller and pool, the extents of
    // its data disks, and a redundancy set with its spares when it has any.
    void _createAllLogicalDiskInstances(int controllerIndex, TesselonController *controller,
                                        std::vector<TesselonLogicalDisk> logicals,
                                        NRX_ZKArraySystem *arraySystem,
                                        NRX_ZKSCSIProtocolController *protocolController,
                                        std::vector<PoolRecord> pools,
                                        std::vector<DiskRecord> spares,
                                        std::vector<DiskRecord> datas, NewObjects &out);
    // The objects of one controller below the views: the controller-level
    // ones, its pool, its ports, what the builders make and the cache-volume
    // pairs. Its array system is appended to `arraySystems`.
    void _createControllerInstances(int controllerIndex, TesselonController *controller,
                                    CmpiCpp::CmpiObjectPath const &computerSystem,
                                    TesselonZCUArray &workingArray,
                                    std::vector<NRX_ZKArraySystem *> &arraySystems);
    // Adds every object of `objects` to the collection, in order, and empties
    // it; what was not handed on when one throws stays there. An object
    // whose twin (same path) the collection holds visible is not held twice:
    // the objects made after it are handed the held one, and it is freed.
    void _addAll(NewObjects &objects);

    // The views of one controller in "root/cimv2"; none for a null one.
    void _createViewClassInstances(int controllerIndex, TesselonController *controller);
    // Replaces the disk views of every controller rescanned since the last call.
    void _updateViewClassInstances();
    // Runs `forward` (one collection operation) under _mutex.
    template <class Forward>
    void _forwarded(Forward forward);

    Logger _logger;
    CmpiManagedInstanceCollection _instances;
    std::atomic<bool> _indicationsEnabled{false};
    bool _heartbeatEnabled = false;
    std::unique_ptr<InternalTesselonControllerMRA> _internalZKControllerMRA;
    pthread_mutex_t _mutex;
};

}  // namespace NRX
