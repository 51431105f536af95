// The NIC module's start-up and its scalars: the NIC MIB revision group,
// the logical interfaces' overall condition and MIB-2 ifNumber.
#include "vqxNic_tables.h"

#include "mib_status.h"
#include "mibtable.h"
#include "vqxnic.h"

namespace {

// Index of this module's entry in vqxHostMibStatusArray; the same 18 follows 232 in the NIC MIB's
// OIDs below.
constexpr int kNicMibNumber = 18;
// Index into vqxHostMibHealthStatusArray, shared by init_vqxNic, which writes the byte, and by the
// revision group, so both must use this constant.
constexpr std::size_t kNicHealthByte = 14;

const oid vqxNicMib_oid[] = {1, 3, 6, 1, 4, 1, 232, 18, 1};
// Stops one level above the scalar. Object 2 below it is the condition, while the logical
// interface table takes number 1 under the same parent.
const oid vqxNicIfLogMapOverallCondition_oid[] = {1, 3, 6, 1, 4, 1, 232, 18, 2, 2};
const oid interfaceIfNumber_oid[] = {1, 3, 6, 1, 2, 1, 2};

// The 1 and 45 are repeated as major and minor in init_vqxNic; change both places together.
const kesta::RevisionGroup kRevision = {1, 45, kNicHealthByte};

// Answers for object 2 only, the one number kOverallGroup names. For another object it returns
// false and leaves out unwritten.
bool overall_condition_value(const void *, oid object, long &out)
{
    if (object != 2)
        return false;
    out = get_vqxNicIfLogMapOverallCondition();
    return true;
}

bool if_number_value(const void *, oid object, long &out)
{
    if (object != 1)
        return false;
    out = get_interfaceIfNumber();
    return true;
}

// The two message strings are printf formats, so the %d for the mode and the %lu for the object
// number must stay if the wording changes.
const kesta::ScalarGroupDesc kRevisionGroup = {
    "vqxNic", vqxNicMib_oid, OID_LENGTH(vqxNicMib_oid), 1, 3,
    "unknown mode (%d) in vqxNic_handlery\n", "unknown object (%lu) in vqxNic_handler\n",
    kesta::revision_group_value, &kRevision};
const kesta::ScalarGroupDesc kOverallGroup = {
    "vqxNicIfLogMapOverallCondition", vqxNicIfLogMapOverallCondition_oid,
    OID_LENGTH(vqxNicIfLogMapOverallCondition_oid), 2, 2,
    "unknown mode (%d) in vqxNicIfLogMapOverallCondition_handler\n",
    "unknown object (%lu) in vqxNicIfLogMapOverallCondition_handler\n", overall_condition_value, nullptr};
const kesta::ScalarGroupDesc kIfNumberGroup = {
    "interfaceIfNumber", interfaceIfNumber_oid, OID_LENGTH(interfaceIfNumber_oid), 1, 1,
    "unknown mode (%d) in interfaceIfNumber_handler\n", "unknown object (%lu) in interfaceIfNumber_handler\n",
    if_number_value, nullptr};

}  // namespace

// This handler and the two below have the same body and pass no descriptor, so the shared handler
// has to tell the groups apart by the arguments it is given.
int vqxNic_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                   netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)
{
    return kesta::scalar_group_handler(handler, reginfo, reqinfo, requests);
}

int vqxNicIfLogMapOverallCondition_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                                           netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)
{
    return kesta::scalar_group_handler(handler, reginfo, reqinfo, requests);
}

int interfaceIfNumber_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                              netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)
{
    return kesta::scalar_group_handler(handler, reginfo, reqinfo, requests);
}

// Copies the value while the mutex is held and returns the copy, so the pointer to the shared
// variables is not used after the unlock.
long get_vqxNicIfLogMapOverallCondition(void)
{
    lock_mibvar_mutex();
    long v = pstrGetNicMibVariables()->MapOverallCondition;
    unlock_mibvar_mutex();
    return v;
}

// ifNumber is the count of physical NICs in the shared variables, read under the same mutex as the
// overall condition.
long get_interfaceIfNumber(void)
{
    lock_mibvar_mutex();
    long v = pstrGetNicMibVariables()->NumPhysNics;
    unlock_mibvar_mutex();
    return v;
}

void initialize_vqxNicIfLogMapOverallCondition(void)
{
    kesta::register_scalar_group(kOverallGroup, vqxNicIfLogMapOverallCondition_handler);
}

void initialize_interfaceIfNumber(void)
{
    kesta::register_scalar_group(kIfNumberGroup, interfaceIfNumber_handler);
}

void init_vqxNic(void)
{
    // A reference into the array, so the stat written at the end lands in the same entry as the
    // revision and condition set here.
    MibStatusEntry &st = vqxHostMibStatusArray[kNicMibNumber];
    st.major = 1;
    st.minor = 45;
    st.cond = 2;
    vqxHostMibHealthStatusArray[kNicHealthByte] = 2;
    // Comes before the tables because the logical and physical adapter descriptors set
    // load_after_register, and their loaders fill rows from the NIC model.
    InitLibVqxNic();
    initialize_table_vqxNicIfPhysAdapterTable();
    initialize_table_vqxNicIfLogMapTable();
    initialize_vqxNicIfLogMapOverallCondition();
    initialize_table_interfaceTable();
    initialize_interfaceIfNumber();
    initialize_table_ipAddressTable();
    initialize_table_ipRouteTable();
    kesta::register_scalar_group(kRevisionGroup, vqxNic_handler);
    // Set last, once the library and all tables and scalars have been through their set-up calls.
    st.stat = 1;
}

// Returns 0 in every case, so a caller learns nothing here about how the library's teardown went.
int deinit_vqxNic(void)
{
    deInitLibVqxNic();
    return 0;
}
