/*
 * Serves CIM requests from a collection of managed objects that is built on demand, and sends
 * indications when PerformWork is invoked. Enumerations, lookups and association queries pass
 * through ensureInstances and then go to the collection; instance requests for the computer-system
 * class also get the status rolled up from PostStatus reports. The building step keeps the
 * shutdown cause, POST errors and boot time in members, which the worker later turns into events.
 * Four mutexes divide the shared state: reported statuses, the queued test event, the built
 * objects with their data, and the worker's run.
 */
#include "NRXBaseServerProvider.h"

#include "AddOpStatusInstanceResult.h"
#include "AutoMutex.h"
#include "BaseServerIndicationSender.h"
#include "BaseServerNames.h"
#include "ComputerSystemMRAx86.h"
#include "MPMRA.h"
#include "NRXEVFilters.h"
#include "NRXPhysloc.h"
#include "NRXUtil.h"
#include "NRX_AggregateProduct.h"
#include "NRX_CPLDElementFirmwareIdentity.h"
#include "NRX_CPLDFirmware.h"
#include "NRX_CPLDInstalledFirmwareIdentity.h"
#include "NRX_ComputerSystem.h"
#include "NRX_ComputerSystemChassis.h"
#include "NRX_ComputerSystemPackage.h"
#include "NRX_InstalledOS.h"
#include "NRX_NRXInstalledSoftwareIdentity.h"
#include "NRX_NRXSoftwareIdentity.h"
#include "NRX_OperatingSystem.h"
#include "NRX_ProductParentChild.h"
#include "NRX_RunningOS.h"
#include "NRX_ServerProduct.h"
#include "NRX_ServerProductPhysicalComponent.h"
#include "NRX_SystemElementFirmwareIdentity.h"
#include "NRX_SystemFirmware.h"
#include "NRX_SystemInstalledFirmwareIdentity.h"
#include "SFWMRA.h"

#include "kesta_clock.h"
#include "kesta_paths.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <sys/stat.h>

namespace NRX {

using CmpiCpp::CmpiContext;
using CmpiCpp::CmpiName;
using CmpiCpp::CmpiObjectPath;

namespace {

// A property's value as text; "" for a null value.
std::string textOf(CmpiCpp::CmpiData const &value) { return value.isNull() ? "" : value.str(); }

std::string const computerSystemClass = "NRX_ComputerSystem";
std::string const performWorkMethod = "PerformWork";
char const *const bootMarkerFile = "/opt/nrx/os-start-up.txt";
char const *const bootMarkerText =
    "OS boot completed Indication is sent.\n This file is used for sending boot up "
    "indication. Do not delete this file manually. \n";
constexpr unsigned int secondsPerDay = 86400;

// An argument of exactly this type; code 13 for a value of another type, so
// that a number is never cut down to fit.
CmpiCpp::CmpiData argOfType(CmpiCpp::CmpiArgs const &in, char const *name, CMPIType type)
{
    // A status thrown by getArg itself passes through unchanged, so a caller can still tell it
    // from the mismatch raised below. A null value is refused even when its type fits.
    CmpiCpp::CmpiData value = in.getArg(name);
    if (value.getType() != type || value.isNull())
        throw CmpiCpp::CmpiStatus(CMPI_RC_ERR_TYPE_MISMATCH,
                                  std::string(name) + " is not " +
                                      CmpiCpp::CmpiData::typeToString(type));
    return value;
}

// Both codes count as an absent argument; _sendTestIndication then tries the argument's other name
// instead of refusing the call.
bool notFound(CMPIrc rc)
{
    return rc == CMPI_RC_ERR_NOT_FOUND || rc == CMPI_RC_ERR_NO_SUCH_PROPERTY;
}

bool wrongType(CMPIrc rc)
{
    return rc == CMPI_RC_ERR_TYPE_MISMATCH || rc == CMPI_RC_ERR_INVALID_DATA_TYPE;
}

}  // namespace

// The broker is stored first because later code fetches it through NRXUtil::getBroker. No managed
// objects are made here: the collection stays empty until a request calls ensureInstances, as the
// hypervisor query needs that request's context.
NRXBaseServerProvider::NRXBaseServerProvider(CmpiCpp::CmpiBroker const &broker, Logger &logger)
    : _collection(logger)
{
    NRXUtil::setBroker(broker);
    pthread_mutex_init(&_statusMutex, nullptr);
    pthread_mutex_init(&_pendingMutex, nullptr);
    pthread_mutex_init(&_instanceMutex, nullptr);
    pthread_mutex_init(&_workerMutex, nullptr);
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
        // _EVval is a number of days, and 0 turns the periodic event off. A failed read therefore
        // sets it to 0 instead of keeping whatever the call may have left there.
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
    pthread_mutex_destroy(&_workerMutex);
}

// Failure is logged and nothing more, so the provider still starts when the host name cannot be
// passed on. The unique_ptr frees the factory's object on return.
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

// The lock is held while building, so requests arriving together wait and then find the collection
// filled. The test looks at the whole collection: while it holds even one object, firmware objects
// included, the factory is not run. A status thrown by the factory reaches the requester.
void NRXBaseServerProvider::ensureInstances(CmpiContext const *ctx)
{
    AutoMutex lock(&_instanceMutex);
    if (_collection.size() == 0)
        _cmpiManagedInstanceFactory(ctx);
}

// The unique_ptr frees the object if createInstance throws. After that it is released, so nothing
// here deletes it, and the plain pointer serves for wiring up associations.
template <class T>
T *NRXBaseServerProvider::addObject(T *object)
{
    std::unique_ptr<T> owned(object);
    _collection.createInstance(owned.get());
    return owned.release();
}

// Looks up the running hypervisor's name and start time through the CIM server itself. A caption
// found earlier ends the search at once, though an empty one does not; the first instance that is
// not the spare boot bank wins. A null ElementName reads as an empty caption, yet its start time
// is still taken.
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
        // Both texts are cleared together, so a caption read before LastStartTime failed does not
        // remain without its time, and a later call would search again. The failure itself goes no
        // further than this.
        _osCaption.clear();
        _bootTimeText.clear();
    }
}

// Runs with _instanceMutex held by ensureInstances, which protects the members written on the way.
// A null context skips the hypervisor query. An unreadable boot time is logged, and the caption is
// applied all the same.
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

    createComputerSystemObjects(data);
    // The firmware objects name the computer system by its system-wide
    // path, so they are made even when the computer system is not.
    createSystemFirmwareObjects();
}

// Objects are made in the order their associations need: computer system and operating system
// first, then the objects that take their pointers. When the factory or getFirstData fails nothing
// is added, and the caller still goes on to the firmware objects.
void NRXBaseServerProvider::createComputerSystemObjects(ComputerSystemMRADataObject &data)
{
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
        // These values go into members because data ends with the factory call, while the worker
        // and cleanup send events later. Both copy what they need under _instanceMutex, which is
        // held here.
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

        bool multiPartition = false;
        data.get_isStormkite(multiPartition);
        if (multiPartition) {
            createBladeObjects(data, cs);
        } else {
            ComputerSystemChassisMRADataObject unfilled(_logger);
            auto *chassis = addObject(
                new NRX_ComputerSystemChassis(_logger, BaseServerNameSpace, unfilled, data));
            addObject(new NRX_ComputerSystemPackage(_logger, BaseServerNameSpace, chassis, cs,
                                                    data));
        }

        auto *software = addObject(new NRX_NRXSoftwareIdentity(_logger, BaseServerNameSpace, data));
        addObject(new NRX_NRXInstalledSoftwareIdentity(_logger, BaseServerNameSpace, software, cs));

        // The list is asked for once more when the first answer was empty.
        if (_cpldVersions.empty() &&
            data.getCPLDFirmwareVersion(_cpldVersions, _qzChassisCPLD) != 0)
            _cpldVersions.clear();
        // Each version adds three objects, so two versions add six. The index passed on starts at
        // 0 here, unlike that of the system firmware, which starts at 1.
        for (unsigned i = 0; i < _cpldVersions.size(); ++i) {
            auto *cpld = addObject(new NRX_CPLDFirmware(_logger, BaseServerNameSpace,
                                                        _cpldVersions[i], i, _qzChassisCPLD,
                                                        _productName));
            addObject(new NRX_CPLDElementFirmwareIdentity(_logger, BaseServerNameSpace, cs, cpld));
            addObject(new NRX_CPLDInstalledFirmwareIdentity(_logger, BaseServerNameSpace, cpld, cs));
        }
    } catch (std::bad_alloc const &) {
        // Running out of memory is turned into a CMPI status, which the callers above can pass on;
        // other exceptions leave as they are.
        _logger.error("_cmpiManagedInstanceFactory failed to create objects!");
        throw CmpiCpp::CmpiStatus(CMPI_RC_ERROR_SYSTEM,
                                  "_cmpiManagedInstanceFactory failed to create objects!");
    }
}

// Adds one aggregate product and five objects per blade, eleven for two blades. _computerSystemMRA
// must not be null; the caller has checked it and has already called getFirstData on it.
void NRXBaseServerProvider::createBladeObjects(ComputerSystemMRADataObject const &data,
                                               NRX_ComputerSystem *cs)
{
    auto *aggregate = addObject(new NRX_AggregateProduct(_logger, BaseServerNameSpace, data));
    ComputerSystemChassisMRADataObject blade(_logger);
    int rc = _computerSystemMRA->getFirstBladeData(false, blade);
    _logger.info("_computerSystemMRA->getFirstBladeData status %d (success %d)", rc, 0);
    // A non-zero code ends the loop whether it means the end of the list or an error, and the
    // objects of the blades read so far are kept. The same blade record is passed to each read, so
    // a blade's objects are built before the next one.
    for (; rc == 0; rc = _computerSystemMRA->getNextBladeData(false, blade)) {
        auto *chassis =
            addObject(new NRX_ComputerSystemChassis(_logger, BaseServerNameSpace, blade, data));
        addObject(new NRX_ComputerSystemPackage(_logger, BaseServerNameSpace, chassis, cs, data));
        auto *product =
            addObject(new NRX_ServerProduct(_logger, BaseServerNameSpace, data, blade));
        addObject(new NRX_ServerProductPhysicalComponent(_logger, BaseServerNameSpace,
                                                         chassis->getPath(), product->getPath()));
        addObject(new NRX_ProductParentChild(_logger, BaseServerNameSpace, product->getPath(),
                                             aggregate->getPath()));
    }
}

void NRXBaseServerProvider::createSystemFirmwareObjects()
{
    try {
        SFWMRADataObject record(_logger);
        std::unique_ptr<SFWMRA> firmware(sfwMRAFactory(_logger));
        if (!firmware) {
            _logger.error("failed to create System Firmware MRA from factory!");
            return;
        }
        int index = 1;
        // The index counts records from 1 and moves on together with getNextData, so three records
        // get 1, 2 and 3 and nine objects in all. The first read that returns non-zero ends the
        // list; if it is the very first, no firmware objects are made.
        for (int rc = firmware->getFirstData(record); rc == 0;
             rc = firmware->getNextData(record), ++index) {
            auto *image =
                addObject(new NRX_SystemFirmware(_logger, BaseServerNameSpace, record, index));
            addObject(new NRX_SystemElementFirmwareIdentity(
                _logger, BaseServerNameSpace, record, NRXUtil::getComputerSystemPath(),
                image->getPath()));
            addObject(new NRX_SystemInstalledFirmwareIdentity(
                _logger, BaseServerNameSpace, NRXUtil::getComputerSystemPath(), image->getPath()));
        }
    } catch (std::bad_alloc const &) {
        _logger.error("_cmpiManagedInstanceFactory failed to create firmware objects!");
        throw CmpiCpp::CmpiStatus(CMPI_RC_ERROR_SYSTEM,
                                  "_cmpiManagedInstanceFactory failed to create firmware objects!");
    }
}

void NRXBaseServerProvider::enumInstanceNames(CmpiContext const &ctx, CmpiObjectPath const &path,
                                              CmpiCpp::CmpiObjectPathResult &result)
{
    ensureInstances(&ctx);
    _collection.enumInstanceNames(result, ctx, path);
}

// Runs call with a wrapper that adds the status properties on the way to result. The wrapper lives
// on this stack frame, so call must finish its deliveries before it returns, and it must not take
// _statusMutex, which is already held and was not made recursive. A PostStatus arriving meanwhile
// waits.
template <class Call>
void NRXBaseServerProvider::_decorated(CmpiCpp::CmpiInstanceResult &result, Call call)
{
    // No report changes the roll-up while the request runs.
    AutoMutex lock(&_statusMutex);
    CmpiCpp::CmpiArray statuses;
    CmpiCpp::CmpiArray classNames;
    _makeStatusArrays(statuses, classNames);
    AddOpStatusInstanceResult wrapped(result, statuses, classNames, _lastStateChange);
    call(wrapped);
}

void NRXBaseServerProvider::enumInstances(CmpiContext const &ctx, CmpiObjectPath const &path,
                                          char const **properties,
                                          CmpiCpp::CmpiInstanceResult &result)
{
    ensureInstances(&ctx);
    auto enumerate = [&](CmpiCpp::CmpiInstanceResult &to) {
        _collection.enumInstances(to, ctx, path, properties);
    };
    if (path.getClassName() == CmpiName(computerSystemClass))
        _decorated(result, enumerate);
    else
        enumerate(result);
}

void NRXBaseServerProvider::getInstance(CmpiContext const &ctx, CmpiObjectPath const &path,
                                        char const **properties,
                                        CmpiCpp::CmpiInstanceResult &result)
{
    ensureInstances(&ctx);
    auto get = [&](CmpiCpp::CmpiInstanceResult &to) {
        // A result of 0 becomes a not-found status here. Thrown inside the lambda, it passes
        // through _decorated as well when the computer system was asked for.
        if (_collection.getInstance(to, ctx, path, properties) == 0)
            throw CmpiCpp::CmpiStatus(CMPI_RC_ERR_NOT_FOUND);
    };
    if (path.getClassName() == CmpiName(computerSystemClass))
        _decorated(result, get);
    else
        get(result);
}

// The caller holds _statusMutex. Slot k of both arrays belongs to the same class, and slot 0 is
// filled last because the worst value is known only after the loop: two reports give three slots.
// With no report there is one slot with OK, a length the wrapper takes as nothing reported.
void NRXBaseServerProvider::_makeStatusArrays(CmpiCpp::CmpiArray &statuses,
                                              CmpiCpp::CmpiArray &classNames)
{
    CmpiCpp::CmpiBroker broker(NRXUtil::getBroker());
    unsigned int const count = static_cast<unsigned int>(_statusByClass.size() + 1);
    statuses = CmpiCpp::makeCmpiArray(broker, count, CMPI_uint16);
    classNames = CmpiCpp::makeCmpiArray(broker, count, CMPI_string);
    operationalStatus worst = OPSTATUS_OK;
    unsigned int k = 1;
    for (auto const &[name, status] : _statusByClass) {
        worst = updateWorst(worst, opstatusFromUint16(status));
        statuses.setElementAt(k, CmpiCpp::CmpiData(status));
        classNames.setElementAt(k, CmpiCpp::CmpiData(name));
        ++k;
    }
    // The computer system shows only OK, Degraded or Error.
    if (worst == OPSTATUS_NON_RECOVERABLE_ERROR)
        worst = OPSTATUS_ERROR;
    else if (worst == OPSTATUS_STOPPED)
        worst = OPSTATUS_DEGRADED;
    statuses.setElementAt(0, CmpiCpp::CmpiData(static_cast<unsigned short>(worst)));
    classNames.setElementAt(0, CmpiCpp::CmpiData(computerSystemClass));
}

int NRXBaseServerProvider::unloadOK(CmpiContext const &) { return CmpiCpp::neverUnload; }

// Sends event 2 when the provider is being terminated with indications on; otherwise it does
// nothing. The POST data is copied so that _instanceMutex is not held while sending. The sender
// adds this data just to event 202, so event 2 goes out without it.
void NRXBaseServerProvider::cleanup(CmpiContext const &ctx, bool terminating)
{
    if (!terminating || !_indicationsActive)
        return;
    std::vector<unsigned char> codes;
    std::vector<std::string> messages;
    {
        AutoMutex lock(&_instanceMutex);
        codes = _postErrorCodes;
        messages = _postErrorMessages;
    }
    BaseServerIndicationSender sender(_logger, BaseServerNameSpace);
    sender.sendBaseServerIndication(2, "", codes, messages, ctx);
}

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

// Leaves _indicationsActive set, so that dropping one filter does not silence others that remain;
// disableIndications is what clears it.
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

// PerformWork runs the worker on the caller's thread, so the call returns after the events due
// have been dealt with. The object path is ignored, and an unknown method name throws.
void NRXBaseServerProvider::invokeMethod(CmpiContext const &ctx, CmpiObjectPath const &,
                                         CmpiName const &method, CmpiCpp::CmpiArgs const &in,
                                         CmpiCpp::CmpiMethodResult &result)
{
    if (method == CmpiName(performWorkMethod))
        result.deliver(_backgroundWorker(ctx));
    else if (method == CmpiName("PostStatus"))
        _postStatus(in, result);
    else if (method == CmpiName("SendTestIndication"))
        _sendTestIndication(in, result);
    else
        throw CmpiCpp::CmpiStatus(CMPI_RC_ERR_METHOD_NOT_FOUND);
}

// Both arguments are checked before the lock is taken, so a refused call changes nothing. Whatever
// the cause, the requester gets an invalid-parameter status naming the argument; the details go to
// the log.
void NRXBaseServerProvider::_postStatus(CmpiCpp::CmpiArgs const &in,
                                        CmpiCpp::CmpiMethodResult &result)
{
    std::string className;
    unsigned short status = 0;
    try {
        className = argOfType(in, "ClassName", CMPI_string).getString();
    } catch (CmpiCpp::CmpiStatus const &s) {
        _logger.error("Error fetching ClassName arg: %s", s.str().c_str());
        throw CmpiCpp::CmpiStatus(CMPI_RC_ERR_INVALID_PARAMETER, "ClassName");
    }
    try {
        status = argOfType(in, "Status", CMPI_uint16).getUint16();
    } catch (CmpiCpp::CmpiStatus const &s) {
        _logger.error("Error fetching Status arg: %s", s.str().c_str());
        throw CmpiCpp::CmpiStatus(CMPI_RC_ERR_INVALID_PARAMETER, "Status");
    }
    _logger.info("Received status update from %s -> %d", className.c_str(), status);
    {
        AutoMutex lock(&_statusMutex);
        // A class has one entry, so a new report replaces its earlier one. With Fan at 2 and Power
        // at 3 the log shows "(Fan, 2) (Power, 3) ".
        _statusByClass[className] = status;
        std::string group;
        for (auto const &[name, reported] : _statusByClass)
            group += "(" + name + ", " + std::to_string(reported) + ") ";
        _logger.info("Group status now %s", group.c_str());
    }
    result.deliver(0u);
}

// Checks the request and queues the event; the worker sends it during a PerformWork run. EventID
// is tried first, and TestIndicationID only if EventID is absent: an EventID of the wrong type is
// refused at once.
void NRXBaseServerProvider::_sendTestIndication(CmpiCpp::CmpiArgs const &in,
                                                CmpiCpp::CmpiMethodResult &result)
{
    if (in.getArgCount() != 1) {
        _logger.error("Incorrect number of arguments in SendTestEvent()");
        throw CmpiCpp::CmpiStatus(CMPI_RC_ERR_INVALID_PARAMETER);
    }
    auto refuse = [this](std::string const &message) {
        _logger.error("%s", message.c_str());
        return CmpiCpp::CmpiStatus(CMPI_RC_ERR_INVALID_PARAMETER, message);
    };
    unsigned int value = 0;
    try {
        value = argOfType(in, "EventID", CMPI_uint32).getUint32();
    } catch (CmpiCpp::CmpiStatus const &first) {
        if (wrongType(first.getRC()))
            throw refuse("Invalid type for EventID parameter in SendTestEvent()");
        if (!notFound(first.getRC()))
            throw refuse("Error getting EventID parameter in SendTestEvent(): " +
                         first.getMessage());
        try {
            value = argOfType(in, "TestIndicationID", CMPI_uint32).getUint32();
        } catch (CmpiCpp::CmpiStatus const &second) {
            if (notFound(second.getRC()))
                throw refuse("TestIndicationID parameter not found in SendTestEvent()");
            if (wrongType(second.getRC()))
                throw refuse("Invalid type for TestIndicationID parameter in SendTestEvent()");
            throw refuse("Error getting TestIndicationID parameter in SendTestEvent(): " +
                         second.getMessage());
        }
    }
    // A value too large for int turns negative, 4294967295 into -1, and fails the range test as
    // well. 101 to 103 pass; 100 and 104 do not.
    int const eventId = static_cast<int>(value);
    if (eventId < 101 || eventId > 103)
        throw refuse("Invalid value for EventID parameter in SendTestEvent()");

    AutoMutex lock(&_pendingMutex);
    unsigned int answer = 3;  // one is queued already
    // There is one slot, and 0 means it is free, a value the range test has kept out of it. The
    // first caller gets 0; a second one before the worker has emptied the slot gets 3, and its
    // event is not queued.
    if (_pendingTestEventId == 0) {
        _pendingTestEventId = eventId;
        answer = 0;
    }
    result.deliver(answer);
}

// Sends the events that are due, in a fixed order: start-up, periodic, heartbeat, shutdown cause,
// POST errors, test. While _workerMutex is held, _instanceMutex and _pendingMutex are taken one at
// a time; code that held either and then asked for _workerMutex could deadlock.
unsigned int NRXBaseServerProvider::_backgroundWorker(CmpiContext const &ctx)
{
    ensureInstances(&ctx);
    // One run at a time: the worker's state has no lock of its own.
    AutoMutex running(&_workerMutex);
    _logger.info("::_backgroundWorker");
    // With indications off nothing is used up: the start-up events, the shutdown cause and a
    // queued test event wait for a run with indications on.
    if (!_indicationsActive)
        return 0;

    // What the factory found; it writes these under _instanceMutex.
    std::vector<unsigned char> codes;
    std::vector<std::string> messages;
    std::string bootTimeText;
    {
        AutoMutex lock(&_instanceMutex);
        codes = _postErrorCodes;
        messages = _postErrorMessages;
        bootTimeText = _bootTimeText;
    }

    _logger.info("Creating BaseServerIndication object");
    BaseServerIndicationSender sender(_logger, BaseServerNameSpace);
    _logger.info("Done creating BaseServerIndication object");
    auto send = [&](int eventId) {
        sender.sendBaseServerIndication(eventId, "", codes, messages, ctx);
    };

    // Start-up events go out once per provider object. Event 4 is tied to a marker file as well,
    // so a provider started again finds the file and leaves that event out.
    if (!_firstRunDone) {
        if (NRXPhysloc::isStormkite()) {
            _logger.info("IN KITE Section");
            std::string const marker = kesta::path(bootMarkerFile);
            struct stat st;
            if (stat(marker.c_str(), &st) != 0) {
                // A boot time the hypervisor did not give, or one that
                // cannot be read, leaves the event's time at 0.
                hypervisorBootTime = 0;
                if (!bootTimeText.empty()) {
                    try {
                        hypervisorBootTime =
                            CmpiCpp::makeCmpiDateTime(CmpiCpp::CmpiBroker(NRXUtil::getBroker()),
                                                      bootTimeText)
                                .getTimeT();
                    } catch (CmpiCpp::CmpiStatus const &s) {
                        _logger.warn("hypervisor boot time \"%s\" not read: %s",
                                     bootTimeText.c_str(), s.str().c_str());
                    }
                }
                send(4);
                ComputerSystemMRAx86::_update_os_status();
                // The marker is written after the event. If it cannot be created, the next
                // provider object finds none and sends event 4 again. A failed write still leaves
                // the file in place, and its existence is all that stat looks for.
                std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(marker.c_str(), "w"),
                                                             std::fclose);
                if (!file) {
                    _logger.info("Error opening File %s", bootMarkerFile);
                } else {
                    std::string const text = bootMarkerText + bootTimeText;
                    if (std::fwrite(text.data(), text.size(), 1, file.get()) == 1)
                        _logger.info("write operation sucessfull,BootUpTime: %s File name: %s",
                                     bootTimeText.c_str(), bootMarkerFile);
                    else
                        _logger.info("write operation failed,BootUpTime: %s File name: %s",
                                     bootTimeText.c_str(), bootMarkerFile);
                }
            }
        }
        send(1);
        _firstRunDone = true;
    }

    if (NRXUtil::TimeIntervalConfigured()) {
        _logger.info("File /tmp/NRX.EVConf is found");
        int rc = NRXEVFilters::getTimeIntervalEV(&_EVval);
        if (rc != 0) {
            _logger.info("getTimeIntervalEV() failed, rtn is %d", rc);
            _EVval = 0;
        } else {
            // A freshly read interval makes event 101 go out in this same run, provided it is not
            // 0, and the counting starts anew from then.
            _periodicFirstPending = true;
            _logger.info("getTimeIntervalEV() is SUCCESS, rtn is %d", rc);
        }
    }
    _logger.info(" _EVval in day is %d", _EVval);

    if (_EVval == 0) {
        _logger.info("TimeInterval is NOT configured \n");
        _lastPeriodicTime = 0;
    } else {
        // For 2 days this is 172800 seconds.
        unsigned int const interval = _EVval * secondsPerDay;
        _logger.info(" EVvalInSec is %d", interval);
        if (_periodicFirstPending) {
            send(101);
            _lastPeriodicTime = kesta::clock_now();
            _periodicFirstPending = false;
            _logger.info("Indication is sent for the first time");
        } else {
            time_t const now = kesta::clock_now();
            // With an interval of 86400, a difference of 3600 sends nothing. A clock set back by
            // 60 seconds gives -60, which as an unsigned 32-bit number is 4294967236 and passes
            // the test.
            int const diff = static_cast<int>(difftime(now, _lastPeriodicTime));
            _logger.info("Diff time is %d", diff);
            // A clock gone back makes the difference a large number: the
            // event goes out rather than waiting for the clock to catch up.
            if (static_cast<unsigned int>(diff) >= interval) {
                send(101);
                _lastPeriodicTime = now;
                _logger.info(" (diff_t >= EVvalInSec) is TRUE, indication is sent");
            }
        }
    }

    // There is no timer here: the heartbeat goes out once per run, so its pace is that of the
    // PerformWork calls.
    if (_heartbeatEnabled)
        send(100);

    shutdownCauseEnum cause = SHUTDOWN_CAUSE_NONE;
    bool postErrors = false;
    {
        // The cause and the flag are read and reset in one step, so they are reported once for
        // each time the factory fills them. The sending waits until the lock is released.
        AutoMutex lock(&_instanceMutex);
        cause = _shutdownCause;
        _shutdownCause = SHUTDOWN_CAUSE_NONE;
        postErrors = _postErrOccurred;
        _postErrOccurred = false;
    }
    // Causes outside these four send nothing. Events 200 and 201 also have a trap, 203 and 204 do
    // not.
    switch (static_cast<int>(cause)) {
    case SHUTDOWN_CAUSE_ASR_REBOOT: send(200); break;
    case SHUTDOWN_CAUSE_THERMAL: send(201); break;
    case SHUTDOWN_CAUSE_FAN_FAILURE: send(203); break;
    case SHUTDOWN_CAUSE_VRM_FAILURE: send(204); break;
    default: break;
    }
    if (postErrors)
        send(202);

    if (NRXUtil::TestIndicationsEnabled())
        send(101);

    {
        // A test event being queued meanwhile waits for this delivery.
        AutoMutex lock(&_pendingMutex);
        if (_pendingTestEventId != 0) {
            int const eventId = _pendingTestEventId;
            // The slot is emptied before the send, so an event whose send throws is not tried
            // again.
            _pendingTestEventId = 0;
            send(eventId);
        }
    }
    return 0;
}

}  // namespace NRX
