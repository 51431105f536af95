#include "MPMRA.h"

#include "mra_fixture.h"
#include "standin_text.h"

#include <climits>
#include <cstdint>
#include <map>

namespace {

char const *const settingsPath = "/var/lib/nrx-standin/mpmra.txt";
char const *const hostNamePath = "/var/lib/nrx-standin/mpmra-hostname.txt";

// A numeric setting; `fallback` when it is missing or not a number.
int setting(std::map<std::string, std::string> const &values, char const *key, int fallback)
{
    auto it = values.find(key);
    if (it == values.end())
        return fallback;
    std::int64_t n = 0;
    if (!standin_text::parse_i64(it->second, n) || n < INT_MIN || n > INT_MAX)
        return fallback;
    return static_cast<int>(n);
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
