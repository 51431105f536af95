/*
 * Takes the CIM server's calls and passes them to the part that answers. Instance and association
 * requests go through one locked helper to the object collection, while a method call either runs
 * a worker pass or is sorted by class name and run on the object its path names. The collection is
 * filled during construction, so a request reads what is already built, and later worker passes
 * bring it up to date. Indication calls touch no lock: they set an atomic flag that the worker
 * hands to the heartbeat. Setup and teardown mirror each other, with the data library released
 * before the location service closes.
 */
#include "NRXTesselonProvider.h"

#include "AutoMutex.h"
#include "InternalTesselonControllerMRA.h"
#include "NRXNames.h"
#include "NRXPhysloc.h"
#include "NRXUtil.h"
#include "NRX_ZKArrayController.h"
#include "NRX_ZKArraySystem.h"
#include "NRX_ZKDiskDrive.h"
#include "NRX_ZKStoragePool.h"
#include "NRX_ZKStorageVolume.h"
#include "TesselonHeartbeat.h"
#include "TesselonWorkerPass.h"
#include "TesselonNames.h"
#include "ZKObject.h"

namespace NRX {

namespace {

using CmpiCpp::CmpiContext;
using CmpiCpp::CmpiName;
using CmpiCpp::CmpiObjectPath;

// The caller value under which the provider opens the location service.
constexpr int physlocUser = 255;

// The result code of a method no object answers.
constexpr unsigned int methodNotFound = 17;

}  // namespace

NRXTesselonProvider::NRXTesselonProvider(CmpiCpp::CmpiBroker const &broker, Logger &logger)
    : _instances(logger)
{
    NRXUtil::setBroker(broker);
    // The collection above takes the parameter because this member is still default-constructed at
    // that point; from here on the provider logs through its own copy.
    _logger = logger;
    // Initialised ahead of the try block, so that the handler can destroy it whichever step inside
    // fails.
    pthread_mutex_init(&_mutex, nullptr);
    _heartbeatEnabled = NRXUtil::HeartBeatIndicationsEnabled();
    _logger.info("cxtor()");
    NRXPhysloc::init(physlocUser);
    try {
        // The factory hands back a raw pointer that the member owns at once. A null result is
        // turned into a thrown status 100, so a provider without its data library is never
        // completed.
        _internalZKControllerMRA.reset(internalTesselonControllerMRAFactory(_logger));
        if (!_internalZKControllerMRA) {
            _logger.error("internalTesselonControllerMRAFactory returned no object");
            throw CmpiCpp::CmpiStatus(100,
                                      "internalTesselonControllerMRAFactory returned no object");
        }
        // Needs both the location service and the data library in place. It runs without _mutex,
        // since no request can reach a provider that is still being constructed.
        _cmpiManagedInstanceFactory();
    } catch (...) {
        // The destructor does not run for a half-built provider: undo here
        // what it would, in its order; the collection then frees its objects.
        _internalZKControllerMRA.reset();
        NRXPhysloc::close(physlocUser);
        pthread_mutex_destroy(&_mutex);
        // The original exception goes on unchanged, so the caller sees the cause, such as the
        // status 100 above, rather than a general failure.
        throw;
    }
}

NRXTesselonProvider::~NRXTesselonProvider()
{
    _logger.info("dxtor() unloading provider");
    // The data library goes first (its event threads stop, its controllers
    // go); the CIM objects that point at the controllers only log and free
    // their own when the collection deletes them afterwards.
    _internalZKControllerMRA.reset();
    // Members are destroyed after this body ends. Without the explicit reset above, the data
    // library would still be running when the location service closes and the mutex is destroyed.
    NRXPhysloc::close(physlocUser);
    pthread_mutex_destroy(&_mutex);
}

// The lock is scoped, so it is released when the operation throws as well as when it returns. The
// mutex has default attributes and is not recursive: an operation passed in here must not take
// _mutex again.
template <class Forward>
void NRXTesselonProvider::_forwarded(Forward forward)
{
    AutoMutex lock(&_mutex);
    forward();
}

void NRXTesselonProvider::enumInstanceNames(CmpiContext const &ctx, CmpiObjectPath const &path,
                                            CmpiCpp::CmpiObjectPathResult &result)
{
    _forwarded([&] { _instances.enumInstanceNames(result, ctx, path); });
}

void NRXTesselonProvider::enumInstances(CmpiContext const &ctx, CmpiObjectPath const &path,
                                        char const **properties,
                                        CmpiCpp::CmpiInstanceResult &result)
{
    _forwarded([&] { _instances.enumInstances(result, ctx, path, properties); });
}

void NRXTesselonProvider::getInstance(CmpiContext const &ctx, CmpiObjectPath const &path,
                                      char const **properties, CmpiCpp::CmpiInstanceResult &result)
{
    _forwarded([&] {
        // A result other than 1 means the path was not answered. The status is thrown inside the
        // forwarded operation, so it passes through the scoped lock and releases it on the way
        // out.
        if (_instances.getInstance(result, ctx, path, properties) != 1)
            throw CmpiCpp::CmpiStatus(CMPI_RC_ERR_NOT_FOUND);
    });
}

CMPIBroker const *NRXTesselonProvider::getBroker() { return NRXUtil::getBroker(); }

// The terminating flag is ignored; resources are released in the destructor.
void NRXTesselonProvider::cleanup(CmpiContext const &, bool) {}

void NRXTesselonProvider::associators(CmpiContext const &ctx, CmpiObjectPath const &path,
                                      CmpiName const &assocClass, CmpiName const &resultClass,
                                      CmpiName const &role, CmpiName const &resultRole,
                                      char const **properties, CmpiCpp::CmpiInstanceResult &result)
{
    _forwarded([&] {
        _instances.associators(result, ctx, path, assocClass, resultClass, role, resultRole,
                               properties);
    });
}

void NRXTesselonProvider::associatorNames(CmpiContext const &ctx, CmpiObjectPath const &path,
                                          CmpiName const &assocClass, CmpiName const &resultClass,
                                          CmpiName const &role, CmpiName const &resultRole,
                                          CmpiCpp::CmpiObjectPathResult &result)
{
    _forwarded([&] {
        _instances.associatorNames(result, ctx, path, assocClass, resultClass, role, resultRole);
    });
}

void NRXTesselonProvider::references(CmpiContext const &ctx, CmpiObjectPath const &path,
                                     CmpiName const &resultClass, CmpiName const &role,
                                     char const **properties, CmpiCpp::CmpiInstanceResult &result)
{
    _forwarded([&] { _instances.references(result, ctx, path, resultClass, role, properties); });
}

void NRXTesselonProvider::referenceNames(CmpiContext const &ctx, CmpiObjectPath const &path,
                                         CmpiName const &resultClass, CmpiName const &role,
                                         CmpiCpp::CmpiObjectPathResult &result)
{
    _forwarded([&] { _instances.referenceNames(result, ctx, path, resultClass, role); });
}

// Looks at none of its arguments and throws nothing, so no filter is turned down here.
void NRXTesselonProvider::authorizeFilter(CmpiContext const &, _CMPISelectExp const *,
                                          std::string const &, CmpiObjectPath const &,
                                          std::string const &)
{
}

void NRXTesselonProvider::mustPoll(CmpiContext const &, _CMPISelectExp const *, std::string const &,
                                   CmpiObjectPath const &)
{
}

void NRXTesselonProvider::activateFilter(CmpiContext const &, _CMPISelectExp const *,
                                         std::string const &, CmpiObjectPath const &, bool)
{
    // One flag stands for all filters, as neither the filter nor its path is looked at. It is
    // atomic because it is set without _mutex while a worker pass may be reading it.
    _indicationsEnabled = true;
}

void NRXTesselonProvider::deactivateFilter(CmpiContext const &, _CMPISelectExp const *,
                                           std::string const &, CmpiObjectPath const &, bool)
{
}

void NRXTesselonProvider::enableIndications(CmpiContext const &) { _indicationsEnabled = true; }

// Clears the flag even if filters activated earlier have not been deactivated.
void NRXTesselonProvider::disableIndications(CmpiContext const &) { _indicationsEnabled = false; }

void NRXTesselonProvider::invokeMethod(CmpiContext const &ctx, CmpiObjectPath const &path,
                                       CmpiName const &methodName, CmpiCpp::CmpiArgs const &in,
                                       CmpiCpp::CmpiMethodResult &result)
{
    // The method name is tested before the path is looked at. The worker branch must be entered
    // without _mutex, which the pass takes itself. If either branch throws, no code is delivered.
    unsigned int code = methodName == CmpiName(PerformWorkMethodName)
                            ? static_cast<unsigned int>(_backgroundWorker(ctx))
                            : _dispatchInstanceMethod(path, methodName, in);
    result.deliver(code);
}

unsigned int NRXTesselonProvider::_dispatchInstanceMethod(CmpiObjectPath const &path,
                                                          CmpiName const &methodName,
                                                          CmpiCpp::CmpiArgs const &in)
{
    CmpiName const className = path.getClassName();
    // The class is settled from the path before locking, so a request for a class without methods
    // gets 17 without waiting for a running worker pass.
    enum class Kind { DiskDrive, StorageVolume, ArraySystem } kind;
    if (className == CmpiName(ZKDiskDriveClassName))
        kind = Kind::DiskDrive;
    else if (className == CmpiName(ZKStorageVolumeClassName))
        kind = Kind::StorageVolume;
    else if (className == CmpiName(ZKArraySystemClassName))
        kind = Kind::ArraySystem;
    else
        return methodNotFound;
    // A worker pass may remove the object: the provider mutex keeps it alive
    // from the look-up to the end of its method.
    AutoMutex lock(&_mutex);
    // The collection keeps ownership; the pointer must not be used once the lock is gone.
    CmpiManagedInstance *object = _instances.getManagedInstance(path);
    if (!object)
        return methodNotFound;
    // The kind comes from the path's class name, not from the object, so each call states the type
    // it expects the object to have.
    switch (kind) {
    case Kind::DiskDrive:
        return identifyAs<NRX_ZKDiskDrive>(object, methodName, in);
    case Kind::StorageVolume:
        return identifyAs<NRX_ZKStorageVolume>(object, methodName, in);
    case Kind::ArraySystem:
        break;
    }
    return identifyAs<NRX_ZKArraySystem>(object, methodName, in);
}

int NRXTesselonProvider::unloadOK(CmpiContext const &) { return CmpiCpp::neverUnload; }

int NRXTesselonProvider::_backgroundWorker(CmpiContext const &ctx)
{
    _logger.info("::_backgroundWorker");
    // The heartbeat goes out before the pass, so a pass that throws does not hold it back. The
    // flag is read afresh on each run, whereas the heartbeat setting was fixed at construction.
    tesselon::sendHeartbeat(_logger, _indicationsEnabled, _heartbeatEnabled, ctx);
    TesselonWorkerPass(*this, ctx).run();
    return 0;
}

}  // namespace NRX
