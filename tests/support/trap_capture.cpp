#include "trap_capture.h"

#include "kesta_snmp.h"

#include <net-snmp/agent/agent_callbacks.h>

#include <algorithm>
#include <cstdlib>

namespace kesta::testing {

namespace {

std::vector<std::vector<std::string>> g_traps;

int capture(int, int, void *pdu_arg, void *)
{
    auto *pdu = static_cast<netsnmp_pdu *>(pdu_arg);
    std::vector<std::string> vbs;
    for (netsnmp_variable_list *v = pdu->variables; v; v = v->next_variable) {
        char name[256], value[512];
        snprint_objid(name, sizeof name, v->name, v->name_length);
        snprint_value(value, sizeof value, v->name, v->name_length, v);
        vbs.push_back(std::string(name) + "=" + value);
    }
    g_traps.push_back(vbs);
    return SNMP_ERR_NOERROR;
}

}  // namespace

TrapCapture::TrapCapture()
{
    ::setenv("MIBS", "", 1);
    netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_OID_OUTPUT_FORMAT, NETSNMP_OID_OUTPUT_NUMERIC);
    g_traps.clear();
    snmp_register_callback(SNMP_CALLBACK_APPLICATION, SNMPD_CALLBACK_SEND_TRAP2, capture, nullptr);
}

TrapCapture::~TrapCapture()
{
    snmp_unregister_callback(SNMP_CALLBACK_APPLICATION, SNMPD_CALLBACK_SEND_TRAP2, capture, nullptr, 1);
    g_traps.clear();
}

const std::vector<std::vector<std::string>> &TrapCapture::traps() const
{
    return g_traps;
}

std::vector<int> TrapCapture::numbers() const
{
    const std::string prefix = ".1.3.6.1.6.3.1.1.4.1.0=OID: .1.3.6.1.4.1.232.0.";
    std::vector<int> out;
    for (const auto &t : g_traps)
        for (const std::string &vb : t)
            if (vb.rfind(prefix, 0) == 0)
                out.push_back(std::atoi(vb.c_str() + prefix.size()));
    return out;
}

std::string TrapCapture::value(std::size_t n, const std::string &oid) const
{
    if (n >= g_traps.size())
        return {};
    for (const std::string &vb : g_traps[n])
        if (vb.rfind(oid + "=", 0) == 0)
            return vb.substr(oid.size() + 1);
    return {};
}

std::string TrapCapture::compare(std::size_t n, const std::vector<std::string> &want) const
{
    if (n >= g_traps.size())
        return "no notification " + std::to_string(n);
    const std::vector<std::string> &got = g_traps[n];
    std::string diff;
    for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
        const std::string g = i < got.size() ? got[i] : "(none)";
        const std::string w = i < want.size() ? want[i] : "(none)";
        const bool bare = w.find('=') == std::string::npos && w != "(none)";
        if (bare ? g.rfind(w + "=", 0) != 0 : g != w)
            diff += "varbind " + std::to_string(i) + ": got " + g + ", want " + w + "\n";
    }
    return diff;
}

void TrapCapture::clear()
{
    g_traps.clear();
}

}  // namespace kesta::testing
