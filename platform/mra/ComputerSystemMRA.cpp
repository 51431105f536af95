#include "ComputerSystemMRA.h"

#include "mra_fixture.h"

#include <charconv>

namespace {

char const *const fixturePath = "/var/lib/nrx-standin/computersystem.txt";

class FixtureComputerSystem : public ComputerSystemMRA {
public:
    explicit FixtureComputerSystem(std::map<std::string, std::string> values)
        : values_(std::move(values))
    {
    }
    int getFirstData(int, ComputerSystemMRADataObject &data) override
    {
        auto fail = values_.find("Fail");
        if (fail != values_.end() && fail->second == "1")
            return 1;
        for (auto const &[k, v] : values_)
            data.set(k, v);
        return 0;
    }

private:
    std::map<std::string, std::string> values_;
};

}  // namespace

ComputerSystemMRADataObject::ComputerSystemMRADataObject(Logger &logger) : logger_(logger) {}

int ComputerSystemMRADataObject::text(char const *key, std::string &out) const
{
    auto it = values_.find(key);
    if (it == values_.end())
        return 1;
    out = it->second;
    return 0;
}

int ComputerSystemMRADataObject::getOSType(operatingSystemEnum &out) const
{
    std::string v;
    if (text("OSType", v))
        return 1;
    int n = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || p != v.data() + v.size())
        return 1;
    out = static_cast<operatingSystemEnum>(n);
    return 0;
}

int ComputerSystemMRADataObject::getLastBootUpTime(long &out) const
{
    std::string v;
    if (text("LastBootUpTime", v))
        return 1;
    long n = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || p != v.data() + v.size())
        return 1;
    out = n;
    return 0;
}

#define KESTA_MRA_TEXT(fn, key) \
    int ComputerSystemMRADataObject::fn(std::string &out) const { return text(key, out); }
KESTA_MRA_TEXT(getHostOSName, "HostOSName")
KESTA_MRA_TEXT(getHostOSVersion, "HostOSVersion")
KESTA_MRA_TEXT(getHostOSDescription, "HostOSDescription")
KESTA_MRA_TEXT(getHostOSCaption, "HostOSCaption")
KESTA_MRA_TEXT(getOtherTypeDescription, "OtherTypeDescription")
KESTA_MRA_TEXT(getBiosVersion, "BiosVersion")
KESTA_MRA_TEXT(getSystemSerialNumber, "SystemSerialNumber")
KESTA_MRA_TEXT(getSystemVirtualSerialNumber, "SystemVirtualSerialNumber")
KESTA_MRA_TEXT(getSystemProductID, "SystemProductID")
KESTA_MRA_TEXT(getSystemProductName, "SystemProductName")
KESTA_MRA_TEXT(getSystemUUID, "SystemUUID")
KESTA_MRA_TEXT(getSystemVirtualUUID, "SystemVirtualUUID")
KESTA_MRA_TEXT(getSolutionName, "SolutionName")
#undef KESTA_MRA_TEXT

ComputerSystemMRA::~ComputerSystemMRA() = default;

ComputerSystemMRA *computerSystemMRAFactory(Logger &)
{
    std::map<std::string, std::string> values;
    if (!nrx_standin::readKeyValues(fixturePath, values))
        return nullptr;
    return new FixtureComputerSystem(std::move(values));
}
