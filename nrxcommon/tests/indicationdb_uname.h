// Stand-in for the system identification call in the alert text table's
// tests: this definition in the test program takes the place of the C
// library's for libNRXCommon, so a test can play an "ia64" host or a host
// whose identification fails. With nothing set it answers as the kernel does.
#pragma once

#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace indicationdb_test {

struct FakeHost {
    bool active = false;
    bool fail = false;
    std::string machine;
};
inline FakeHost fake_host;

// While alive, uname reports `machine` as the machine type, or fails when
// `machine` is null.
class HostMachine {
public:
    explicit HostMachine(char const* machine) {
        fake_host.active = true;
        fake_host.fail = machine == nullptr;
        fake_host.machine = machine ? machine : "";
    }
    HostMachine(HostMachine const&) = delete;
    HostMachine& operator=(HostMachine const&) = delete;
    ~HostMachine() { fake_host = FakeHost{}; }
};

}  // namespace indicationdb_test

extern "C" int uname(struct utsname* name) noexcept {
    using indicationdb_test::fake_host;
    if (fake_host.active && fake_host.fail) {
        errno = EFAULT;
        return -1;
    }
    if (syscall(SYS_uname, name) != 0) {
        return -1;
    }
    if (fake_host.active) {
        std::memset(name->machine, 0, sizeof name->machine);
        std::strncpy(name->machine, fake_host.machine.c_str(), sizeof name->machine - 1);
    }
    return 0;
}
