#include "MPMRA.h"

#include "mra_fixture.h"
#include "standin_text.h"

#include <climits>
#include <map>

namespace {

char const *const settingsPath = "/var/lib/nrx-standin/mpmra.txt";
char const *const hostNamePath = "/var/lib/nrx-standin/mpmra-hostname.txt";

// A numeric setting; `fallback` when it is missing or not a number.
int setting(std::map<std::string, std::string> const &values, char const *key, int fallback)
{
    long long n = 0;
    return nrx_standin::numberValue(values, key, INT_MIN, INT_MAX, n) == 0 ? static_cast<int>(n)
                                                                            : fallback;
}

class FixtureMP : public MPMRA {
public:
    explicit FixtureMP(std::map<std::string, std::string> values) : values_(std::move(values)) {}

    int setHostName(std::string const &hostName) override
    {
        standin_text::write_file(hostNamePath, hostName + "\n");
        return setting(values_, "HostNameResult", 0);
    }

private:
    std::map<std::string, std::string> values_;
};

}  // namespace

MPMRA::~MPMRA() = default;

MPMRA *mpMRAFactory(Logger &)
{
    std::map<std::string, std::string> values;
    if (!nrx_standin::readKeyValues(settingsPath, values))
        return nullptr;
    return new FixtureMP(std::move(values));
}
