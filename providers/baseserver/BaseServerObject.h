// The base server provider's CIM classes take the framework's shape of a
// managed object (ManagedObject.h): own logger, class name, paths on this
// host, and two-ended associations over objects or copied paths.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// The broker the provider was built with.
inline CmpiCpp::CmpiBroker baseServerBroker() { return managedObjectBroker(); }

// The datetime property `name` for a point in time in seconds since 1970.
// A negative count names no time a CIM datetime holds: the property is left
// out and a warning logged.
inline void addSecondsDateTime(CmpiCpp::CmpiInstance &instance, Logger const &logger,
                               char const *name, long seconds)
{
    if (seconds < 0) {
        logger.warn("%s left out: %ld seconds is before 1970", name, seconds);
        return;
    }
    instance.addProperty(name, CmpiCpp::makeCmpiDateTime(baseServerBroker(),
                                                         static_cast<unsigned long long>(seconds)));
}

template <class Base>
using BaseServerObject = ManagedObject<Base>;
using BaseServerInstance = ManagedInstanceObject;
using BaseServerAssociation = ManagedAssociation;

}  // namespace NRX
