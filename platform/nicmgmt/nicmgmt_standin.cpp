// Stand-in of the ESXi NIC management library: answers every per-NIC call
// from the fixture host's file "/fixture/nicmgmt/<nic>.conf" (under
// KESTA_ROOT), read afresh on each call so a test changes a NIC between
// calls by rewriting it.
//
//   linkStatus = Up            duplexSetting = Full      linkSpeed = 1000
//   macAddress = 94:18:82:01:02:10                       description = ...
//   mediaType = Twisted Pair   mtu = 1500                autoNegotiation = 1
//   wakeOnLan = 1
//   ports = TP, FIBRE          advModes = 1000BaseT/Full wakeOn = MagicPacket
//   driverName = ntg3          version = 4.1.3.0         fwVersion = 1.46
//   busInfo = 0000:02:00.0
//   bytesRx = 123 (any NicMgmtStats member by name)
//   rateSampleInterval = 2 (any NicMgmtCoalesceParams member by name)
//   fail.properties = 0x0bad0010   (fail.stats, fail.driverinfo,
//                                   fail.coalesce: that call returns the
//                                   code instead)
//
// The NIC list comes from "/fixture/nicmgmt/niclist", one name a line:
//
//   vmnic0
//   late vmnic9          (listed only to a call that brings entries: a NIC
//                         that came up between a counting and a filling call)
//   fail.fill = 0x0bad0010   (a call that brings entries fails with the code)
//   fail.count = 0x0bad0010  (a call that brings none fails with the code)
//
// A list call writes at most the capacity it is given and reports the
// number of NICs, which may be larger.
#include "nicmgmt.h"

#include <algorithm>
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

// The name inside a 16-byte argument; empty when it is not terminated there
// or could name another file.
std::string nic_name(const void *argument)
{
    if (argument == nullptr)
        return {};
    const auto *arg = static_cast<const NicMgmtNicName *>(argument);
    std::size_t n = strnlen(arg->name, sizeof arg->name);
    if (n == 0 || n == sizeof arg->name)
        return {};
    for (std::size_t i = 0; i < n; ++i)
        if (arg->name[i] == '/' || arg->name[i] == '.' || arg->name[i] <= ' ')
            return {};
    return std::string(arg->name, n);
}

bool load_file(const std::string &fixed, std::map<std::string, std::string> *kv,
               std::vector<std::string> *bare = nullptr)
{
    std::ifstream in(kesta::path(fixed));
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            if (bare != nullptr && !trim(line).empty())
                bare->push_back(trim(line));
            continue;
        }
        (*kv)[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return true;
}

bool load(const std::string &nic, std::map<std::string, std::string> *kv)
{
    return load_file("/fixture/nicmgmt/" + nic + ".conf", kv);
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
bool fill_array(uint32_t *numFilled, char (*elems)[NICMGMT_ELEM_LEN],
                const std::vector<std::string> &items)
{
    std::size_t cap = *numFilled;
    *numFilled = static_cast<uint32_t>(items.size());
    if (items.size() > cap || (items.size() > 0 && elems == nullptr))
        return false;
    for (std::size_t i = 0; i < items.size(); ++i)
        std::snprintf(elems[i], NICMGMT_ELEM_LEN, "%s", items[i].c_str());
    return true;
}

int nic_list(void *argument, void *result)
{
    if (argument == nullptr)
        return kBadArgument;
    int32_t capacity;
    std::memcpy(&capacity, argument, sizeof capacity);
    std::map<std::string, std::string> kv;
    std::vector<std::string> lines;
    load_file("/fixture/nicmgmt/niclist", &kv, &lines);
    const bool filling = capacity > 0;
    if (int rc = failure(kv, filling ? "fill" : "count"))
        return rc;
    std::vector<std::string> names;
    for (const std::string &l : lines) {
        if (l.compare(0, 5, "late ") == 0) {
            if (filling)
                names.push_back(trim(l.substr(5)));
        } else {
            names.push_back(l);
        }
    }
    if (filling && result == nullptr)
        return kBadArgument;
    auto *entries = static_cast<NicMgmtNicName *>(result);
    for (std::size_t i = 0; filling && i < names.size() && i < static_cast<std::size_t>(capacity); ++i) {
        std::memset(entries[i].name, 0, sizeof entries[i].name);
        // A 16-character name fills its entry with no room for the NUL.
        std::memcpy(entries[i].name, names[i].data(), std::min(names[i].size(), sizeof entries[i].name));
    }
    const auto count = static_cast<int32_t>(names.size());
    std::memcpy(argument, &count, sizeof count);
    return 0;
}

}  // namespace

extern "C" int NicMgmtCall(NicMgmtCommandCode command, void *argument, void *record)
{
    if (command == NICMGMT_GET_NIC_LIST)
        return nic_list(argument, record);
    std::string nic = nic_name(argument);
    if (record == nullptr || nic.empty())
        return kBadArgument;
    std::map<std::string, std::string> kv;
    if (!load(nic, &kv))
        return kNoSuchNic;

    switch (command) {
    case NICMGMT_GET_NIC_LIST:
        break;
    case NICMGMT_GET_PROPERTIES: {
        if (int rc = failure(kv, "properties"))
            return rc;
        auto *p = static_cast<NicMgmtProperties *>(record);
        put(p->linkStatus, kv, "linkStatus");
        put(p->duplexSetting, kv, "duplexSetting");
        put(p->macAddress, kv, "macAddress");
        put(p->description, kv, "description");
        put(p->mediaType, kv, "mediaType");
        p->linkSpeed = static_cast<int64_t>(number(kv, "linkSpeed"));
        p->mtu = static_cast<uint32_t>(number(kv, "mtu"));
        p->autoNegotiation = static_cast<uint8_t>(number(kv, "autoNegotiation"));
        p->wakeOnLan = static_cast<uint8_t>(number(kv, "wakeOnLan"));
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
    case NICMGMT_GET_NORMAL_COALESCE_PARAMS: {
        if (int rc = failure(kv, "coalesce"))
            return rc;
        auto *c = static_cast<NicMgmtCoalesceParams *>(record);
        c->rxUsecs = static_cast<uint32_t>(number(kv, "rxUsecs"));
        c->rxMaxFrames = static_cast<uint32_t>(number(kv, "rxMaxFrames"));
        c->txUsecs = static_cast<uint32_t>(number(kv, "txUsecs"));
        c->txMaxFrames = static_cast<uint32_t>(number(kv, "txMaxFrames"));
        c->adaptiveRx = static_cast<uint32_t>(number(kv, "adaptiveRx"));
        c->rateSampleInterval = static_cast<uint32_t>(number(kv, "rateSampleInterval"));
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
