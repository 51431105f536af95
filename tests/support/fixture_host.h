// Test support: a private copy of a fixture host under a temporary
// directory, installed as KESTA_ROOT for the lifetime of the object.
#pragma once

#include <string>
#include <string_view>

namespace kesta::testing {

class FixtureHost {
public:
    // Copies tests/hosts/<name> (empty name: an empty root) into a new
    // temporary directory and sets KESTA_ROOT to it.
    explicit FixtureHost(std::string_view name = "default");
    ~FixtureHost();
    FixtureHost(const FixtureHost &) = delete;
    FixtureHost &operator=(const FixtureHost &) = delete;

    const std::string &root() const { return root_; }
    // `fixed` (a host path such as "/tmp/x") inside this root.
    std::string at(std::string_view fixed) const;

    // Writes a file at a host path, creating its folders.
    void write(std::string_view fixed, std::string_view content) const;
    std::string read(std::string_view fixed) const;
    bool exists(std::string_view fixed) const;
    // Sets the canned answer of a fake command for one argument list.
    void answer(std::string_view command, std::string_view args_key,
                std::string_view output, int status = 0) const;

private:
    std::string root_;
    std::string old_root_;
    bool had_old_root_ = false;
};

}  // namespace kesta::testing
