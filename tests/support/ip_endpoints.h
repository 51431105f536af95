// The host's network endpoints as the test CIM server answers them to an
// alert indication that collects its addresses: one canned
// "QV_IPProtocolEndpoint" instance each, named "0", "1", ... in order.
// Header only, for tests that already link the server and the CMPI wrapper.
#pragma once

#include "CmpiCpp.h"
#include "cimhost.h"

#include <initializer_list>
#include <string>

namespace kesta::testing {

struct IpEndpoint {
    unsigned short kind;  // ProtocolIFType: 4096 IPv4, 4097 IPv6
    char const *v4;       // null: no IPv4Address property
    char const *v6;       // null: no IPv6Address property
};

inline void addIpEndpoints(cimhost::Server &server, std::initializer_list<IpEndpoint> endpoints)
{
    CmpiCpp::CmpiBroker b(server.broker());
    int n = 0;
    for (IpEndpoint const &e : endpoints) {
        CmpiCpp::CmpiObjectPath path =
            CmpiCpp::makeCmpiObjectPath(b, "root/qvq", "QV_IPProtocolEndpoint");
        path.addKey("Name", std::to_string(n++));
        CmpiCpp::CmpiInstance inst = CmpiCpp::makeCmpiInstance(b, path);
        inst.addProperty("ProtocolIFType", e.kind);
        if (e.v4)
            inst.addProperty("IPv4Address", e.v4);
        if (e.v6)
            inst.addProperty("IPv6Address", e.v6);
        server.addCannedInstance(inst.toCMPI());
    }
}

}  // namespace kesta::testing
