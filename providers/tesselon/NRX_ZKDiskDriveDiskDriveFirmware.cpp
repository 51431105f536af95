/*
 * Links a drive to the firmware it depends on. Unlike a plain association it overrides
 * getInstance, so that the software status is added to what the base class builds.
 */
#include "NRX_ZKDiskDriveDiskDriveFirmware.h"

#include "NRX_ZKDiskDrive.h"
#include "NRX_ZKDiskDriveFirmware.h"
#include "ZKObject.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKDiskDriveDiskDriveFirmware";

}  // namespace

NRX_ZKDiskDriveDiskDriveFirmware::NRX_ZKDiskDriveDiskDriveFirmware(
    Logger &logger, std::string const &nameSpace, NRX_ZKDiskDrive *drive,
    NRX_ZKDiskDriveFirmware *firmware)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Dependent", drive),
                         AssociationEnd("Antecedent", firmware))
{
}

CmpiCpp::CmpiInstance NRX_ZKDiskDriveDiskDriveFirmware::getInstance()
{
    // The qualified name matters: an unqualified call would enter this override again without end.
    CmpiCpp::CmpiInstance instance = ManagedAssociation::getInstance();
    addElementSoftwareStatus(instance);
    return instance;
}

}  // namespace NRX
