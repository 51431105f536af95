// Test support for the MIB table loaders: a net-snmp container that frees
// its rows with it, the rows in index order, and the enterprise traps a
// module sends, as "oid=value" texts of their varbinds.
#pragma once

#include "kesta_snmp.h"

#include <net-snmp/agent/agent_callbacks.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace kesta::testing {

struct ContainerDeleter {
    void operator()(netsnmp_container *c) const
    {
        CONTAINER_CLEAR(c, [](void *row, void *) { std::free(row); }, nullptr);
        CONTAINER_FREE(c);
    }
};
using Container = std::unique_ptr<netsnmp_container, ContainerDeleter>;

// A table container of the given type ("<table>:table_container").
inline Container make_container(const char *type = "test:table_container")
{
    netsnmp_container_init_list();
    return Container(netsnmp_container_find(type));
}

template <class Entry>
std::vector<Entry *> rows(netsnmp_container *c)
{
    std::vector<Entry *> out;
    netsnmp_iterator *it = CONTAINER_ITERATOR(c);
    for (void *p = ITERATOR_FIRST(it); p; p = ITERATOR_NEXT(it))
        out.push_back(static_cast<Entry *>(p));
    ITERATOR_RELEASE(it);
    return out;
}

// Collects every trap sent while it lives (numeric OIDs).
class TrapCapture {
public:
    TrapCapture()
    {
        netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_OID_OUTPUT_FORMAT, NETSNMP_OID_OUTPUT_NUMERIC);
        snmp_register_callback(SNMP_CALLBACK_APPLICATION, SNMPD_CALLBACK_SEND_TRAP2, capture, this);
    }
    ~TrapCapture()
    {
        snmp_unregister_callback(SNMP_CALLBACK_APPLICATION, SNMPD_CALLBACK_SEND_TRAP2, capture, this, 1);
    }
    TrapCapture(const TrapCapture &) = delete;
    TrapCapture &operator=(const TrapCapture &) = delete;

    const std::vector<std::vector<std::string>> &traps() const { return traps_; }

private:
    static int capture(int, int, void *pdu_arg, void *self)
    {
        auto *pdu = static_cast<netsnmp_pdu *>(pdu_arg);
        std::vector<std::string> vbs;
        for (netsnmp_variable_list *v = pdu->variables; v; v = v->next_variable) {
            char name[256], value[512];
            snprint_objid(name, sizeof name, v->name, v->name_length);
            snprint_value(value, sizeof value, v->name, v->name_length, v);
            vbs.push_back(std::string(name) + "=" + value);
        }
        static_cast<TrapCapture *>(self)->traps_.push_back(vbs);
        return SNMP_ERR_NOERROR;
    }
    std::vector<std::vector<std::string>> traps_;
};

}  // namespace kesta::testing
