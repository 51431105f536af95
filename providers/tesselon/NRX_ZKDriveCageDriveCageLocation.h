// DriveCageDriveCageLocation: PhysicalLocation = NRX_ZKDriveCageLocation; Element =
// NRX_ZKDriveCage.
#pragma once

#include "ManagedObject.h"

namespace NRX {

// Declares a link between a cage and its location, naming both classes only through pointers so
// that neither of their headers is needed here.
class NRX_ZKDriveCage;
class NRX_ZKDriveCageLocation;

class NRX_ZKDriveCageDriveCageLocation : public ManagedAssociation {
public:
    NRX_ZKDriveCageDriveCageLocation(Logger &logger, std::string const &nameSpace,
                                     NRX_ZKDriveCage *cage, NRX_ZKDriveCageLocation *location);
};

}  // namespace NRX
