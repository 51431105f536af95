#include "fixture_host.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace kesta::testing {

FixtureHost::FixtureHost(std::string_view name)
{
    if (const char *old = std::getenv("KESTA_ROOT")) {
        had_old_root_ = true;
        old_root_ = old;
    }
    std::string tmpl = (fs::temp_directory_path() / "kesta-host-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    root_ = tmpl;
    if (!name.empty()) {
        // A variant host names the host it differs from in BASE; its own
        // files are laid over a copy of that one.
        const auto opts = fs::copy_options::recursive | fs::copy_options::copy_symlinks |
                          fs::copy_options::overwrite_existing;
        fs::path src = fs::path(KESTA_FIXTURE_HOSTS) / std::string(name);
        if (fs::exists(src / "BASE")) {
            std::ifstream b(src / "BASE");
            std::string base;
            std::getline(b, base);
            fs::copy(fs::path(KESTA_FIXTURE_HOSTS) / base, root_, opts);
        }
        fs::copy(src, root_, opts);
        fs::remove(fs::path(root_) / "BASE");
    }
    for (const char *d : {"/tmp", "/opt/kesta", "/etc"})
        fs::create_directories(root_ + d);
    ::setenv("KESTA_ROOT", root_.c_str(), 1);
}

FixtureHost::~FixtureHost()
{
    if (had_old_root_)
        ::setenv("KESTA_ROOT", old_root_.c_str(), 1);
    else
        ::unsetenv("KESTA_ROOT");
    std::error_code ec;
    fs::remove_all(root_, ec);
}

std::string FixtureHost::at(std::string_view fixed) const
{
    return root_ + std::string(fixed);
}

void FixtureHost::write(std::string_view fixed, std::string_view content) const
{
    fs::path p = at(fixed);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string FixtureHost::read(std::string_view fixed) const
{
    std::ifstream in(at(fixed), std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool FixtureHost::exists(std::string_view fixed) const
{
    return fs::exists(at(fixed));
}

void FixtureHost::answer(std::string_view command, std::string_view args_key,
                         std::string_view output, int status) const
{
    std::string base = "/fixture/cmd/" + std::string(command) + "/" + std::string(args_key);
    write(base + ".out", output);
    if (status != 0)
        write(base + ".rc", std::to_string(status) + "\n");
    else
        fs::remove(at(base + ".rc"));
    fs::path link = at("/bin/" + std::string(command));
    if (!fs::exists(fs::symlink_status(link)))
        fs::create_symlink("_fakecmd", link);
}

}  // namespace kesta::testing
