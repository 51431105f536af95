#include "NRXEVFilters.h"

#include "mra_fixture.h"

#include <climits>
#include <map>
#include <string>

namespace NRX {

namespace {

char const *const settingsPath = "/var/lib/nrx-standin/evfilters.txt";

// A numeric setting of the fixture file: false without the file; a missing
// key gives `fallback`, one that is not a number -1.
bool setting(char const *key, int fallback, int &out)
{
    std::map<std::string, std::string> values;
    if (!nrx_standin::readKeyValues(settingsPath, values))
        return false;
    long long n = 0;
    int rc = nrx_standin::numberValue(values, key, INT_MIN, INT_MAX, n);
    out = rc == 0 ? static_cast<int>(n) : rc == 1 ? fallback : -1;
    return true;
}

}  // namespace

int NRXEVFilters::init()
{
    int rc = 0;
    return setting("InitResult", 0, rc) ? rc : 1;
}

int NRXEVFilters::getTimeIntervalEV(unsigned char *days)
{
    int rc = 0;
    int n = 0;
    if (!days || !setting("IntervalResult", 0, rc) || !setting("IntervalDays", 0, n))
        return 1;
    if (rc != 0)
        return rc;
    if (n < 0 || n > 255)
        return 1;
    *days = static_cast<unsigned char>(n);
    return 0;
}

int NRXEVFilters::close() { return 0; }

}  // namespace NRX
