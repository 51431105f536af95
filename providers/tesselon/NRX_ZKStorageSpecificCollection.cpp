/*
 * Sums up the health of the array systems in a single collection with a fixed key. manageDynamic
 * folds the systems' stored statuses into the worst one and keeps it; getInstance turns that
 * number into a status and a matching text without asking the systems again. The array systems
 * should therefore be refreshed before the collection, or the roll-up lags behind them.
 */
#include "NRX_ZKStorageSpecificCollection.h"

#include "NRXUtil.h"
#include "NRX_ZKArraySystem.h"
#include "OperationalStatus.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageSpecificCollection";
std::string const consolidated = "Storage Array Consolidated Status";

std::string const arraysOK = "Storage Arrays are operating properly";
std::string const arraysDegraded =
    "One or more of the Array Controllers are not OK but not failed, one or more of the Storage "
    "Enclosures are not OK but not failed, one or more of the physical drives are not OK or one "
    "or more of the logical drives are not OK but not failed";
std::string const arraysFailed =
    "One or more of the Array Controllers have failed, one or more of the Storage Enclosures "
    "have failed, one or more of the logical drives have failed";

}  // namespace

NRX_ZKStorageSpecificCollection::NRX_ZKStorageSpecificCollection(Logger &logger,
                                                                 std::string const &nameSpace)
    : ManagedInstanceObject(logger, nameSpace, className)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKStorageSpecificCollection::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    // The key is a constant, so a second object of this class in the same namespace would have the
    // same path.
    path.addKey("InstanceID", className + "-1");
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKStorageSpecificCollection::getInstance()
{
    CmpiCpp::CmpiObjectPath const path = getPath();
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(managedObjectBroker(), path);
    instance.addProperty("InstanceID", className + "-1");
    instance.addProperty("Caption", consolidated);
    instance.addProperty("Description", consolidated);
    instance.addProperty("ElementName", consolidated);
    // The status holds 2, 3 or 6 only.
    std::string const &text = _status == 2 ? arraysOK : _status == 3 ? arraysDegraded : arraysFailed;
    instance.addProperty("GroupOperationalStatus",
                         uint16Array({static_cast<unsigned short>(_status)}));
    instance.addProperty("GroupStatusDescriptions", stringArray({text}));
    return instance;
}

void NRX_ZKStorageSpecificCollection::manageDynamic(bool sendIndications, CmpiCpp::CmpiContext,
                                                    std::vector<NRX_ZKArraySystem *> arraySystems)
{
    _logger.info("manageDynamic()");
    if (sendIndications)
        _logger.info("indications enabled");
    // Starting from OK means that an empty list of array systems yields OK.
    operationalStatus next = OPSTATUS_OK;
    // The pointers are dereferenced unchecked, so the list must hold no null entries.
    for (NRX_ZKArraySystem const *system : arraySystems) {
        // Folding unfamiliar values into ERROR keeps the stored status within the three values
        // that getInstance has texts for. Systems at 2, 3 and 0 count as 2, 3 and 6, so the result
        // is 6.
        int const status = system->getStatus();
        next = updateWorst(next, status == OPSTATUS_OK || status == OPSTATUS_DEGRADED
                                     ? static_cast<operationalStatus>(status)
                                     : OPSTATUS_ERROR);
    }
    if (static_cast<int>(next) == _status)
        return;
    // The stored status begins at 2, so the first change can only lead to 3 or 6, which is why it
    // can be logged as bad without looking at the value.
    if (_firstChange) {
        _logger.info("Controller Operational Status bad, %d", static_cast<int>(next));
        if (sendIndications)
            _logger.info("Send Controller Operational Status bad, %d", static_cast<int>(next));
        // The flag is cleared for good: going from 2 to 3 logs the bad line, and a later return to
        // 2 logs Old: 3 New: 2.
        _firstChange = false;
    } else {
        _logger.info("Controller Operational Status change, Old: %d New: %d", _status,
                     static_cast<int>(next));
        if (sendIndications)
            _logger.info("Send Controller Operational Status change, Old: %d New: %d", _status,
                         static_cast<int>(next));
    }
    // Assigned after the logging, which prints the previous status as the old one.
    _status = static_cast<int>(next);
}

}  // namespace NRX
