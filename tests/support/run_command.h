#pragma once

#include <string>
#include <vector>

namespace rz::test {

// What a finished program left: its exit status (-1 when it did not exit normally) and its output.
struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs program with the arguments, each passed as one word, and input on its standard input.
CommandResult RunCommand(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = "");

} // namespace rz::test
