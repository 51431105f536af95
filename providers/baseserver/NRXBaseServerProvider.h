// The base server provider: the end of the wrapper chain, where the CIM
// server's instance, association, indication and method calls arrive. It
// builds its CIM objects on the first request that finds its collection
// empty, from the computer-system data and the hypervisor's own CIM data,
// and answers every later request from that collection; computer-system
// instances carry the status the other providers report through
// "PostStatus". Its worker, run by each "PerformWork" call, raises the
// provider's alert indications once indications are switched on.
//
// Locks: _statusMutex before the collection's; _instanceMutex is never held
// with _statusMutex. The worker holds _workerMutex for its whole run (so
// overlapping runs never send an event twice) and takes _instanceMutex
// briefly, then _pendingMutex, inside it.
#pragma once

#include "CmpiCpp.h"
#include "CmpiManagedInstanceCollection.h"
#include "ComputerSystemMRA.h"
#include "Logger.h"

#include <atomic>
#include <ctime>
#include <map>
#include <pthread.h>
#include <string>
#include <vector>

namespace NRX {

class NRX_ComputerSystem;

class NRXBaseServerProvider : public CmpiCpp::CmpiInstanceProvider,
                              public CmpiCpp::CmpiAssociationProvider,
                              public CmpiCpp::CmpiIndicationProvider,
                              public CmpiCpp::CmpiMethodProvider,
                              public virtual CmpiCpp::CmpiProvider {
public:
    NRXBaseServerProvider(CmpiCpp::CmpiBroker const &broker, Logger &logger);
    ~NRXBaseServerProvider() override;
    NRXBaseServerProvider(NRXBaseServerProvider const &) = delete;
    NRXBaseServerProvider &operator=(NRXBaseServerProvider const &) = delete;

    void enumInstanceNames(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,
                           CmpiCpp::CmpiObjectPathResult &result) override;
    void enumInstances(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,
                       char const **properties, CmpiCpp::CmpiInstanceResult &result) override;
    // A path the collection does not hold is code 6.
    void getInstance(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,
                     char const **properties, CmpiCpp::CmpiInstanceResult &result) override;
    int unloadOK(CmpiCpp::CmpiContext const &ctx) override;
    // On termination with indications active, asks the sender for event 2.
    void cleanup(CmpiCpp::CmpiContext const &ctx, bool terminating) override;
    CMPIBroker const *getBroker() override;

    void associators(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,
                     CmpiCpp::CmpiName const &assocClass, CmpiCpp::CmpiName const &resultClass,
                     CmpiCpp::CmpiName const &role, CmpiCpp::CmpiName const &resultRole,
                     char const **properties, CmpiCpp::CmpiInstanceResult &result) override;
    void associatorNames(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,
                         CmpiCpp::CmpiName const &assocClass,
                         CmpiCpp::CmpiName const &resultClass, CmpiCpp::CmpiName const &role,
                         CmpiCpp::CmpiName const &resultRole,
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

    // "PerformWork", "PostStatus" and "SendTestIndication", on any path;
    // any other method is code 17.
    void invokeMethod(CmpiCpp::CmpiContext const &ctx, CmpiCpp::CmpiObjectPath const &path,
                      CmpiCpp::CmpiName const &method, CmpiCpp::CmpiArgs const &in,
                      CmpiCpp::CmpiMethodResult &result) override;

private:
    // Builds the CIM objects when the collection holds none. Without a
    // context the hypervisor's data is not asked for.
    void ensureInstances(CmpiCpp::CmpiContext const *ctx);
    void _cmpiManagedInstanceFactory(CmpiCpp::CmpiContext const *ctx);
    // The factory's objects made from the computer-system data: the
    // computer system, operating system, chassis or blades, software
    // identity and CPLD firmware, with their associations.
    void createComputerSystemObjects(ComputerSystemMRADataObject &data);
    // The platform's aggregate product, and per blade its chassis, package,
    // server product and their associations.
    void createBladeObjects(ComputerSystemMRADataObject const &data, NRX_ComputerSystem *cs);
    // One firmware object per system firmware record, with its two
    // associations.
    void createSystemFirmwareObjects();
    // Takes the hypervisor's caption and last start time from its CIM data.
    void queryHypervisorBootInfo(CmpiCpp::CmpiContext const &ctx);
    void setHostNameInMP();

    void _postStatus(CmpiCpp::CmpiArgs const &in, CmpiCpp::CmpiMethodResult &result);
    void _sendTestIndication(CmpiCpp::CmpiArgs const &in, CmpiCpp::CmpiMethodResult &result);
    // Always 0.
    unsigned int _backgroundWorker(CmpiCpp::CmpiContext const &ctx);
    // The OperationalStatus and OperationalStatusClassNames arrays of the
    // roll-up; the caller holds _statusMutex.
    void _makeStatusArrays(CmpiCpp::CmpiArray &statuses, CmpiCpp::CmpiArray &classNames);
    // Computer-system requests: the collection's answer through the roll-up.
    template <class Call>
    void _decorated(CmpiCpp::CmpiInstanceResult &result, Call call);
    // Hands a new object to the collection, which owns it from then on.
    template <class T>
    T *addObject(T *object);

    pthread_mutex_t _pendingMutex;
    pthread_mutex_t _instanceMutex;
    Logger _logger;
    CmpiManagedInstanceCollection _collection;
    std::atomic<bool> _indicationsActive{false};
    bool _firstRunDone = false;
    bool _heartbeatEnabled = false;
    int _pendingTestEventId = 0;
    shutdownCauseEnum _shutdownCause = SHUTDOWN_CAUSE_NONE;
    bool _postErrOccurred = false;
    std::vector<unsigned char> _postErrorCodes;
    std::vector<std::string> _postErrorMessages;
    time_t _lastStateChange = 0;
    std::map<std::string, unsigned short> _statusByClass;
    pthread_mutex_t _statusMutex;
    std::string _osCaption;
    std::string _bootTimeText;
    ComputerSystemMRA *_computerSystemMRA = nullptr;  // owned
    std::string _productName;
    std::vector<std::string> _cpldVersions;
    bool _qzChassisCPLD = false;
    unsigned char _EVval = 0;
    time_t _lastPeriodicTime = 0;
    bool _periodicFirstPending = true;
    pthread_mutex_t _workerMutex;
};

}  // namespace NRX
