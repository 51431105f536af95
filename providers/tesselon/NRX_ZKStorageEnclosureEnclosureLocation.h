// StorageEnclosureEnclosureLocation: PhysicalLocation = NRX_ZKStorageEnclosureLocation; Element =
// NRX_ZKStorageEnclosure.
#pragma once

#include "ManagedObject.h"

namespace NRX {

class NRX_ZKStorageEnclosure;
class NRX_ZKStorageEnclosureLocation;

class NRX_ZKStorageEnclosureEnclosureLocation : public ManagedAssociation {
public:
    // The location is a managed object in its own right, not a text, so the caller needs both it
    // and the enclosure at hand to make this link.
    NRX_ZKStorageEnclosureEnclosureLocation(Logger &logger, std::string const &nameSpace,
                                            NRX_ZKStorageEnclosure *enclosure,
                                            NRX_ZKStorageEnclosureLocation *location);
};

}  // namespace NRX
