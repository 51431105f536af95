/*
 * Forwards device controls to one process-wide backend, the system ioctl by default, through a
 * pointer that set_nic_devctl swaps without taking ownership.
 */
#include "nic_devctl.h"

#include <net/if.h>
#include <sys/ioctl.h>

namespace {

class RealDevCtl final : public NicDevCtl {
public:
    int control(int fd, unsigned long request, ifreq *ifr) override
    {
        return ::ioctl(fd, request, ifr);
    }
};

RealDevCtl g_real;
NicDevCtl *g_backend = &g_real;

}  // namespace

NicDevCtl &nic_devctl()
{
    return *g_backend;
}

void set_nic_devctl(NicDevCtl *backend)
{
    g_backend = backend != nullptr ? backend : &g_real;
}
