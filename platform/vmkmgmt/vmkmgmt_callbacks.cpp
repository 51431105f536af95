// The callbacks the management-interface stand-in answers from fixture
// files, one row per (handler family, callback id). A family is the "kind"
// of an API's fixture file (or the API name); see vmkmgmt_standin.h.
#include "vmkmgmt_standin.h"

namespace vmkmgmt_standin {

const std::vector<BuiltinHandler> &builtin_handlers()
{
    static const std::vector<BuiltinHandler> table = {
        // {"<kind>", <callback id>, handler},
    };
    return table;
}

}  // namespace vmkmgmt_standin
