// Stand-in of the ESXi kernel management interface (libvmkmgmt); see
// vmkmgmt_standin.h for what answers.
#include "vmkmgmt.h"
#include "vmkmgmt_standin.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <mutex>

#include "standin_text.h"

// What one open leaves behind. The callbacks are a copy of the caller's array, so later invokes do
// not depend on the signature staying alive. The functions here read the fields only under the
// registry mutex, after finding the pointer in the live map.
struct vmk_MgmtUserHandleInstance {
    unsigned number = 0;
    std::string api;
    std::vector<vmk_MgmtCallbackInfo> callbacks;
};

namespace vmkmgmt_standin {

namespace {

struct Provided {
    std::string kind;
    Listener listener;
};

// One mutex guards every other field. Fixture files are read, and listeners and handlers run, with
// it released.
struct Registry {
    std::mutex mutex;
    std::map<vmk_MgmtUserHandle, unsigned> live;  // handle -> number
    std::map<std::pair<std::string, std::uint64_t>, Handler> handlers;
    std::map<std::string, Provided> provided;
    unsigned nextNumber = 1;
    Counts counts;
};

Registry &registry()
{
    static Registry *r = new Registry;  // lives as long as the process: handles may outlive statics
    return *r;
}

// API names become fixture file names: letters, digits and "-_." only,
// never a path.
bool valid_name(const char *name)
{
    std::size_t n = strnlen(name, VMK_MGMT_NAME_LEN);
    // A length of VMK_MGMT_NAME_LEN means no terminator was found, so the longest accepted name
    // has 31 characters.
    if (n == 0 || n == VMK_MGMT_NAME_LEN || name[0] == '.')
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = name[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

bool read_conf(const std::string &api, std::map<std::string, std::string> &conf)
{
    return standin_text::read_key_values("/fixture/vmkmgmt/" + api + ".conf", conf);
}

// A fixture failure code for `key`, or 0.
int failure(const std::map<std::string, std::string> &conf, const std::string &key)
{
    auto it = conf.find(key);
    std::uint64_t code = 0;
    // A missing key, or a text that does not parse, counts as no failure rather than as an error.
    if (it == conf.end() || !standin_text::parse_u64(it->second, code, 0xFFFFFFFFu))
        return 0;
    return static_cast<int>(code);
}

std::string kind_of(const std::string &api, const std::map<std::string, std::string> &conf,
                    const Provided *provided)
{
    // A non-empty "kind" in the fixture wins, then the kind given to provide(), then the API name.
    // So nvmeMgmt-vmhba3 with "kind = nvmeAdapter" reaches the nvmeAdapter handlers.
    auto it = conf.find("kind");
    if (it != conf.end() && !it->second.empty())
        return it->second;
    return provided ? provided->kind : api;
}

}  // namespace

void add_handler(const std::string &kind, std::uint64_t callbackId, Handler handler)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.handlers[{kind, callbackId}] = std::move(handler);
}

void provide(const std::string &api, const std::string &kind, Listener listener)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Open handles hold no listener of their own: destroy looks it up by API name, so a
    // replacement made here is the one told about them.
    r.provided[api] = Provided{kind, std::move(listener)};
}

unsigned handle_number(vmk_MgmtUserHandle handle)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.live.find(handle);
    return it == r.live.end() ? 0 : it->second;
}

std::string handle_api(vmk_MgmtUserHandle handle)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.live.count(handle) ? handle->api : std::string();
}

Counts counts()
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    Counts c = r.counts;
    // The live count is taken from the map on each call and not kept in the registry's counts.
    // After a reset with handles still open, opened is 0 while live is not.
    c.live = static_cast<int>(r.live.size());
    return c;
}

void reset()
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.counts = Counts{};
    // Numbering resumes above the highest number still live, so no two live handles share one:
    // with 2 and 5 open the next is 6, with none open it is 1.
    unsigned highest = 0;
    for (const auto &[h, number] : r.live)
        highest = std::max(highest, number);
    r.nextNumber = highest + 1;
}

}  // namespace vmkmgmt_standin

using namespace vmkmgmt_standin;

extern "C" {

int vmk_MgmtUserInit(vmk_MgmtApiSignature *signature, std::uint64_t, vmk_MgmtUserHandle *handle)
{
    if (signature == nullptr || handle == nullptr || !valid_name(signature->name) ||
        (signature->numCallbacks > 0 && signature->callbacks == nullptr) || signature->numCallbacks > 256)
        return VMK_MGMT_BAD_PARAM;
    // Invoke indexes parmSizes and parmTypes up to numParms, so a count above the array length has
    // to be refused here, before the callbacks are copied.
    for (std::uint32_t i = 0; i < signature->numCallbacks; ++i)
        if (signature->callbacks[i].numParms > VMK_MGMT_MAX_PARMS)
            return VMK_MGMT_BAD_PARAM;
    std::string api(signature->name, strnlen(signature->name, VMK_MGMT_NAME_LEN));

    std::map<std::string, std::string> conf;
    bool hasFixture = read_conf(api, conf);
    Registry &r = registry();
    Listener listener;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        auto p = r.provided.find(api);
        if (!hasFixture && p == r.provided.end())
            return VMK_MGMT_NOT_FOUND;
        // Returning before a handle is made means a configured failure uses up no number and
        // leaves the counts alone.
        if (int code = failure(conf, "fail.init"))
            return code;
        auto *h = new vmk_MgmtUserHandleInstance;
        h->number = r.nextNumber++;
        h->api = api;
        h->callbacks.assign(signature->callbacks, signature->callbacks + signature->numCallbacks);
        r.live[h] = h->number;
        ++r.counts.opened;
        // The listener is copied out and called after the lock is released. The mutex is not
        // recursive, so a listener that called handle_number() or counts() under it would
        // deadlock.
        if (p != r.provided.end())
            listener = p->second.listener;
        *handle = h;
    }
    if (listener.opened)
        listener.opened((*handle)->number);
    return VMK_MGMT_OK;
}

int vmk_MgmtUserCallbackInvokeInt(vmk_MgmtUserHandle handle, std::uint64_t instanceId,
                                  std::uint64_t callbackId, ...)
{
    Registry &r = registry();
    Invocation inv;
    vmk_MgmtCallbackInfo info{};
    bool found = false;
    // Points at the local copy below, not into the map, because another thread may replace the
    // entry through provide() once the lock is gone.
    const Provided *provided = nullptr;
    Provided providedCopy;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        if (!r.live.count(handle))
            return VMK_MGMT_BAD_HANDLE;
        inv.api = handle->api;
        // If a signature lists the same id twice, the first entry decides the parameters.
        for (const auto &cb : handle->callbacks)
            if (cb.callbackId == callbackId) {
                info = cb;
                found = true;
                break;
            }
        auto p = r.provided.find(inv.api);
        if (p != r.provided.end()) {
            providedCopy = p->second;
            provided = &providedCopy;
        }
    }
    // This must precede the variable arguments: their number and sizes are known only from the
    // callback's entry.
    if (!found)
        return VMK_MGMT_NOT_SUPPORTED;

    va_list args;
    va_start(args, callbackId);
    for (std::uint32_t i = 0; i < info.numParms; ++i)
        inv.params.push_back(Param{va_arg(args, void *), info.parmSizes[i], info.parmTypes[i]});
    va_end(args);
    // A null pointer is accepted only for a parameter declared with size 0.
    for (const auto &p : inv.params)
        if (p.data == nullptr && p.size > 0)
            return VMK_MGMT_BAD_PARAM;

    read_conf(inv.api, inv.conf);
    // Checked after the handle, callback and arguments, so those errors win over a configured one.
    // For callback 16 the key is "fail.16".
    if (int code = failure(inv.conf, "fail." + std::to_string(callbackId)))
        return code;
    inv.kind = kind_of(inv.api, inv.conf, provided);
    inv.instance = instanceId;
    inv.callbackId = callbackId;

    // The handler is copied under the lock and run without it, so it may use the registry itself
    // and other threads are not held up. It can therefore run in several threads at once.
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.handlers.find({inv.kind, callbackId});
        if (it != r.handlers.end())
            handler = it->second;
    }
    // The built-in table is searched only when no in-process handler was found, so add_handler()
    // can override a built-in row.
    if (!handler)
        for (const auto &b : builtin_handlers())
            if (inv.kind == b.kind && b.callbackId == callbackId)
                handler = b.handler;
    if (!handler)
        return VMK_MGMT_NOT_SUPPORTED;
    return handler(inv);
}

int vmk_MgmtUserDestroy(vmk_MgmtUserHandle handle)
{
    Registry &r = registry();
    Listener listener;
    unsigned number = 0;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.live.find(handle);
        // An unknown handle is only compared as a map key, never dereferenced, so destroying one
        // twice in a row is counted and refused instead of freeing it again.
        if (it == r.live.end()) {
            ++r.counts.badDestroys;
            return VMK_MGMT_BAD_HANDLE;
        }
        number = it->second;
        r.live.erase(it);
        ++r.counts.destroyed;
        // The API name is still read from the handle here, so the delete has to come after this
        // lookup.
        auto p = r.provided.find(handle->api);
        if (p != r.provided.end())
            listener = p->second.listener;
        delete handle;
    }
    // The handle is already gone, so the listener gets the number saved above.
    if (listener.destroyed)
        listener.destroyed(number);
    return VMK_MGMT_OK;
}
}
