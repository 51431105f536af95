/*
 * Defines the special members of a plain value of three strings, which start empty by default and
 * are copied one by one.
 */
#include "Driverinfo.h"

Driverinfo::Driverinfo() = default;

Driverinfo::Driverinfo(const std::string &description_, const std::string &driverName_,
                       const std::string &driverVersion_)
    : description(description_), driverName(driverName_), driverVersion(driverVersion_)
{
}

Driverinfo::Driverinfo(const Driverinfo &other) = default;
Driverinfo &Driverinfo::operator=(const Driverinfo &other) = default;
Driverinfo::~Driverinfo() = default;
