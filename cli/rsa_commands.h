#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace rz {

// `rizazovi-cli rsa ...`: argv[0] is "rsa", argv[1] the command. Returns the exit code: 0 done,
// 1 an error of the run (message on standard error) or a failed verification, 2 a usage error.
int RunRsaCommand(int argc, char** argv);
// The same on given streams (args without the leading "rsa").
int RunRsaCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  std::istream& in);

} // namespace rz
