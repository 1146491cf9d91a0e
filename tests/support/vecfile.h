#pragma once

#include "core/bytestring.h"

#include <map>
#include <string>
#include <vector>

namespace rz::test {

// One record of a known-answer file: the section it stands in and its "Name = value" lines.
struct VecRecord {
    std::string section;
    std::map<std::string, std::string> fields;
    int line = 0; // line of the record's first field, for messages

    bool Has(const std::string& name) const { return fields.count(name) != 0; }
    const std::string& Get(const std::string& name) const;
    // The field read as hexadecimal digits (blanks allowed).
    ByteString Hex(const std::string& name) const;
};

// Reads tests/data/<relativePath>. Format: "# comment" lines, "[Section]" lines, "Name = value"
// lines; a blank line or a new section ends a record. A value may repeat a character with
// the form "repeat(<count>, <text>)" for long messages.
std::vector<VecRecord> ReadVecFile(const std::string& relativePath);

} // namespace rz::test
