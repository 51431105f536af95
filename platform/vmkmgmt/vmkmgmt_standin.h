// The management-interface stand-in: which APIs are present, how their
// callbacks are answered, and what happened to the handles.
//
// An API is present when the fixture file "/fixture/vmkmgmt/<api>.conf"
// (under KESTA_ROOT) exists, or when a stand-in library provides it in its
// own process (provide()). The file is read afresh on every call, Key = Value
// per line ("#" starts a comment):
//   kind = <name>        the handler family that answers its callbacks
//                        (default: the API name itself)
//   fail.init = <code>   vmk_MgmtUserInit returns the code, no handle
//   fail.<id> = <code>   callback <id> returns the code without running
// and whatever keys the family's handlers read.
//
// A callback is answered by the handler registered for (kind, callback id):
// the built-in ones of vmkmgmt_callbacks.cpp, answering from fixture files,
// or one added in-process with add_handler(). An API without a handler for
// an id answers VMK_MGMT_NOT_SUPPORTED.
//
// Adding a built-in handler: write `int handler(vmkmgmt_standin::Invocation &)`
// in vmkmgmt_callbacks.cpp (or a file of its own added to the library) and
// add its row {kind, callback id, handler} to the table there. The handler
// reads its parameters from `params` (sizes and directions as the caller's
// signature declares them, so check the sizes it relies on), its fixture
// keys from `conf` or files of its own, and returns the invoke result.
#pragma once

#include "vmkmgmt.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vmkmgmt_standin {

struct Param {
    void *data = nullptr;
    std::uint32_t size = 0;
    std::uint32_t type = 0;  // vmk_MgmtParmType
};

struct Invocation {
    std::string api;   // the signature's name
    std::string kind;  // the handler family
    std::uint64_t instance = 0;
    std::uint64_t callbackId = 0;
    std::vector<Param> params;
    std::map<std::string, std::string> conf;  // the API's fixture keys (empty without a file)
};

using Handler = std::function<int(Invocation &)>;

// A row of the built-in handler table.
struct BuiltinHandler {
    const char *kind;
    std::uint64_t callbackId;
    int (*handler)(Invocation &);
};
const std::vector<BuiltinHandler> &builtin_handlers();

// Registers (or replaces) the handler of (kind, callback id) in this process.
void add_handler(const std::string &kind, std::uint64_t callbackId, Handler handler);

// Told when a handle of a provided API is opened or destroyed, with the
// handle's number (1, 2, ... in opening order since the last reset()).
struct Listener {
    std::function<void(unsigned number)> opened;
    std::function<void(unsigned number)> destroyed;
};
// Makes an API present in this process (its fixture file, when there is
// one, still applies); calling it again replaces the listener.
void provide(const std::string &api, const std::string &kind, Listener listener = {});

// The number and API name of a live handle; 0 and "" for anything else.
unsigned handle_number(vmk_MgmtUserHandle handle);
std::string handle_api(vmk_MgmtUserHandle handle);

struct Counts {
    int opened = 0;
    int destroyed = 0;
    int live = 0;
    int badDestroys = 0;  // destroy calls on a handle that was not live
};
Counts counts();
// Forgets the counts and restarts the handle numbers; live handles stay
// live. In-process handlers and provided APIs stay.
void reset();

}  // namespace vmkmgmt_standin
