// A bare CMPI plug-in for the test server's own tests, written against the
// interface alone. Each instance operation answers in a fixed way, some of
// them with results a real server could not take:
//   enumerateInstanceNames  the request path itself
//   enumerateInstances      an instance of the request path holding its keys;
//                           for a path with a key Cloned, a clone of it that
//                           is then given the array property Values
//   getInstance             the request path (a path where an instance is due)
//   createInstance          the given instance (an instance where a path is due)
//   execQuery               an instance of the request path whose properties
//                           Query and Language echo the two texts it was given
#include "cmpi_abi.h"

namespace {

CMPIBroker const *g_broker = nullptr;

CMPIStatus ok() { return CMPIStatus{CMPI_RC_OK, nullptr}; }

// A new instance of `op` with every key of `op` as a property.
CMPIInstance *instanceOf(CMPIObjectPath const *op)
{
    CMPIStatus rc = ok();
    CMPIInstance *inst = g_broker->eft->newInstance(g_broker, op, &rc);
    if (!inst)
        return nullptr;
    CMPICount n = op->ft->getKeyCount(op, &rc);
    for (CMPICount k = 0; k < n; ++k) {
        CMPIString *name = nullptr;
        CMPIData d = op->ft->getKeyAt(op, k, &name, &rc);
        if (name)  // the name stays the server's
            inst->ft->setProperty(inst, name->ft->getCharPtr(name, &rc), &d.value, d.type);
    }
    return inst;
}

// The instance of `op`, cloned and given an array afterwards when `op` has
// a key Cloned.
CMPIInstance *enumerated(CMPIObjectPath const *op)
{
    CMPIInstance *inst = instanceOf(op);
    CMPIStatus rc = ok();
    op->ft->getKey(op, "Cloned", &rc);
    if (!inst || rc.rc != CMPI_RC_OK)
        return inst;
    CMPIInstance *copy = inst->ft->clone(inst, &rc);
    inst->ft->release(inst);
    if (!copy)
        return nullptr;
    CMPIArray *values = g_broker->eft->newArray(g_broker, 1, CMPI_uint16, &rc);
    if (values) {
        CMPIValue two{};
        two.uint16 = 2;
        values->ft->setElementAt(values, 0, &two, CMPI_uint16);
        CMPIValue v{};
        v.array = values;
        copy->ft->setProperty(copy, "Values", &v, CMPI_uint16A);
        values->ft->release(values);
    }
    return copy;
}

CMPIStatus returned(CMPIResult const *rslt, CMPIInstance *inst)
{
    if (!inst)
        return CMPIStatus{CMPI_RC_ERR_FAILED, nullptr};
    CMPIStatus st = rslt->ft->returnInstance(rslt, inst);
    inst->ft->release(inst);
    if (st.rc == CMPI_RC_OK)
        rslt->ft->returnDone(rslt);
    return st;
}

CMPIStatus returnedPath(CMPIResult const *rslt, CMPIObjectPath const *op)
{
    CMPIStatus st = rslt->ft->returnObjectPath(rslt, op);
    if (st.rc == CMPI_RC_OK)
        rslt->ft->returnDone(rslt);
    return st;
}

CMPIInstanceMIFT instanceFT = {
    CMPICurrentVersion,
    CMPICurrentVersion,
    "cimhostRawInstance",
    [](CMPIInstanceMI *, CMPIContext const *, CMPIBoolean) { return ok(); },
    [](CMPIInstanceMI *, CMPIContext const *, CMPIResult const *rslt, CMPIObjectPath const *op) {
        return returnedPath(rslt, op);
    },
    [](CMPIInstanceMI *, CMPIContext const *, CMPIResult const *rslt, CMPIObjectPath const *op,
       char const **) { return returned(rslt, enumerated(op)); },
    [](CMPIInstanceMI *, CMPIContext const *, CMPIResult const *rslt, CMPIObjectPath const *op,
       char const **) { return returnedPath(rslt, op); },
    [](CMPIInstanceMI *, CMPIContext const *, CMPIResult const *rslt, CMPIObjectPath const *,
       CMPIInstance const *inst) {
        CMPIStatus rc = ok();
        return returned(rslt, inst->ft->clone(inst, &rc));
    },
    [](CMPIInstanceMI *, CMPIContext const *, CMPIResult const *, CMPIObjectPath const *,
       CMPIInstance const *, char const **) { return CMPIStatus{CMPI_RC_ERR_NOT_SUPPORTED, nullptr}; },
    [](CMPIInstanceMI *, CMPIContext const *, CMPIResult const *, CMPIObjectPath const *) {
        return CMPIStatus{CMPI_RC_ERR_NOT_SUPPORTED, nullptr};
    },
    [](CMPIInstanceMI *, CMPIContext const *, CMPIResult const *rslt, CMPIObjectPath const *op,
       char const *query, char const *lang) {
        CMPIInstance *inst = instanceOf(op);
        if (inst) {
            inst->ft->setProperty(inst, "Query", reinterpret_cast<CMPIValue const *>(query),
                                  CMPI_chars);
            inst->ft->setProperty(inst, "Language", reinterpret_cast<CMPIValue const *>(lang),
                                  CMPI_chars);
        }
        return returned(rslt, inst);
    },
};

CMPIInstanceMI instanceMI = {nullptr, &instanceFT};

}  // namespace

extern "C" CMPIInstanceMI *_Generic_Create_InstanceMI(CMPIBroker const *mb, CMPIContext const *,
                                                      char const *, CMPIStatus *rc)
{
    g_broker = mb;
    if (rc)
        *rc = ok();
    return &instanceMI;
}
