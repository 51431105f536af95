/*
 * Links a chassis to the computer system it packages and adds the platform's GUID to the base
 * association. The GUID comes from this object's own copy of the data, so a refresh of the copy in
 * NRX_ComputerSystem does not reach it.
 */
#include "NRX_ComputerSystemPackage.h"

#include "NRXNames.h"
#include "NRX_ComputerSystem.h"
#include "NRX_ComputerSystemChassis.h"

namespace NRX {

namespace {

std::string const className = "NRX_ComputerSystemPackage";

}  // namespace

NRX_ComputerSystemPackage::NRX_ComputerSystemPackage(Logger &logger,
                                                     std::string const &nameSpace,
                                                     NRX_ComputerSystemChassis *chassis,
                                                     NRX_ComputerSystem *cs,
                                                     ComputerSystemMRADataObject const &data)
    : BaseServerAssociation(logger, nameSpace, className, AssociationEnd("Antecedent", chassis),
                            AssociationEnd("Dependent", cs)),
      _data(data)
{
}

CmpiCpp::CmpiInstance NRX_ComputerSystemPackage::getInstance()
{
    CmpiCpp::CmpiInstance instance = BaseServerAssociation::getInstance();
    std::string uuid;
    // Without a readable UUID the association is still returned, just without PlatformGUID.
    if (_data.getSystemUUID(uuid) == 0)
        instance.addProperty("PlatformGUID", uuid);
    return instance;
}

}  // namespace NRX
