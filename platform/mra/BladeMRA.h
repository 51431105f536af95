// Stand-in for the maker's blade enclosure data library, read from a
// fixture file under KESTA_ROOT ("/var/lib/nrx-standin/blade.txt", one
// Key=Value a line: IsBlade, IsSLServer, EnclosureName, RackName, RackUUID).
#pragma once

#include "Logger.h"

#include <map>
#include <string>

class BladeMRADataObject {
public:
    bool isBlade() const;
    bool isSLServer() const;
    int getEnclosureName(std::string &out) const;
    int getRackName(std::string &out) const;
    int getRackUUID(std::string &out) const;

    void set(std::string const &key, std::string const &value) { values_[key] = value; }

private:
    int text(char const *key, std::string &out) const;
    std::map<std::string, std::string> values_;
};

class BladeMRA {
public:
    explicit BladeMRA(std::map<std::string, std::string> values);
    virtual ~BladeMRA();
    // 0 when `data` was filled.
    virtual int getEnclosureData(BladeMRADataObject *data);

private:
    std::map<std::string, std::string> values_;
};

// The enclosure data source, or null when the host has none.
BladeMRA *BladeMRAFactory(Logger &logger);
