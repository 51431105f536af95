/*
 * Links a storage pool to the primordial pool it draws on and reports the space consumed. The base
 * class builds the references, and getInstance() then sums the controller's last-seen disks, so
 * the figure is worked out anew on each call.
 */
#include "NRX_ZKPrimordialPoolStoragePool.h"

#include "NRX_ZKPrimordialPool.h"
#include "NRX_ZKStoragePool.h"
#include "TesselonController.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKPrimordialPoolStoragePool";

}  // namespace

NRX_ZKPrimordialPoolStoragePool::NRX_ZKPrimordialPoolStoragePool(
    Logger &logger, std::string const &nameSpace, NRX_ZKPrimordialPool *primordialPool,
    NRX_ZKStoragePool *pool, TesselonController *controller)
    : ManagedAssociation(logger, nameSpace, className, AssociationEnd("Dependent", pool),
                         AssociationEnd("Antecedent", primordialPool)),
      _controller(controller)
{
}

CmpiCpp::CmpiInstance NRX_ZKPrimordialPoolStoragePool::getInstance()
{
    CmpiCpp::CmpiInstance instance = ManagedAssociation::getInstance();
    unsigned long long total = 0;
    unsigned long long remaining = 0;
    // The callback adds to the locals above by reference, and they are read right after this call,
    // so it must have run by then.
    _controller->withLastAllPhysicalDisks([&](std::vector<TesselonPhysicalDisk> const &disks) {
        for (TesselonPhysicalDisk const &disk : disks) {
            unsigned long long const blockSize = disk.getBlockSize();
            // Blocks are turned into bytes disk by disk, as block sizes may differ. With 1000
            // total and 200 remaining blocks of 512 bytes, the sums are 512000 and 102400, giving
            // 409600 consumed; no disks gives 0.
            total += static_cast<unsigned long long>(disk.getTotalBlocks()) * blockSize;
            remaining += static_cast<unsigned long long>(disk.getRemainingBlocks()) * blockSize;
        }
    });
    // A disk reporting more remaining than total blocks must not make the
    // consumed space wrap to an enormous value.
    instance.addProperty("SpaceConsumed", total > remaining ? total - remaining : 0ull);
    return instance;
}

}  // namespace NRX
