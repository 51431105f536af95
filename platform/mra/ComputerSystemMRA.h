// Stand-in for the maker's computer-system data library: the host's OS,
// firmware and identity texts, read from a fixture file under KESTA_ROOT
// ("/var/lib/nrx-standin/computersystem.txt", one Key=Value a line).
// Every getter returns 0 when it filled its argument.
#pragma once

#include "Logger.h"

#include <map>
#include <string>

enum operatingSystemEnum {
    OS_UNKNOWN = 0,
    OS_VMWARE_ESXI = 1,
    OS_VMWARE_ESX = 2,
};

class ComputerSystemMRADataObject {
public:
    explicit ComputerSystemMRADataObject(Logger &logger);

    int getOSType(operatingSystemEnum &out) const;
    int getHostOSName(std::string &out) const;
    int getHostOSVersion(std::string &out) const;
    int getHostOSDescription(std::string &out) const;
    int getHostOSCaption(std::string &out) const;
    int getOtherTypeDescription(std::string &out) const;
    int getLastBootUpTime(long &out) const;
    int getBiosVersion(std::string &out) const;
    int getSystemSerialNumber(std::string &out) const;
    int getSystemVirtualSerialNumber(std::string &out) const;
    int getSystemProductID(std::string &out) const;
    int getSystemProductName(std::string &out) const;
    int getSystemUUID(std::string &out) const;
    int getSystemVirtualUUID(std::string &out) const;
    int getSolutionName(std::string &out) const;

    // Filled by the data source.
    void set(std::string const &key, std::string const &value) { values_[key] = value; }

private:
    int text(char const *key, std::string &out) const;

    Logger logger_;
    std::map<std::string, std::string> values_;
};

class ComputerSystemMRA {
public:
    virtual ~ComputerSystemMRA();
    // Fills `data`; 0 on success. The request code selects what is read
    // (0 everything for alerts, 1 the identity); both read the same file.
    virtual int getFirstData(int request, ComputerSystemMRADataObject &data) = 0;
};

// A data source, or null when the host offers none. The caller deletes it.
ComputerSystemMRA *computerSystemMRAFactory(Logger &logger);
