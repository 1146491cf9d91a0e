#pragma once

#include <stdexcept>
#include <string>

namespace rz {

// The one general error of the program: a fixed English message shown by the error report.
class RzError : public std::runtime_error {
public:
    explicit RzError(const std::string& message) : std::runtime_error(message) {}
};

// Raised by the strict hexadecimal reader: "'$XY' is not a valid integer value".
class ConversionError final : public RzError {
public:
    explicit ConversionError(const std::string& pair)
        : RzError("'$" + pair + "' is not a valid integer value") {}
};

} // namespace rz
