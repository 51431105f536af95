// cimhost: the test CIM server's command line. Loads plug-ins, then runs
// requests read one a line from standard input and prints their answers
// in a sorted text form.
//
//   cimhost [--class Child[:Parent[:Key,Key]]]... [--load LIB:PROVIDER:Class,Class]...
//   (--load LIB:PROVIDER:@FILE takes the classes from FILE, one a line;
//   blank lines and "#" lines skipped)
//           [--canned PATH [--property Name=type:value]...]... [--log FILE]
//   (--log appends the lines of the plug-ins' logger to FILE, one each,
//   "LEVEL source: message", in place of syslog, from its place among the
//   options on: put it before the --load whose lines it is to take)
//   (--canned adds an instance that upcalls on its class are answered with;
//   each --property that follows sets one of its properties)
//   requests:  enum-names PATH | enum PATH | get PATH | query PATH LANGUAGE QUERY...
//              associators PATH [ASSOC [RESULT]] | associator-names PATH [ASSOC [RESULT]]
//              references PATH [RESULT] | reference-names PATH [RESULT]
//              invoke PATH METHOD [Name=type:value]... | deliveries | upcalls
//   (upcalls: each with its method's in-arguments below it, indented)
//              activate-filter PATH | deactivate-filter PATH
//              enable-indications | disable-indications | cleanup
//              fail-upcalls CLASS RC [MESSAGE...]
//   (a filter's PATH names the indication class, which picks the plug-in;
//   cleanup is the terminating one, after which the plug-ins answer nothing;
//   fail-upcalls makes upcalls on CLASS, and deliveries of its indications,
//   fail with the CMPI return code RC and the message, until RC 0)
//   The answer of each request is written out before the next is read.
#include "LoggerCapture.h"
#include "cimhost.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> split(std::string const &text, char sep)
{
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep))
        out.push_back(part);
    return out;
}

// A CMPI return code: decimal, below 1000.
bool number(std::string const &text, unsigned int &out)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out < 1000;
}

// The class names of a --load: listed, or one a line in the file after "@".
bool classList(std::string const &text, std::vector<std::string> &out, std::string &error)
{
    if (text.empty() || text[0] != '@') {
        out = split(text, ',');
        return true;
    }
    std::ifstream in(text.substr(1));
    if (!in) {
        error = "cannot read the class list " + text.substr(1);
        return false;
    }
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string name;
        if (words >> name && name[0] != '#')
            out.push_back(name);
    }
    return true;
}

char const *opt(std::vector<std::string> const &w, size_t i)
{
    return i < w.size() && w[i] != "-" ? w[i].c_str() : nullptr;
}

void print(cimhost::Reply const &r)
{
    for (auto const &line : r.lines())
        std::cout << line << "\n";
    if (!r.outArgs.empty())
        std::cout << "out " << r.outArgs << "\n";
    std::cout << "status " << r.rc << (r.message.empty() ? "" : " " + r.message) << "\n";
}

int run(cimhost::Server &server, std::string const &line)
{
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;)
        w.push_back(word);
    if (w.empty() || w[0][0] == '#')
        return 0;
    std::cout << "> " << line << "\n";
    if (w[0] == "deliveries") {
        for (auto const &d : server.deliveries())
            std::cout << d.first << " " << d.second << "\n";
        return 0;
    }
    if (w[0] == "upcalls") {
        for (auto const &u : server.upcalls()) {
            std::cout << u.kind << " " << u.path << (u.method.empty() ? "" : " " + u.method)
                      << "\n";
            // A method's in-arguments, one a line, indented.
            std::istringstream args(u.args);
            for (std::string line; std::getline(args, line);)
                std::cout << "  " << line << "\n";
        }
        return 0;
    }
    if (w[0] == "enable-indications" || w[0] == "disable-indications" || w[0] == "cleanup") {
        print(w[0] == "cleanup"              ? server.cleanup(true)
              : w[0] == "enable-indications" ? server.enableIndications()
                                             : server.disableIndications());
        return 0;
    }
    if (w[0] == "fail-upcalls") {
        unsigned int rc = 0;
        if (w.size() < 3 || !number(w[2], rc)) {
            std::cout << "error: fail-upcalls CLASS RC [MESSAGE...]\n";
            return 1;
        }
        std::string message;
        for (size_t i = 3; i < w.size(); ++i)
            message += (i > 3 ? " " : "") + w[i];
        server.failUpcalls(w[1], static_cast<CMPIrc>(rc), message);
        return 0;
    }
    if (w.size() < 2) {
        std::cout << "error: missing path\n";
        return 1;
    }
    std::string error;
    CMPIObjectPath *path = cimhost::parsePath(w[1], &error);
    if (!path) {
        std::cout << "error: " << error << "\n";
        return 1;
    }
    int rc = 0;
    if (w[0] == "enum-names") {
        print(server.enumInstanceNames(path));
    } else if (w[0] == "enum") {
        print(server.enumInstances(path));
    } else if (w[0] == "get") {
        print(server.getInstance(path));
    } else if (w[0] == "query" && w.size() >= 4) {
        std::string query;
        for (size_t i = 3; i < w.size(); ++i)
            query += (i > 3 ? " " : "") + w[i];
        print(server.execQuery(path, query.c_str(), w[2].c_str()));
    } else if (w[0] == "associators") {
        print(server.associators(path, opt(w, 2), opt(w, 3), nullptr, nullptr, nullptr));
    } else if (w[0] == "associator-names") {
        print(server.associatorNames(path, opt(w, 2), opt(w, 3), nullptr, nullptr));
    } else if (w[0] == "references") {
        print(server.references(path, opt(w, 2), nullptr, nullptr));
    } else if (w[0] == "reference-names") {
        print(server.referenceNames(path, opt(w, 2), nullptr));
    } else if (w[0] == "activate-filter" || w[0] == "deactivate-filter") {
        CMPIStatus ignored{CMPI_RC_OK, nullptr};
        std::string cls = cimhost::stringText(path->ft->getClassName(path, &ignored));
        print(w[0] == "activate-filter" ? server.activateFilter(cls.c_str(), path, true)
                                        : server.deactivateFilter(cls.c_str(), path, true));
    } else if (w[0] == "invoke" && w.size() >= 3) {
        CMPIArgs *args = cimhost::newArgs();
        for (size_t i = 3; i < w.size(); ++i)
            if (!cimhost::addArgText(args, w[i], &error)) {
                std::cout << "error: " << error << "\n";
                rc = 1;
            }
        if (rc == 0)
            print(server.invokeMethod(path, w[2].c_str(), args));
        args->ft->release(args);
    } else {
        std::cout << "error: unknown request " << w[0] << "\n";
        rc = 1;
    }
    path->ft->release(path);
    return rc;
}

// Instances given on the command line, handed to the server once complete.
struct Canned {
    std::vector<CMPIInstance *> instances;
    Canned() = default;
    Canned(Canned const &) = delete;
    Canned &operator=(Canned const &) = delete;
    ~Canned()
    {
        for (CMPIInstance *i : instances)
            i->ft->release(i);
    }
};

}  // namespace

int main(int argc, char **argv)
{
    cimhost::Server server;
    Canned canned;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--class" && i + 1 < argc) {
            auto parts = split(argv[++i], ':');
            if (parts.empty() || parts[0].empty()) {
                std::cerr << "cimhost: --class Child[:Parent[:Key,Key]]\n";
                return 2;
            }
            server.addClass(parts[0], parts.size() > 1 ? parts[1] : "",
                            parts.size() > 2 ? split(parts[2], ',') : std::vector<std::string>{});
        } else if (a == "--load" && i + 1 < argc) {
            auto parts = split(argv[++i], ':');
            if (parts.size() < 3) {
                std::cerr << "cimhost: --load LIB:PROVIDER:Class,Class\n";
                return 2;
            }
            std::string error;
            std::vector<std::string> classes;
            if (!classList(parts[2], classes, error) ||
                !server.load(parts[0], parts[1], classes, &error)) {
                std::cerr << "cimhost: " << error << "\n";
                return 2;
            }
        } else if (a == "--canned" && i + 1 < argc) {
            std::string error;
            CMPIObjectPath *path = cimhost::parsePath(argv[++i], &error);
            if (!path) {
                std::cerr << "cimhost: --canned " << error << "\n";
                return 2;
            }
            canned.instances.push_back(cimhost::newInstance(path));
            path->ft->release(path);
        } else if (a == "--property" && i + 1 < argc) {
            std::string error;
            if (canned.instances.empty()) {
                std::cerr << "cimhost: --property comes after --canned PATH\n";
                return 2;
            }
            if (!cimhost::addPropertyText(canned.instances.back(), argv[++i], &error)) {
                std::cerr << "cimhost: --property " << error << "\n";
                return 2;
            }
        } else if (a == "--log" && i + 1 < argc) {
            auto file = std::make_shared<std::ofstream>(argv[++i], std::ios::app);
            if (!*file) {
                std::cerr << "cimhost: --log cannot open " << argv[i] << "\n";
                return 2;
            }
            auto lock = std::make_shared<std::mutex>();
            nrxlog::setSink([file, lock](nrxlog::Record const &r) {
                std::lock_guard<std::mutex> hold(*lock);
                *file << nrxlog::levelName(r.level) << " " << r.source << ": " << r.message
                      << std::endl;
            });
        } else {
            std::cerr << "cimhost: unknown option " << a << "\n";
            return 2;
        }
    }
    for (CMPIInstance *inst : canned.instances)
        server.addCannedInstance(inst);
    int failures = 0;
    for (std::string line; std::getline(std::cin, line);) {
        failures += run(server, line);
        // Each answer complete at once: a script may feed the requests one
        // by one and act on every answer before it sends the next.
        std::cout.flush();
    }
    return failures ? 1 : 0;
}
