// The base server provider's CIM classes take the framework's shape of a
// managed object (ManagedObject.h): own logger, class name, paths on this
// host, and two-ended associations over objects or copied paths.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// The broker the provider was built with.
inline CmpiCpp::CmpiBroker baseServerBroker() { return managedObjectBroker(); }

template <class Base>
using BaseServerObject = ManagedObject<Base>;
using BaseServerInstance = ManagedInstanceObject;
using BaseServerAssociation = ManagedAssociation;

}  // namespace NRX
