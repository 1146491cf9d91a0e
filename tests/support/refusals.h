#pragma once

#include "tests/support/run_command.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace rz::test {

// A command line the program refuses: its exit status and a part of its message.
struct Refusal {
    std::vector<std::string> args;
    int status;
    std::string errContains;
};

// Each case exits with its status, says its part of the message and prints nothing.
inline void ExpectRefusals(std::span<const Refusal> cases,
                           const std::function<CommandResult(const std::vector<std::string>&)>& run) {
    for (const Refusal& c : cases) {
        const CommandResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.errContains << "\n" << r.err;
        EXPECT_NE(r.err.find(c.errContains), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.errContains;
    }
}

} // namespace rz::test
