// Where the maker's tool bundles install, by name fragments of their VIB
// names. The rows are product data supplied with each release; the build
// carries the placeholder rows below. Rules apply in order to the VIB
// name and a later match overrides an earlier one; a rule with an
// alternative directory takes it when its program file is missing from
// the first.
#include "hostdata.h"

#include "kesta_paths.h"

#include <sys/stat.h>

namespace kesta::swver {
namespace {

struct ToolRule {
    const char *fragment;
    const char *directory;
    const char *alternative = nullptr;  // used when directory/program is missing
    const char *program = nullptr;
};

const ToolRule kToolRules[] = {
    {"qv", "/opt/qv"},
    {"kesta", "/opt/kesta/bin"},
    {"nrx", "/usr/lib/cim"},
    {"qvfc", "/opt/qv/qv-fc"},
    {"qvfc-config", "/opt/qv/qv-fc/bin"},
    {"qvcfg", "/opt/qv/tools/qvcfg"},
    {"qvonline", "/opt/qv/online/bin"},
    {"qvssa", "/opt/qv/qvssa/bin", "/opt/qv/qvssacli/bin", "qvssa"},
    {"qvbuild", "/opt/qv/build"},
    {"qvtest", "/opt/qv/test/bin"},
};

bool exists(const std::string &fixed)
{
    struct stat st {};
    return ::stat(kesta::path(fixed).c_str(), &st) == 0;
}

}  // namespace

std::string tool_location(std::string_view vib_name)
{
    std::string where;
    for (const ToolRule &r : kToolRules) {
        if (vib_name.find(r.fragment) == std::string_view::npos)
            continue;
        where = r.directory;
        if (r.alternative && !exists(where + "/" + r.program))
            where = r.alternative;
    }
    return where;
}

}  // namespace kesta::swver
