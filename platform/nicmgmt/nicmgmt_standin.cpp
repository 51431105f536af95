// Stand-in of the ESXi NIC management library: answers every call from the
// fixture host's file "/fixture/nicmgmt/<nic>.conf" (under KESTA_ROOT), read
// afresh on each call so a test changes a NIC between calls by rewriting it.
//
//   linkStatus = Up            duplexSetting = Full      linkSpeed = 1000
//   macAddress = 94:18:82:01:02:10                       description = ...
//   ports = TP, FIBRE          advModes = 1000BaseT/Full wakeOn = MagicPacket
//   driverName = ntg3          version = 4.1.3.0         fwVersion = 1.46
//   busInfo = 0000:02:00.0
//   bytesRx = 123 (any NicMgmtStats member by name)
//   fail.properties = 0x0bad0010   (fail.stats, fail.driverinfo: that call
//                                   returns the code instead)
#include "nicmgmt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "kesta_paths.h"

namespace {

constexpr int kNoSuchNic = 0x0BAD0001;
constexpr int kTooSmall = 0x0BAD0002;
constexpr int kBadArgument = 0x0BAD0003;

std::string trim(const std::string &s)
{
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool valid_name(const char *name)
{
    if (name == nullptr || name[0] == '\0' || std::strlen(name) > 31)
        return false;
    for (const char *p = name; *p; ++p)
        if (*p == '/' || *p == '.' || *p <= ' ')
            return false;
    return true;
}

bool load(const char *nic, std::map<std::string, std::string> *kv)
{
    std::ifstream in(kesta::path(std::string("/fixture/nicmgmt/") + nic + ".conf"));
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        (*kv)[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return true;
}

template <std::size_t N>
void put(char (&dst)[N], const std::map<std::string, std::string> &kv, const char *key)
{
    auto it = kv.find(key);
    std::string v = it == kv.end() ? std::string() : it->second;
    std::snprintf(dst, N, "%s", v.c_str());
}

uint64_t number(const std::map<std::string, std::string> &kv, const char *key)
{
    auto it = kv.find(key);
    return it == kv.end() ? 0 : std::strtoull(it->second.c_str(), nullptr, 0);
}

int failure(const std::map<std::string, std::string> &kv, const char *call)
{
    return static_cast<int>(number(kv, (std::string("fail.") + call).c_str()));
}

std::vector<std::string> list(const std::map<std::string, std::string> &kv, const char *key)
{
    std::vector<std::string> out;
    auto it = kv.find(key);
    if (it == kv.end())
        return out;
    std::string s = it->second;
    std::size_t pos = 0;
    while (pos <= s.size()) {
        std::size_t c = s.find(',', pos);
        std::string item = trim(s.substr(pos, c == std::string::npos ? std::string::npos : c - pos));
        if (!item.empty())
            out.push_back(item);
        if (c == std::string::npos)
            break;
        pos = c + 1;
    }
    return out;
}

// Fills one caller-owned array; false when it is too small (numFilled then
// tells the count needed).
bool fill_array(std::size_t *numFilled, char (*elems)[NICMGMT_ELEM_LEN],
                const std::vector<std::string> &items)
{
    std::size_t cap = *numFilled;
    *numFilled = items.size();
    if (items.size() > cap || (items.size() > 0 && elems == nullptr))
        return false;
    for (std::size_t i = 0; i < items.size(); ++i)
        std::snprintf(elems[i], NICMGMT_ELEM_LEN, "%s", items[i].c_str());
    return true;
}

}  // namespace

extern "C" int NicMgmtCall(NicMgmtCommandCode command, const char *nicName, void *record)
{
    if (record == nullptr || !valid_name(nicName))
        return kBadArgument;
    std::map<std::string, std::string> kv;
    if (!load(nicName, &kv))
        return kNoSuchNic;

    switch (command) {
    case NICMGMT_GET_PROPERTIES: {
        if (int rc = failure(kv, "properties"))
            return rc;
        auto *p = static_cast<NicMgmtProperties *>(record);
        put(p->linkStatus, kv, "linkStatus");
        put(p->duplexSetting, kv, "duplexSetting");
        put(p->macAddress, kv, "macAddress");
        put(p->description, kv, "description");
        p->linkSpeed = static_cast<int64_t>(number(kv, "linkSpeed"));
        bool ok = fill_array(&p->supportedPortsInfo.numFilled, p->supportedPortsInfo.ports,
                             list(kv, "ports"));
        ok = fill_array(&p->advLinkModesInfo.numFilled, p->advLinkModesInfo.advModes,
                        list(kv, "advModes")) && ok;
        ok = fill_array(&p->wakeOnOptionsInfo.numFilled, p->wakeOnOptionsInfo.option,
                        list(kv, "wakeOn")) && ok;
        return ok ? 0 : kTooSmall;
    }
    case NICMGMT_GET_STATS: {
        if (int rc = failure(kv, "stats"))
            return rc;
        auto *s = static_cast<NicMgmtStats *>(record);
#define NICMGMT_STAT(m) s->m = number(kv, #m)
        NICMGMT_STAT(packetsRx); NICMGMT_STAT(packetsTx); NICMGMT_STAT(bytesRx);
        NICMGMT_STAT(bytesTx); NICMGMT_STAT(droppedRx); NICMGMT_STAT(droppedTx);
        NICMGMT_STAT(multicastPktsRx); NICMGMT_STAT(broadcastPktsRx);
        NICMGMT_STAT(multicastPktsTx); NICMGMT_STAT(broadcastPktsTx); NICMGMT_STAT(errorsRx);
        NICMGMT_STAT(rxLengthErrors); NICMGMT_STAT(rxOverErrors); NICMGMT_STAT(rxCrcErrors);
        NICMGMT_STAT(rxFrameErrors); NICMGMT_STAT(rxFifoErrors); NICMGMT_STAT(rxMissedErrors);
        NICMGMT_STAT(errorsTx); NICMGMT_STAT(txAbortedErrors); NICMGMT_STAT(txCarrierErrors);
        NICMGMT_STAT(txFifoErrors); NICMGMT_STAT(txHeartbeatErrors); NICMGMT_STAT(txWindowErrors);
#undef NICMGMT_STAT
        return 0;
    }
    case NICMGMT_GET_DRIVER_INFO: {
        if (int rc = failure(kv, "driverinfo"))
            return rc;
        auto *d = static_cast<NicMgmtDriverInfo *>(record);
        put(d->driverName, kv, "driverName");
        put(d->fwVersion, kv, "fwVersion");
        put(d->version, kv, "version");
        put(d->busInfo, kv, "busInfo");
        return 0;
    }
    }
    return kBadArgument;
}
