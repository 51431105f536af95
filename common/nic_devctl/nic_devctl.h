// The one place the legacy NIC path reaches a driver's device controls.
// On a host the handle is the driver's character device (or an inet socket
// off the hypervisor) and the call is the real ioctl; tests install a
// backend that answers from fixture files.
#pragma once

struct ifreq;

class NicDevCtl {
public:
    NicDevCtl() = default;
    virtual ~NicDevCtl() = default;
    NicDevCtl(const NicDevCtl &) = delete;
    NicDevCtl &operator=(const NicDevCtl &) = delete;

    // One device control on an open handle: 0 on success, else -1 with errno
    // set (or a positive value where a driver reports one).
    virtual int control(int fd, unsigned long request, ifreq *ifr) = 0;
};

// The backend in use (the real device controls unless a test set another).
NicDevCtl &nic_devctl();
// Installs a backend; nullptr restores the real one. The caller keeps
// ownership and must keep it alive while installed.
void set_nic_devctl(NicDevCtl *backend);
