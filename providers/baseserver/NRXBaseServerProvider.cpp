#include "NRXBaseServerProvider.h"

#include "AutoMutex.h"
#include "BaseServerNames.h"
#include "MPMRA.h"
#include "NRXEVFilters.h"
#include "NRXPhysloc.h"
#include "NRXUtil.h"
#include "NRX_ComputerSystem.h"
#include "NRX_InstalledOS.h"
#include "NRX_OperatingSystem.h"
#include "NRX_RunningOS.h"

#include <cinttypes>
#include <cstdint>
#include <memory>
#include <new>

namespace NRX {

using CmpiCpp::CmpiContext;
using CmpiCpp::CmpiName;
using CmpiCpp::CmpiObjectPath;

namespace {

// A property's value as text; "" for a null value.
std::string textOf(CmpiCpp::CmpiData const &value) { return value.isNull() ? "" : value.str(); }

}  // namespace

NRXBaseServerProvider::NRXBaseServerProvider(CmpiCpp::CmpiBroker const &broker, Logger &logger)
    : _collection(logger)
{
    NRXUtil::setBroker(broker);
    pthread_mutex_init(&_statusMutex, nullptr);
    pthread_mutex_init(&_pendingMutex, nullptr);
    pthread_mutex_init(&_instanceMutex, nullptr);
    _logger = logger;
    _heartbeatEnabled = NRXUtil::HeartBeatIndicationsEnabled();

    _logger.info("cxtor()");
    _logger.info("computer system MRA value = 0x%" PRIxPTR ")",
                 reinterpret_cast<std::uintptr_t>(_computerSystemMRA));
    NRXPhysloc::init(2);
    setHostNameInMP();
    int rc = NRXEVFilters::init();
    if (rc != 0) {
        _logger.info("Init EV filter failed with %d", rc);
    } else {
        _logger.info("Init EV filter SUCCESS %d", rc);
        rc = NRXEVFilters::getTimeIntervalEV(&_EVval);
        if (rc != 0) {
            _logger.info("NRXBaseServerProvider Constructor:getTimeIntervalEV() failed, rtn is %d",
                         rc);
            _EVval = 0;
        } else {
            _logger.info(
                "NRXBaseServerProvider Constructor: getTimeIntervalEV() is SUCCESS, rtn is %d", rc);
        }
    }
    _logger.info(" NRXBaseServerProvider Constructor: _EVval in day is %d", _EVval);
    _logger.info("NRX Providers Version:%s\n", BaseServerProvidersVersion.c_str());
}

NRXBaseServerProvider::~NRXBaseServerProvider()
{
    _logger.info("dxtor()");
    delete _computerSystemMRA;
    NRXEVFilters::close();
    pthread_mutex_destroy(&_statusMutex);
    pthread_mutex_destroy(&_pendingMutex);
    pthread_mutex_destroy(&_instanceMutex);
}

void NRXBaseServerProvider::setHostNameInMP()
{
    std::unique_ptr<MPMRA> mp(mpMRAFactory(_logger));
    if (!mp) {
        _logger.error("failed to create MPMRA from factory!");
        return;
    }
    if (mp->setHostName(NRXUtil::getHostName()) != 0)
        _logger.error("failed to set Host Name in MP!");
}

void NRXBaseServerProvider::ensureInstances(CmpiContext const *ctx)
{
    AutoMutex lock(&_instanceMutex);
    if (_collection.size() == 0)
        _cmpiManagedInstanceFactory(ctx);
}

template <class T>
T *NRXBaseServerProvider::addObject(T *object)
{
    std::unique_ptr<T> owned(object);
    _collection.createInstance(owned.get());
    return owned.release();
}

void NRXBaseServerProvider::queryHypervisorBootInfo(CmpiContext const &ctx)
{
    CmpiCpp::CmpiMBService cimom(NRXUtil::getBroker(), _logger);
    CmpiObjectPath path = CmpiCpp::makeCmpiObjectPath(CmpiCpp::CmpiBroker(NRXUtil::getBroker()),
                                                      "root/cimv2",
                                                      "VMware_HypervisorSoftwareIdentity");
    if (!_osCaption.empty())
        return;
    try {
        CmpiCpp::CmpiEnumeration found = cimom.enumInstances(ctx, path, nullptr);
        while (found.hasNext()) {
            CmpiCpp::CmpiInstance instance = found.getNext().getInstance();
            std::string name = textOf(instance.getProperty("ElementName"));
            // The hypervisor's spare boot bank is not what is running.
            if (name.find("Alt Boot Bank") != std::string::npos)
                continue;
            _osCaption = name;
            _bootTimeText = textOf(instance.getProperty("LastStartTime"));
            _logger.info("VMware Caption: %s, Last Boot Up Time: %s", _osCaption.c_str(),
                         _bootTimeText.c_str());
            break;
        }
    } catch (...) {
        _osCaption.clear();
        _bootTimeText.clear();
    }
}

void NRXBaseServerProvider::_cmpiManagedInstanceFactory(CmpiContext const *ctx)
{
    _logger.info("_cmpiManagedInstanceFactory");
    ComputerSystemMRADataObject data(_logger);

    if (ctx) {
        queryHypervisorBootInfo(*ctx);
        // Without the hypervisor's data the data library's own values stay.
        try {
            if (!_bootTimeText.empty()) {
                CmpiCpp::CmpiDateTime booted = CmpiCpp::makeCmpiDateTime(
                    CmpiCpp::CmpiBroker(NRXUtil::getBroker()), _bootTimeText);
                data.setLastBootUpTime(static_cast<long>(booted.getTimeT()));
            }
        } catch (CmpiCpp::CmpiStatus const &s) {
            _logger.warn("hypervisor boot time \"%s\" not read: %s", _bootTimeText.c_str(),
                         s.str().c_str());
        }
        if (!_osCaption.empty())
            data.setHostOSCaption(_osCaption);
    }

    // A run that built nothing is repeated; the source of the last one goes.
    delete _computerSystemMRA;
    _computerSystemMRA = computerSystemMRAFactory(_logger);
    if (!_computerSystemMRA) {
        _logger.error("failed to create _computerSystemMRA from factory!");
        return;
    }
    if (_computerSystemMRA->getFirstData(false, data) != 0) {
        _logger.error("failed to _computerSystemMRA::getFirstData()");
        return;
    }

    try {
        data.getShutdownCause(_shutdownCause);
        data.getPostErrOccurred(_postErrOccurred);
        data.getCPLDFirmwareVersion(_cpldVersions, _qzChassisCPLD);
        data.getSystemProductName(_productName);
        if (_postErrOccurred) {
            _logger.info("Getting post error information");
            data.getPostErrorCodes(_postErrorCodes);
            data.getPostErrorMessages(_postErrorMessages);
        }

        auto *cs = addObject(
            new NRX_ComputerSystem(_logger, BaseServerNameSpace, data, _computerSystemMRA));
        auto *os = addObject(new NRX_OperatingSystem(_logger, BaseServerNameSpace, data));
        addObject(new NRX_RunningOS(_logger, BaseServerNameSpace, os, cs));
        addObject(new NRX_InstalledOS(_logger, BaseServerNameSpace, os, cs));
    } catch (std::bad_alloc const &) {
        _logger.error("_cmpiManagedInstanceFactory failed to create objects!");
        throw CmpiCpp::CmpiStatus(CMPI_RC_ERROR_SYSTEM,
                                  "_cmpiManagedInstanceFactory failed to create objects!");
    }
}

void NRXBaseServerProvider::enumInstanceNames(CmpiContext const &ctx, CmpiObjectPath const &path,
                                              CmpiCpp::CmpiObjectPathResult &result)
{
    ensureInstances(&ctx);
    _collection.enumInstanceNames(result, ctx, path);
}

void NRXBaseServerProvider::enumInstances(CmpiContext const &ctx, CmpiObjectPath const &path,
                                          char const **properties,
                                          CmpiCpp::CmpiInstanceResult &result)
{
    ensureInstances(&ctx);
    _collection.enumInstances(result, ctx, path, properties);
}

void NRXBaseServerProvider::getInstance(CmpiContext const &ctx, CmpiObjectPath const &path,
                                        char const **properties,
                                        CmpiCpp::CmpiInstanceResult &result)
{
    ensureInstances(&ctx);
    if (_collection.getInstance(result, ctx, path, properties) == 0)
        throw CmpiCpp::CmpiStatus(CMPI_RC_ERR_NOT_FOUND);
}

int NRXBaseServerProvider::unloadOK(CmpiContext const &) { return CmpiCpp::neverUnload; }

CMPIBroker const *NRXBaseServerProvider::getBroker() { return NRXUtil::getBroker(); }

void NRXBaseServerProvider::associators(CmpiContext const &ctx, CmpiObjectPath const &path,
                                        CmpiName const &assocClass, CmpiName const &resultClass,
                                        CmpiName const &role, CmpiName const &resultRole,
                                        char const **properties,
                                        CmpiCpp::CmpiInstanceResult &result)
{
    ensureInstances(&ctx);
    _collection.associators(result, ctx, path, assocClass, resultClass, role, resultRole,
                            properties);
}

void NRXBaseServerProvider::associatorNames(CmpiContext const &ctx, CmpiObjectPath const &path,
                                            CmpiName const &assocClass,
                                            CmpiName const &resultClass, CmpiName const &role,
                                            CmpiName const &resultRole,
                                            CmpiCpp::CmpiObjectPathResult &result)
{
    ensureInstances(&ctx);
    _collection.associatorNames(result, ctx, path, assocClass, resultClass, role, resultRole);
}

void NRXBaseServerProvider::references(CmpiContext const &ctx, CmpiObjectPath const &path,
                                       CmpiName const &resultClass, CmpiName const &role,
                                       char const **properties,
                                       CmpiCpp::CmpiInstanceResult &result)
{
    ensureInstances(&ctx);
    _collection.references(result, ctx, path, resultClass, role, properties);
}

void NRXBaseServerProvider::referenceNames(CmpiContext const &ctx, CmpiObjectPath const &path,
                                           CmpiName const &resultClass, CmpiName const &role,
                                           CmpiCpp::CmpiObjectPathResult &result)
{
    ensureInstances(&ctx);
    _collection.referenceNames(result, ctx, path, resultClass, role);
}

void NRXBaseServerProvider::authorizeFilter(CmpiContext const &ctx, _CMPISelectExp const *,
                                            std::string const &, CmpiObjectPath const &,
                                            std::string const &)
{
    ensureInstances(&ctx);
}

void NRXBaseServerProvider::mustPoll(CmpiContext const &ctx, _CMPISelectExp const *,
                                     std::string const &, CmpiObjectPath const &)
{
    ensureInstances(&ctx);
}

void NRXBaseServerProvider::activateFilter(CmpiContext const &ctx, _CMPISelectExp const *,
                                           std::string const &, CmpiObjectPath const &, bool)
{
    ensureInstances(&ctx);
    _indicationsActive = true;
}

void NRXBaseServerProvider::deactivateFilter(CmpiContext const &ctx, _CMPISelectExp const *,
                                             std::string const &, CmpiObjectPath const &, bool)
{
    ensureInstances(&ctx);
}

void NRXBaseServerProvider::enableIndications(CmpiContext const &) { _indicationsActive = true; }

void NRXBaseServerProvider::disableIndications(CmpiContext const &)
{
    _indicationsActive = false;
}

}  // namespace NRX
