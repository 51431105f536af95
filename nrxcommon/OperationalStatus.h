// CIM OperationalStatus values, their texts and the worst-of merge that
// folds a list of statuses into one.
#pragma once

#include <string>

namespace NRX {

enum operationalStatus {
    OPSTATUS_UNKNOWN = 0,
    OPSTATUS_OTHER = 1,
    OPSTATUS_OK = 2,
    OPSTATUS_DEGRADED = 3,
    OPSTATUS_STRESSED = 4,
    OPSTATUS_PREDICTIVE_FAILURE = 5,
    OPSTATUS_ERROR = 6,
    OPSTATUS_NON_RECOVERABLE_ERROR = 7,
    OPSTATUS_STARTING = 8,
    OPSTATUS_STOPPING = 9,
    OPSTATUS_STOPPED = 10,
    OPSTATUS_IN_SERVICE = 11,
    OPSTATUS_NO_CONTACT = 12,
    OPSTATUS_LOST_COMMUNICATION = 13,
    OPSTATUS_ABORTED = 14,
    OPSTATUS_DORMANT = 15,
    OPSTATUS_SUPPORTING_ENTITY_IN_ERROR = 16,
    OPSTATUS_COMPLETED = 17,
    OPSTATUS_POWER_MODE = 18,
};

// Alert levels of the maker's log, 0 to 7.
enum qvlogAlertLevel {
    QVLOG_LEVEL_0 = 0,
    QVLOG_LEVEL_1,
    QVLOG_LEVEL_2,
    QVLOG_LEVEL_3,
    QVLOG_LEVEL_4,
    QVLOG_LEVEL_5,
    QVLOG_LEVEL_6,
    QVLOG_LEVEL_7,
};

std::string opstatusToString(operationalStatus status);
operationalStatus opstatusFromUint16(unsigned short value);
operationalStatus updateWorst(operationalStatus current, operationalStatus status);

}  // namespace NRX
