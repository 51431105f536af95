// Stand-in of an HBA-API vendor library. It answers from the fixture host's
// "/fixture/hbaapi/<name>.conf" (under KESTA_ROOT), <name> being the file
// name this library was loaded from without its ".so" ending, so one build
// copied under two names is two vendor libraries. The file is read afresh
// on every call, so a test changes an adapter between calls by rewriting it.
// One statement a line ("#" starts a comment; a key=value word holding
// blanks is quoted whole, "serial=AB 12"):
//
//   register 0          HBA_RegisterLibrary's result (0)
//   version 1           GetVersionHandler's result (1)
//   load 0              LoadLibraryHandler's result (0)
//   null <Handler>...   entries left null in the table (GetVersionHandler,
//                       LoadLibraryHandler, ..., ReadCapacityHandler)
//   adapter <name> key=value...
//     manufacturer serial model description nodewwn (16 hex digits)
//     symbolic hardware driver_version optionrom firmware driver (texts;
//     a text longer than its field is written without its terminator)
//     vendorid ports (NumberOfPorts; default: the port lines that follow)
//     handle (the vendor handle; default 0x100 + the adapter's position)
//     subsystem bus devfn domain (the extra entry's PCI identity)
//     open=fail attributes=fail extra=<status>
//   port key=value...   a port of the adapter above
//     wwn fabric (16 hex digits) fcid type state symbolic osdevice
//     supported_speed speed maxframe txframes rxframes (other counters
//     read as all ones: not kept) stats=fail
//
// Every call is appended to "/fixture/hbaapi/<name>.calls" ("open <name>
// <handle>", "close <handle>", "attributes <handle>", "port <handle> <i>",
// "stats <handle> <i>", "extra <handle>", "load", "free").
//
// The variants built without HBA_RegisterLibrary (KESTA_HBA_NO_REGISTER)
// or without the extra entry (KESTA_HBA_NO_EXTRA) stand for libraries that
// lack them.
#include "hbaapi.h"
#include "standin_text.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#ifdef KESTA_HBA_NO_REGISTER
// Without the registration nothing reaches the entry points below.
#pragma GCC diagnostic ignored "-Wunused-function"
#endif

namespace {

struct Port {
    std::map<std::string, std::string> keys;
};

struct Adapter {
    std::string name;
    std::map<std::string, std::string> keys;
    std::vector<Port> ports;
    HBA_HANDLE handle = 0;
};

struct Config {
    HBA_STATUS reg = 0;
    HBA_UINT32 version = 1;
    HBA_STATUS load = 0;
    std::set<std::string> null_entries;
    std::vector<Adapter> adapters;
};

// This library's own file name without folder and ".so".
std::string library_name()
{
    Dl_info info{};
    static const int anchor = 0;
    if (::dladdr(&anchor, &info) == 0 || info.dli_fname == nullptr)
        return "hba";
    std::string n = info.dli_fname;
    std::size_t slash = n.rfind('/');
    if (slash != std::string::npos)
        n.erase(0, slash + 1);
    if (n.size() > 3 && n.compare(n.size() - 3, 3, ".so") == 0)
        n.erase(n.size() - 3);
    return n;
}

std::string fixture(const char *ending)
{
    return "/fixture/hbaapi/" + library_name() + ending;
}

void record(const std::string &call)
{
    standin_text::append_file(fixture(".calls"), call + "\n");
}

std::uint64_t number(const std::map<std::string, std::string> &k, const char *key,
                     std::uint64_t fallback)
{
    auto it = k.find(key);
    std::uint64_t v = 0;
    return it != k.end() && standin_text::parse_u64(it->second, v) ? v : fallback;
}

std::string text(const std::map<std::string, std::string> &k, const char *key)
{
    auto it = k.find(key);
    return it == k.end() ? std::string() : it->second;
}

Config read_config()
{
    Config c;
    std::vector<standin_text::Line> lines;
    standin_text::read_lines(fixture(".conf"), lines);
    for (const auto &l : lines) {
        std::vector<std::string> w = standin_text::words(l.text);
        if (w.empty())
            continue;
        std::uint64_t v = 0;
        auto keys = [&w](std::size_t from) {
            std::map<std::string, std::string> k;
            for (std::size_t i = from; i < w.size(); ++i) {
                std::size_t eq = w[i].find('=');
                if (eq != std::string::npos)
                    k[w[i].substr(0, eq)] = w[i].substr(eq + 1);
            }
            return k;
        };
        if (w[0] == "register" && w.size() > 1 && standin_text::parse_u64(w[1], v, UINT32_MAX))
            c.reg = static_cast<HBA_STATUS>(v);
        else if (w[0] == "version" && w.size() > 1 && standin_text::parse_u64(w[1], v, UINT32_MAX))
            c.version = static_cast<HBA_UINT32>(v);
        else if (w[0] == "load" && w.size() > 1 && standin_text::parse_u64(w[1], v, UINT32_MAX))
            c.load = static_cast<HBA_STATUS>(v);
        else if (w[0] == "null")
            c.null_entries.insert(w.begin() + 1, w.end());
        else if (w[0] == "adapter" && w.size() > 1) {
            Adapter a;
            a.name = w[1];
            a.keys = keys(2);
            a.handle = static_cast<HBA_HANDLE>(
                number(a.keys, "handle", 0x100 + c.adapters.size()));
            c.adapters.push_back(a);
        } else if (w[0] == "port" && !c.adapters.empty()) {
            c.adapters.back().ports.push_back({keys(1)});
        }
    }
    return c;
}

const Adapter *by_handle(const Config &c, HBA_HANDLE h)
{
    for (const Adapter &a : c.adapters)
        if (a.handle == h)
            return &a;
    return nullptr;
}

// A text into a fixed field: cut to the field, terminated only when it
// fits, as a careless vendor might leave it.
template <std::size_t N>
void put(char (&field)[N], const std::string &s)
{
    std::memset(field, 0, N);
    std::memcpy(field, s.data(), std::min(s.size(), N));
}

void put_wwn(HBA_WWN &w, const std::string &hex)
{
    std::uint64_t v = 0;
    standin_text::parse_hex(hex, v, UINT64_MAX);
    for (int i = 0; i < 8; ++i)
        w.wwn[i] = static_cast<HBA_UINT8>(v >> (8 * (7 - i)));
}

void fill_attributes(const Adapter &a, HBA_ADAPTERATTRIBUTES &out)
{
    std::memset(&out, 0, sizeof out);
    put(out.Manufacturer, text(a.keys, "manufacturer"));
    put(out.SerialNumber, text(a.keys, "serial"));
    put(out.Model, text(a.keys, "model"));
    put(out.ModelDescription, text(a.keys, "description"));
    put_wwn(out.NodeWWN, text(a.keys, "nodewwn"));
    put(out.NodeSymbolicName, text(a.keys, "symbolic"));
    put(out.HardwareVersion, text(a.keys, "hardware"));
    put(out.DriverVersion, text(a.keys, "driver_version"));
    put(out.OptionROMVersion, text(a.keys, "optionrom"));
    put(out.FirmwareVersion, text(a.keys, "firmware"));
    out.VendorSpecificID = static_cast<HBA_UINT32>(number(a.keys, "vendorid", 0));
    out.NumberOfPorts = static_cast<HBA_UINT32>(number(a.keys, "ports", a.ports.size()));
    put(out.DriverName, text(a.keys, "driver"));
}

// ---- the entry points ----

HBA_UINT32 get_version()
{
    return read_config().version;
}

HBA_STATUS load_library()
{
    record("load");
    return read_config().load;
}

HBA_STATUS free_library()
{
    record("free");
    return HBA_STATUS_OK;
}

HBA_UINT32 number_of_adapters()
{
    return static_cast<HBA_UINT32>(read_config().adapters.size());
}

HBA_STATUS adapter_name(HBA_UINT32 index, char *name)
{
    Config c = read_config();
    if (name == nullptr)
        return HBA_STATUS_ERROR_ARG;
    if (index >= c.adapters.size())
        return HBA_STATUS_ERROR_ILLEGAL_INDEX;
    std::snprintf(name, 256, "%s", c.adapters[index].name.c_str());
    return HBA_STATUS_OK;
}

HBA_HANDLE open_adapter(char *name)
{
    Config c = read_config();
    for (const Adapter &a : c.adapters) {
        if (name == nullptr || a.name != name)
            continue;
        HBA_HANDLE h = text(a.keys, "open") == "fail" ? 0 : a.handle;
        record("open " + a.name + " " + std::to_string(h));
        return h;
    }
    record(std::string("open ") + (name ? name : "(null)") + " 0");
    return 0;
}

void close_adapter(HBA_HANDLE h)
{
    record("close " + std::to_string(h));
}

HBA_STATUS adapter_attributes(HBA_HANDLE h, HBA_ADAPTERATTRIBUTES *out)
{
    record("attributes " + std::to_string(h));
    Config c = read_config();
    const Adapter *a = by_handle(c, h);
    if (a == nullptr)
        return HBA_STATUS_ERROR_INVALID_HANDLE;
    if (text(a->keys, "attributes") == "fail" || out == nullptr)
        return HBA_STATUS_ERROR;
    fill_attributes(*a, *out);
    return HBA_STATUS_OK;
}

HBA_STATUS port_attributes(HBA_HANDLE h, HBA_UINT32 index, HBA_PORTATTRIBUTES *out)
{
    record("port " + std::to_string(h) + " " + std::to_string(index));
    Config c = read_config();
    const Adapter *a = by_handle(c, h);
    if (a == nullptr)
        return HBA_STATUS_ERROR_INVALID_HANDLE;
    if (index >= a->ports.size())
        return HBA_STATUS_ERROR_ILLEGAL_INDEX;
    if (out == nullptr)
        return HBA_STATUS_ERROR_ARG;
    const auto &k = a->ports[index].keys;
    std::memset(out, 0, sizeof *out);
    put_wwn(out->NodeWWN, text(a->keys, "nodewwn"));
    put_wwn(out->PortWWN, text(k, "wwn"));
    out->PortFcId = static_cast<HBA_UINT32>(number(k, "fcid", 0));
    out->PortType = static_cast<HBA_PORTTYPE>(number(k, "type", HBA_PORTTYPE_NPORT));
    out->PortState = static_cast<HBA_PORTSTATE>(number(k, "state", HBA_PORTSTATE_ONLINE));
    out->PortSupportedFc4Types.bits[2] = 0x01;  // SCSI-FCP
    out->PortActiveFc4Types.bits[2] = 0x01;
    put(out->PortSymbolicName, text(k, "symbolic"));
    put(out->OSDeviceName, text(k, "osdevice"));
    out->PortSupportedSpeed = static_cast<HBA_PORTSPEED>(number(k, "supported_speed", 0));
    out->PortSpeed = static_cast<HBA_PORTSPEED>(number(k, "speed", 0));
    out->PortMaxFrameSize = static_cast<HBA_UINT32>(number(k, "maxframe", 2048));
    put_wwn(out->FabricName, text(k, "fabric"));
    return HBA_STATUS_OK;
}

HBA_STATUS port_statistics(HBA_HANDLE h, HBA_UINT32 index, HBA_PORTSTATISTICS *out)
{
    record("stats " + std::to_string(h) + " " + std::to_string(index));
    Config c = read_config();
    const Adapter *a = by_handle(c, h);
    if (a == nullptr)
        return HBA_STATUS_ERROR_INVALID_HANDLE;
    if (index >= a->ports.size() || out == nullptr)
        return HBA_STATUS_ERROR_ILLEGAL_INDEX;
    const auto &k = a->ports[index].keys;
    if (text(k, "stats") == "fail")
        return HBA_STATUS_ERROR;
    std::memset(out, 0xFF, sizeof *out);
    out->TxFrames = static_cast<HBA_INT64>(number(k, "txframes", UINT64_MAX));
    out->RxFrames = static_cast<HBA_INT64>(number(k, "rxframes", UINT64_MAX));
    return HBA_STATUS_OK;
}

}  // namespace

extern "C" {

#ifndef KESTA_HBA_NO_REGISTER
__attribute__((visibility("default"))) HBA_STATUS HBA_RegisterLibrary(HBA_ENTRYPOINTS *table)
{
    Config c = read_config();
    if (table == nullptr)
        return HBA_STATUS_ERROR_ARG;
    std::memset(table, 0, sizeof *table);
    auto set = [&c](auto &entry, auto fn, const char *name) {
        if (c.null_entries.count(name) == 0)
            entry = fn;
    };
    set(table->GetVersionHandler, get_version, "GetVersionHandler");
    set(table->LoadLibraryHandler, load_library, "LoadLibraryHandler");
    set(table->FreeLibraryHandler, free_library, "FreeLibraryHandler");
    set(table->GetNumberOfAdaptersHandler, number_of_adapters, "GetNumberOfAdaptersHandler");
    set(table->GetAdapterNameHandler, adapter_name, "GetAdapterNameHandler");
    set(table->OpenAdapterHandler, open_adapter, "OpenAdapterHandler");
    set(table->CloseAdapterHandler, close_adapter, "CloseAdapterHandler");
    set(table->GetAdapterAttributesHandler, adapter_attributes, "GetAdapterAttributesHandler");
    set(table->GetAdapterPortAttributesHandler, port_attributes, "GetAdapterPortAttributesHandler");
    set(table->GetPortStatisticsHandler, port_statistics, "GetPortStatisticsHandler");
    return c.reg;
}
#endif

#ifndef KESTA_HBA_NO_EXTRA
__attribute__((visibility("default"))) HBA_STATUS VQXFC_GetAdapterAttributes2(
    HBA_HANDLE h, VQXFC_ADAPTERATTRIBUTES *out)
{
    record("extra " + std::to_string(h));
    Config c = read_config();
    const Adapter *a = by_handle(c, h);
    if (a == nullptr)
        return HBA_STATUS_ERROR_INVALID_HANDLE;
    if (std::uint64_t st = number(a->keys, "extra", 0); st != 0)
        return static_cast<HBA_STATUS>(st);
    if (out == nullptr)
        return HBA_STATUS_ERROR_ARG;
    fill_attributes(*a, out->attributes);
    out->SubsystemID = static_cast<HBA_UINT32>(number(a->keys, "subsystem", 0));
    out->BusID = static_cast<HBA_UINT8>(number(a->keys, "bus", 0));
    out->DevFuncID = static_cast<HBA_UINT8>(number(a->keys, "devfn", 0));
    out->DomainID = static_cast<HBA_UINT8>(number(a->keys, "domain", 0));
    out->reserved = 0;
    return HBA_STATUS_OK;
}
#endif

}  // extern "C"
