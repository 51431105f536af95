// What the storage provider's benchmarks share: the classes the plug-in
// serves, the plug-in loaded into a test CIM server for all of them, and
// its worker's "PerformWork".
#pragma once

#include "cimhost.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace tbench {

// Every class the plug-in serves (one header each), sorted.
inline std::vector<std::string> storageClasses()
{
    std::vector<std::string> out;
    for (auto const &entry : std::filesystem::directory_iterator(TESSELON_SOURCE_DIR)) {
        std::string const name = entry.path().filename().string();
        if ((name.rfind("NRX_ZK", 0) == 0 || name.rfind("QVVC_ZK", 0) == 0) &&
            entry.path().extension() == ".h" && name != "QVVC_ZKView.h")
            out.push_back(entry.path().stem().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A class in its namespace: the views in root/cimv2, the others in root/qvq.
inline std::string classPath(std::string const &cls)
{
    return (cls.rfind("QVVC_", 0) == 0 ? "root/cimv2:" : "root/qvq:") + cls;
}

// The plug-in for every class and its autostart instance; false, with a
// line on standard error, when it cannot be loaded or serves nothing.
inline bool loadPlugin(cimhost::Server &server)
{
    std::vector<std::string> served = storageClasses();
    served.push_back("NRX_AutoStartTesselon");
    std::string error;
    if (server.load(NRX_TESSELON_PROVIDER, "NRXTesselon", served, &error))
        return true;
    std::fprintf(stderr, "cannot load the plug-in: %s\n", error.c_str());
    return false;
}

// "PerformWork" on the autostart instance.
inline CMPIrc performWork(cimhost::Server &server)
{
    cimhost::PathHolder autostart("root/qvq:NRX_AutoStartTesselon.ProviderName=\"NRXTesselon\"");
    CMPIArgs *in = cimhost::newArgs();
    cimhost::Reply r = server.invokeMethod(autostart.p, "PerformWork", in);
    in->ft->release(in);
    return r.rc;
}

}  // namespace tbench
