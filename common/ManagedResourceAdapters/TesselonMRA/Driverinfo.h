// What the library reports about one controller's driver: the controller's
// description (manufacturer and model), the driver's name and version.
#pragma once

#include <string>

class Driverinfo {
public:
    Driverinfo();
    Driverinfo(const std::string &description, const std::string &driverName,
               const std::string &driverVersion);
    Driverinfo(const Driverinfo &other);
    Driverinfo &operator=(const Driverinfo &other);
    virtual ~Driverinfo();

    std::string description;
    std::string driverName;
    std::string driverVersion;
};
