/*
 * Serves blade enclosure data from a key/value fixture file. The factory reads the file once into
 * a source object, which copies its pairs into a data object that the caller then queries. Getters
 * return 0 when the key exists and otherwise return 1, leaving the output alone.
 */
#include "BladeMRA.h"

#include "mra_fixture.h"

int BladeMRADataObject::text(char const *key, std::string &out) const
{
    auto it = values_.find(key);
    if (it == values_.end())
        return 1;
    out = it->second;
    return 0;
}

bool BladeMRADataObject::isBlade() const
{
    auto it = values_.find("IsBlade");
    return it != values_.end() && it->second == "1";
}

bool BladeMRADataObject::isSLServer() const
{
    auto it = values_.find("IsSLServer");
    return it != values_.end() && it->second == "1";
}

int BladeMRADataObject::getEnclosureName(std::string &out) const { return text("EnclosureName", out); }
int BladeMRADataObject::getRackName(std::string &out) const { return text("RackName", out); }
int BladeMRADataObject::getRackUUID(std::string &out) const { return text("RackUUID", out); }

BladeMRA::BladeMRA(std::map<std::string, std::string> values) : values_(std::move(values)) {}
BladeMRA::~BladeMRA() = default;

int BladeMRA::getEnclosureData(BladeMRADataObject *data)
{
    if (!data)
        return 1;
    // Tested before any copying, so a source with Fail=1 leaves the data object as it was.
    auto fail = values_.find("Fail");
    if (fail != values_.end() && fail->second == "1")
        return 1;
    // Pairs are merged in: a key already in the object survives if the source lacks it.
    for (auto const &[k, v] : values_)
        data->set(k, v);
    return 0;
}

BladeMRA *BladeMRAFactory(Logger &)
{
    std::map<std::string, std::string> values;
    if (!nrx_standin::readKeyValues("/var/lib/nrx-standin/blade.txt", values))
        return nullptr;
    return new BladeMRA(std::move(values));
}
