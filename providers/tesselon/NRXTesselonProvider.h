// The storage provider: the end of the wrapper chain, where the CIM
// server's instance, association, indication and method calls for the
// storage controllers arrive. It owns the storage data library's entry,
// builds its CIM objects once, at construction, from every controller the
// library finds, and answers every instance and association request from
// its collection. "PerformWork" runs the worker; other methods go to the
// objects that answer them.
//
// Locks: _mutex, then the collection's, then one controller lock of the
// data library. _mutex is held for each forwarded request and for the
// worker's change pass and view update; invokeMethod takes none itself.
#pragma once

#include "CmpiCpp.h"
#include "CmpiManagedInstanceCollection.h"
#include "Logger.h"

#include <atomic>
#include <memory>
#include <pthread.h>

class InternalTesselonControllerMRA;
class TesselonController;

namespace NRX {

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
    // One worker pass; always 0.
    int _backgroundWorker(CmpiCpp::CmpiContext const &ctx);
    // The result code of an extrinsic method other than "PerformWork".
    unsigned int _dispatchInstanceMethod(CmpiCpp::CmpiObjectPath const &path,
                                         CmpiCpp::CmpiName const &methodName,
                                         CmpiCpp::CmpiArgs const &in);
    // Walks the controllers the data library finds, once, at construction.
    void _cmpiManagedInstanceFactory();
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
