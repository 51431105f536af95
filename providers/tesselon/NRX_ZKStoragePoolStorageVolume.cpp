/*
 * Links a pool to a volume and adds a space figure to the plain association. The base class builds
 * the instance with its two references, and getInstance then sums consumption over the
 * controller's last-seen logical disks.
 */
#include "NRX_ZKStoragePoolStorageVolume.h"

#include "NRX_ZKStoragePool.h"
#include "TesselonController.h"
#include "NRX_ZKStorageVolume.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStoragePoolStorageVolume";

}  // namespace

NRX_ZKStoragePoolStorageVolume::NRX_ZKStoragePoolStorageVolume(Logger &logger,
                                                               std::string const &nameSpace,
                                                               NRX_ZKStoragePool *pool,
                                                               NRX_ZKStorageVolume *volume,
                                                               TesselonController *controller)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Antecedent", pool),
                         AssociationEnd("Dependent", volume)),
      _controller(controller)
{
}

CmpiCpp::CmpiInstance NRX_ZKStoragePoolStorageVolume::getInstance()
{
    // The base call must come first, since it creates the instance that the extra property is
    // added to.
    CmpiCpp::CmpiInstance instance = ManagedAssociation::getInstance();
    // The sum starts at 0, which is also what is reported when the list is empty.
    unsigned long long consumed = 0;
    _controller->withLastLogicalDisks([&consumed](std::vector<TesselonLogicalDisk> const &disks) {
        for (TesselonLogicalDisk const &disk : disks)
            consumed += disk.getConsumedPhysicalBytes();
    });
    instance.addProperty("SpaceConsumed", consumed);
    return instance;
}

}  // namespace NRX
