// Stand-in for the maker's management-processor access library. Its
// settings come from a fixture file under KESTA_ROOT
// ("/var/lib/nrx-standin/mpmra.txt", Key=Value lines; without the file
// there is no management processor and the factory gives null):
//   HostNameResult=N  what the host-name call returns (default 0);
//   TrapResult=N      what the trap pass-through returns (default 0; 1
//                     without the file: no processor to pass it to).
// What the processor was handed is kept under the same root, whatever the
// call's result:
//   the host name in "/var/lib/nrx-standin/mpmra-hostname.txt" (the name
//   and a line end), written at every call;
//   every trap appended to "/var/lib/nrx-standin/mpmra-traps.txt" as
//     trap <number> result <what the call returned>
//   and one line per record, in the order given:
//     <type> <oid> (<OID length>) length <value length> <value>
//   the value being the counted bytes as a quoted text (bytes outside
//   printable ASCII as \xNN) for type 4, the 32-bit integer for type 2,
//   and the 48 bytes in hexadecimal for any other type; a line ends in
//   " not zero-filled" when an OID component or value byte past the counted
//   ones is not 0, and an OID or value length past the record's room shows
//   what fits and ends in " over <room>".
#pragma once

#include "Logger.h"
#include "varbind.h"

#include <string>
#include <vector>

class MPMRA {
public:
    MPMRA() = default;
    virtual ~MPMRA();
    MPMRA(MPMRA const &) = delete;
    MPMRA &operator=(MPMRA const &) = delete;

    // Tells the management processor the host's name; 0 when it took it.
    virtual int setHostName(std::string const &hostName) = 0;
};

// The management processor's access object, or null when the host has
// none. The caller deletes it.
MPMRA *mpMRAFactory(Logger &logger);

// The processor's trap interface: an enterprise trap handed over with its
// variables, which the processor sends on.
class MPMRASMIF {
public:
    explicit MPMRASMIF(Logger &logger);
    ~MPMRASMIF();
    MPMRASMIF(MPMRASMIF const &) = delete;
    MPMRASMIF &operator=(MPMRASMIF const &) = delete;

    // Passes trap `trapNumber` with its variables, in order; 0 when the
    // processor took it.
    int sentSnmpTrapPassThrough(unsigned int const &trapNumber, std::vector<varbind> const &vars);

private:
    Logger logger_;
};
