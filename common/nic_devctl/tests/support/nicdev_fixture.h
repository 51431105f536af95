// Device controls of legacy NIC drivers answered from the fixture host's
// "/fixture/nicdev/<nic>.conf" (under KESTA_ROOT), read on every call:
//
//   driver = tg3      version = 3.137      fw = 5719-v1.46   bus = 0000:02:00.0
//   gdrvinfo = EIO    (make the driver information call fail)
//   n_stats = 3       (count the driver reports; default: the stat lines)
//   link = 1          (0, or an errno name such as EOPNOTSUPP)
//   gset = 1000 1 0 3 (speed, duplex, autoneg, port; or an errno name)
//   coalesce = 7      (rate sample interval; or an errno name)
//   wol = 0x21 0x20   (supported, enabled options; or an errno name)
//   permaddr = 00:11:22:33:44:55   (or an errno name, or "positive")
//   hwaddr = 00:11:22:33:44:66     (or an errno name)
//   flags = up        (down)
//   gstrings = EIO    gstats = EIO   (make those calls fail)
//   strings_len = 2   (the count the strings reply claims)
//   sized_by_driver = 1  (the strings and statistics replies write every
//                     statistic the driver has, whatever room the request
//                     gives, as the kernel does)
//   stat rx_bytes = 100            (one line per statistic, in order)
//   netxen = 0 1      (the private partition control 0x89F1: result word
//                     and first data word; or an errno name. Any request
//                     but the zeroed 96-byte record asking with command 1
//                     for 4 bytes of register 0x082020E0 fails with EINVAL)
#pragma once

#include "nic_devctl.h"

class FixtureNicDevCtl final : public NicDevCtl {
public:
    FixtureNicDevCtl();
    ~FixtureNicDevCtl() override;
    int control(int fd, unsigned long request, ifreq *ifr) override;
};
