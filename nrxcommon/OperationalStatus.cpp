/*
 * Turns status values into texts, checks raw numbers and merges statuses into the worst one. A
 * merge first reduces the new status to one of seven classes, then compares ranks; callers fold a
 * list by passing each result back as current.
 */
#include "OperationalStatus.h"

namespace NRX {

namespace {

// Indexed by the enum value, so the order must follow operationalStatus. The assertion below
// catches a wrong count, not a swapped pair.
char const *const statusTexts[] = {
    "Unknown",  "Other",      "OK",           "Degraded",           "Stressed",
    "Predicted failure", "Error", "Non-recoverable error", "Starting", "Stopping",
    "Stopped",  "In service", "No contact",   "Lost communication", "Aborted",
    "Dormant",  "Supporting entity in error", "Complete", "Power mode",
};
static_assert(sizeof statusTexts / sizeof statusTexts[0] == 19);

// The class a status counts as when statuses are merged.
operationalStatus worstOfClass(unsigned int v)
{
    switch (v) {
    case 0: case 12: return OPSTATUS_UNKNOWN;
    case 1: case 8: case 9: case 15: case 18: return OPSTATUS_OTHER;
    case 2: case 17: return OPSTATUS_OK;
    case 3: case 4: return OPSTATUS_DEGRADED;
    case 5: case 6: case 14: case 16: return OPSTATUS_ERROR;
    case 7: case 13: return OPSTATUS_NON_RECOVERABLE_ERROR;
    case 10: case 11: return OPSTATUS_STOPPED;
    }
    return OPSTATUS_OK;  // anything unknown counts as OK
}

// Rank of the seven classes, least bad first; -1 for any other value.
int rankOf(unsigned int v)
{
    switch (v) {
    case OPSTATUS_OTHER: return 0;
    case OPSTATUS_UNKNOWN: return 1;
    case OPSTATUS_OK: return 2;
    case OPSTATUS_STOPPED: return 3;
    case OPSTATUS_DEGRADED: return 4;
    case OPSTATUS_ERROR: return 5;
    case OPSTATUS_NON_RECOVERABLE_ERROR: return 6;
    }
    return -1;
}

}  // namespace

std::string opstatusToString(operationalStatus status)
{
    unsigned int v = static_cast<unsigned int>(status);
    if (v < 19)
        return statusTexts[v];
    return "Unknown operationalStatus value " + std::to_string(v);
}

operationalStatus opstatusFromUint16(unsigned short value)
{
    // The range check comes before the cast; 0 falls through to the same Unknown it stands for.
    if (value >= 1 && value <= 18)
        return static_cast<operationalStatus>(value);
    return OPSTATUS_UNKNOWN;
}

operationalStatus updateWorst(operationalStatus current, operationalStatus status)
{
    operationalStatus cls = worstOfClass(static_cast<unsigned int>(status));
    int currentRank = rankOf(static_cast<unsigned int>(current));
    // A current value that is not one of the seven classes is dropped, not reduced.
    if (currentRank < 0)
        return cls;
    // OK merged with Stressed compares rank 2 with Degraded's 4 and gives Degraded.
    return currentRank > rankOf(cls) ? current : cls;
}

}  // namespace NRX
