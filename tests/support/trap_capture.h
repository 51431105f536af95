// Test support: the notifications a module sends while the object lives,
// taken where the agent library hands them to its sinks (no session is
// needed), each as its varbinds "oid=value" in numeric form.
#pragma once

#include <string>
#include <vector>

namespace kesta::testing {

class TrapCapture {
public:
    TrapCapture();
    ~TrapCapture();
    TrapCapture(const TrapCapture &) = delete;
    TrapCapture &operator=(const TrapCapture &) = delete;

    // Every notification so far, oldest first. Each begins with sysUpTime.0
    // and snmpTrapOID.0 (1.3.6.1.4.1.232.0.<trap number>).
    const std::vector<std::vector<std::string>> &traps() const;
    // The trap numbers so far, in order.
    std::vector<int> numbers() const;
    // The value text of varbind `oid` of notification `n`; empty when absent.
    std::string value(std::size_t n, const std::string &oid) const;
    // Notification `n` against `want`, varbind by varbind: "oid=value" must
    // match exactly, a bare "oid" names the varbind whatever its value (the
    // uptime, the node name). Empty when all match, else what differs.
    std::string compare(std::size_t n, const std::vector<std::string> &want) const;
    void clear();
};

}  // namespace kesta::testing
