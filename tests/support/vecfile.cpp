#include "tests/support/vecfile.h"

#include "core/hex.h"

#include <fstream>
#include <stdexcept>

namespace rz::test {

namespace {

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// "repeat(N, text)" stands for N copies of text.
std::string Expand(const std::string& value) {
    const std::string head = "repeat(";
    const auto comma = value.find(',');
    if (value.rfind(head, 0) != 0 || value.back() != ')' || comma == std::string::npos) {
        return value;
    }
    const std::string count = value.substr(head.size(), comma - head.size());
    if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos) {
        return value;
    }
    std::string unit = value.substr(comma + 1, value.size() - comma - 2);
    unit.erase(0, unit.find_first_not_of(" \t"));
    std::string out;
    for (long i = 0, n = std::stol(count); i < n; ++i) {
        out += unit;
    }
    return out;
}

} // namespace

const std::string& VecRecord::Get(const std::string& name) const {
    const auto it = fields.find(name);
    if (it == fields.end()) {
        throw std::runtime_error("record at line " + std::to_string(line) + " has no field " + name);
    }
    return it->second;
}

ByteString VecRecord::Hex(const std::string& name) const {
    std::string digits;
    for (const char c : Get(name)) {
        if (c != ' ') {
            digits += c;
        }
    }
    return HexToBytes(digits);
}

std::vector<VecRecord> ReadVecFile(const std::string& relativePath) {
    const std::string path = std::string(RZ_TEST_DATA_DIR) + "/" + relativePath;
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot open " + path);
    }
    std::vector<VecRecord> records;
    std::string section;
    VecRecord current;
    auto flush = [&] {
        if (!current.fields.empty()) {
            records.push_back(current);
        }
        current = VecRecord{};
        current.section = section;
    };
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = Trim(raw);
        if (line.empty()) {
            flush();
            continue;
        }
        if (line[0] == '#') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            flush();
            section = line.substr(1, line.size() - 2);
            current.section = section;
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            throw std::runtime_error(path + ":" + std::to_string(lineNo) + ": expected Name = value");
        }
        if (current.fields.empty()) {
            current.line = lineNo;
        }
        current.fields[Trim(line.substr(0, eq))] = Expand(Trim(line.substr(eq + 1)));
    }
    flush();
    return records;
}

} // namespace rz::test
