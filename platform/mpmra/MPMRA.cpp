#include "MPMRA.h"

#include "kesta_paths.h"
#include "mra_fixture.h"

#include <charconv>
#include <fstream>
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
    int n = 0;
    std::string const &v = it->second;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    return ec == std::errc() && p == v.data() + v.size() && !v.empty() ? n : fallback;
}

class FixtureMP : public MPMRA {
public:
    explicit FixtureMP(std::map<std::string, std::string> values) : values_(std::move(values)) {}

    int setHostName(std::string const &hostName) override
    {
        std::ofstream out(kesta::path(hostNamePath), std::ios::trunc);
        out << hostName << "\n";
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
