// Stand-in for the maker's management-processor access library. Its
// settings come from a fixture file under KESTA_ROOT
// ("/var/lib/nrx-standin/mpmra.txt", Key=Value lines; without the file
// there is no management processor and the factory gives null):
//   HostNameResult=N  what the host-name call returns (default 0).
// What the processor was handed is kept under the same root: the host
// name in "/var/lib/nrx-standin/mpmra-hostname.txt" (the name and a line
// end), written at every call whatever its result.
#pragma once

#include "Logger.h"

#include <string>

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
