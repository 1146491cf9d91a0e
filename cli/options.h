#pragma once

// What the command line's commands share: exit codes, usage errors, reading options and data.
#include "model/des_modes.h"

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rz::cli {

constexpr int kExitError = 1; // an error of the run
constexpr int kExitUsage = 2; // a command line the program refuses

// A refused command line: the message is printed with the usage text.
struct UsageError {
    std::string message;
};

// The arguments, read one at a time.
class ArgReader {
public:
    explicit ArgReader(std::vector<std::string> args, std::size_t first = 0);

    bool Done() const { return m_next >= m_args.size(); }
    const std::string& Next() { return m_args[m_next++]; }
    // The value after the option just read; UsageError when there is none.
    std::string Value();
    // The value as a decimal whole number from min to max; UsageError with `rule` otherwise.
    long Number(long min, long max, const std::string& rule);

private:
    std::vector<std::string> m_args;
    std::size_t m_next;
};

// Where a command's data comes from: --data TEXT, --data - (standard input) or --data-file PATH.
class DataSource {
public:
    // Takes the option when it is --data or --data-file.
    bool Take(const std::string& option, ArgReader& args);
    // UsageError unless exactly one of the two was given.
    void RequireOne() const;
    // UsageError when both were given.
    void RequireAtMostOne() const;
    // The whole data, byte for byte; empty when none was given. A file or standard input that
    // cannot be read raises RzError naming it and the reason (a folder, a closed standard input);
    // std::cin is read from its descriptor, so that a read error is not taken as the end of the data.
    std::string Read(std::istream& standardInput) const;
    // The same data as a text read piece by piece: the file is opened here (RzError when it cannot
    // be), read errors are raised by NextPiece with the same messages as Read.
    std::unique_ptr<DataText> Open() const;

private:
    std::optional<std::string> m_text;
    std::optional<std::string> m_file;
};

// Flushes standard output (both streams) once the run is over; a write that failed at any time
// gives exit 1 and a message on standard error, whatever code the run ended with.
int FinishOutput(int code);

} // namespace rz::cli
