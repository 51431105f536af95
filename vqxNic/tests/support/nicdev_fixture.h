// Device controls of legacy NIC drivers answered from the fixture host's
// "/fixture/nicdev/<nic>.conf" (under KESTA_ROOT), read on every call:
//
//   driver = tg3      version = 3.137      fw = 5719-v1.46   bus = 0000:02:00.0
//   n_stats = 3       (count the driver reports; default: the stat lines)
//   link = 1          (0, or an errno name such as EOPNOTSUPP)
//   gset = 1000 1 0   (speed, duplex, autoneg; or an errno name)
//   permaddr = 00:11:22:33:44:55   (or an errno name, or "positive")
//   hwaddr = 00:11:22:33:44:66     (or an errno name)
//   flags = up        (down)
//   gstrings = EIO    gstats = EIO   (make those calls fail)
//   strings_len = 2   (the count the strings reply claims)
//   stat rx_bytes = 100            (one line per statistic, in order)
#pragma once

#include "nic_devctl.h"

class FixtureNicDevCtl final : public NicDevCtl {
public:
    FixtureNicDevCtl();
    ~FixtureNicDevCtl() override;
    int control(int fd, unsigned long request, ifreq *ifr) override;
};
