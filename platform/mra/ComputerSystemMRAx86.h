// Stand-in for the computer-system data library's x86 class: what the
// providers call of it directly. Each call is appended, as one line
// "update_os_status", to "/var/lib/nrx-standin/computersystem-calls.txt"
// under KESTA_ROOT, so tests can see that it was made.
#pragma once

class ComputerSystemMRAx86 {
public:
    // Tells the data library that the operating system has finished
    // booting; no result.
    static void _update_os_status();
};
