#include "tests/support/refusals.h"
#include "tests/support/run_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

using CliRun = rz::test::CommandResult;

// The tool's files go to a runtime folder of the test's own.
class EcCli : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "rzeccliXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_runtime = pattern;
        ::setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(m_runtime);
    }
    CliRun Cli(const std::vector<std::string>& args) { return rz::test::RunCommand(RZ_CLI_PATH, args); }
    const std::filesystem::path& Runtime() const { return m_runtime; }

private:
    std::filesystem::path m_runtime;
};

TEST_F(EcCli, ListsTheCurvesInThePagesOrder) {
    const CliRun r = Cli({"ec", "curves"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);) {
        names.push_back(line);
    }
    ASSERT_EQ(names.size(), 65U);
    EXPECT_EQ(names[0], "secp112r1");
    EXPECT_EQ(names[19], "prime256v1");
    EXPECT_EQ(names[53], "c2tnb431r1");
    EXPECT_EQ(names[64], "wap-wsg-idm-ecid-wtls12");
}

TEST_F(EcCli, GeneratesAKeyPairForTheCurve) {
    const struct {
        std::vector<std::string> args;
        std::string parameters;
        std::size_t digits;
    } cases[] = {
        {{"ec", "generate"}, "06082A8648CE3D030107", 64},
        {{"ec", "generate", "--curve", "secp384r1"}, "06052B81040022", 96},
    };
    for (const auto& c : cases) {
        const CliRun r = Cli(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::regex shape(
            "Parameters: ([0-9A-F]+)\nPrivate key: ([0-9A-F]+)\nX: ([0-9A-F]+)\nY: ([0-9A-F]+)\n");
        std::smatch m;
        ASSERT_TRUE(std::regex_match(r.out, m, shape)) << r.out;
        EXPECT_EQ(m[1], c.parameters);
        EXPECT_EQ(m[2].length(), static_cast<std::ptrdiff_t>(c.digits));
        EXPECT_EQ(m[3].length(), static_cast<std::ptrdiff_t>(c.digits));
        EXPECT_EQ(m[4].length(), static_cast<std::ptrdiff_t>(c.digits));
    }
    EXPECT_TRUE(
        std::filesystem::exists(Runtime() / "rizazovi" / "elliptic-curves" / "_prime256v1-public.pem"));
}

TEST_F(EcCli, ErrorsGoToStandardErrorAlone) {
    const std::filesystem::path failing = Runtime() / "failing-openssl";
    {
        std::ofstream script(failing);
        script << "#!/bin/sh\necho 'no such curve' >&2\nexit 5\n";
    }
    std::filesystem::permissions(failing, std::filesystem::perms::owner_all);
    const rz::test::Refusal cases[] = {
        {{"ec", "generate", "--openssl", "/nonexistent/openssl"},
         1,
         "\"/nonexistent/openssl\" cannot be run"},
        {{"ec", "generate", "--openssl", failing.string()}, 1, "failed with exit status 5"},
        {{"ec", "generate", "--curve", "secp999r1"}, 2, "unknown curve secp999r1"},
        {{"ec", "generate", "--curve"}, 2, "--curve needs a value"},
        {{"ec", "curves", "extra"}, 2, "usage:"},
        {{"ec", "sign"}, 2, "unknown ec command sign"},
        {{"ec"}, 2, "ec needs a command"},
    };
    rz::test::ExpectRefusals(cases, [this](const std::vector<std::string>& args) { return Cli(args); });
}

} // namespace
