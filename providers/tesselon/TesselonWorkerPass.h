// One pass of the storage provider's worker, from the lock to the status
// posts: for every array controller its changes, the objects of vanished
// items found, the objects of new items and new drive paths made, the
// logical disks' members and spares reconciled; then removal (associations
// first), addition, the status roll-ups, the view update and the posts.
// Every list lives for one pass only; what carries over is in the
// collection and in the data library.
#pragma once

#include "CmpiCpp.h"
#include "CmpiManagedInstance.h"
#include "TesselonChangeMonitor.h"
#include "TesselonRecords.h"
#include "TesselonZCUArray.h"

#include <memory>
#include <pthread.h>
#include <string>
#include <utility>
#include <vector>

class TesselonController;

namespace NRX {

class NRXTesselonProvider;
class NRX_ZKArrayController;
class NRX_ZKArraySystem;
class NRX_ZKISASSCSIProtocolEndpoint;
class NRX_ZKPhysicalPackage;
class NRX_ZKSCSIProtocolController;
class NRX_ZKStoragePool;
class NRX_ZKStorageSpecificCollection;

class TesselonWorkerPass {
public:
    TesselonWorkerPass(NRXTesselonProvider &provider, CmpiCpp::CmpiContext const &ctx);
    ~TesselonWorkerPass();
    TesselonWorkerPass(TesselonWorkerPass const &) = delete;
    TesselonWorkerPass &operator=(TesselonWorkerPass const &) = delete;

    // Takes the provider mutex and runs the pass. Whatever is thrown is
    // logged, the mutex released when still held, the objects not yet added
    // deleted, and the same exception thrown on.
    void run();

private:
    // The mutex held from the start of the pass to the roll-ups' end.
    class Lock {
    public:
        explicit Lock(pthread_mutex_t *mutex);
        ~Lock();
        void release();

    private:
        pthread_mutex_t *_mutex;
        bool _held = false;
    };

    void _locked();
    void _controller(NRX_ZKArrayController &controller);
    void _pools();
    void _scan();
    void _build();
    // The array system and initiator endpoints of the controller looked up
    // by controller index when the scan did not run.
    void _findControllerEnds();
    void _newDrivePaths();
    void _logicalDisks();
    void _logicalDisk(int b, TesselonLogicalDisk &logical);
    // A disk that left one controller in this pass but another still sees:
    // its objects whose keys name no controller went with every link to
    // them, so that other controller makes them again, with its links.
    void _remakeShared(std::vector<NRX_ZKArrayController *> const &controllers);
    void _collectAssociations();
    // New links to an object this pass removes are dropped: the removal
    // would leave them pointing at a freed end. An end made in this pass
    // is none of those, even on the path of one.
    void _dropLinksToRemoved();
    void _removeAndAdd();
    void _rollUps();
    // The storage collections' instances, taken under the mutex for the
    // posts made after it is released.
    void _collectStatuses();
    void _postStatuses();

    // A new object appended to the objects to add; the pass owns it.
    template <class Object, class... Args>
    Object *_add(Args &&...args)
    {
        auto object = std::make_unique<Object>(std::forward<Args>(args)...);
        _toAdd.push_back(object.get());
        return object.release();
    }
    // The same for a link the reconciliation makes, unless the collection
    // or the objects to add already hold one with its path (a logical disk
    // made in this pass has its links from the builder already).
    template <class Object, class... Args>
    void _addLink(Args &&...args)
    {
        auto object = std::make_unique<Object>(std::forward<Args>(args)...);
        if (_holds(object->getPath()))
            return;
        _toAdd.push_back(object.get());
        object.release();
    }
    bool _holds(CmpiCpp::CmpiObjectPath const &path);
    // A builder's new objects appended to the objects to add.
    void _keepNew();
    void _delete(CmpiManagedInstance &object);

    NRXTesselonProvider &_provider;
    CmpiCpp::CmpiContext const &_ctx;

    // Of the controller in hand.
    int _index = -1;
    TesselonController *_zk = nullptr;
    // The monitor sets the current disks' last paths and the current
    // logical disks' members to today's, which would hide every new path
    // and every change of members: those of the pass before are in its
    // previousPhysicalDisks and previousLogicalDisks.
    TesselonChangeLists _changes;
    std::vector<NRX_ZKISASSCSIProtocolEndpoint *> _initiators;
    std::vector<PoolRecord> _poolRecords;
    std::vector<DiskRecord> _spares;
    std::vector<DiskRecord> _datas;
    NRX_ZKArraySystem *_arraySystem = nullptr;
    NRX_ZKPhysicalPackage *_package = nullptr;
    NRX_ZKSCSIProtocolController *_protocolController = nullptr;
    bool _endsLooked = false;

    // Of the whole pass.
    std::vector<DriveCageRecord> _cages;
    // The disks that left a controller, with its index.
    struct LeftDisk {
        int controllerIndex;
        std::string serialNumber;
        int enclosureBoxNumber;
        int bay;
    };
    std::vector<LeftDisk> _leftDisks;
    NewObjects _newObjects;  // a builder's, until appended to _toAdd
    NewObjects _toAdd;  // the pass's until _addAll hands them on
    std::vector<CmpiCpp::CmpiObjectPath> _toDelete;
    std::vector<CmpiCpp::CmpiObjectPath> _associationsToDelete;
    std::vector<CmpiCpp::CmpiObjectPath> _leftAsData;
    std::vector<CmpiCpp::CmpiObjectPath> _leftAsSpare;
    std::vector<DiskRecord> _standbySpares;
    std::vector<NRX_ZKStoragePool *> _allPools;
    std::vector<NRX_ZKArraySystem *> _arraySystems;
    std::vector<NRX_ZKStorageSpecificCollection *> _collections;
    std::vector<CmpiCpp::CmpiInstance> _statuses;
};

namespace tesselon {

// A disk's role as the data library gives it.
inline bool isDataDisk(TesselonPhysicalDisk const &disk)
{
    return static_cast<int>(disk.getConfiguration()) == 2;
}
inline bool isSpareDisk(TesselonPhysicalDisk const &disk)
{
    return static_cast<int>(disk.getConfiguration()) == 3;
}

}  // namespace tesselon

}  // namespace NRX
