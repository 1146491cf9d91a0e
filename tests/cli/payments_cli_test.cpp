// rizazovi-cli pin, luhn and components: published answers through the command line, and its
// exit codes.

#include "tests/support/refusals.h"
#include "tests/support/run_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CliRun = rz::test::CommandResult;

CliRun Cli(const std::vector<std::string>& args) {
    return rz::test::RunCommand(RZ_CLI_PATH, args);
}

TEST(PaymentsCli, PinBlocksBuildAndRead) {
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        // adelosa/cardutil: format 0 under the zero two-key triple-DES key
        {{"pin", "build", "--format", "0", "--pin", "1234", "--pan", "1111222233334444", "--key",
          "00000000000000000000000000000000"},
         "CLEAR=041226DDDCCCCBBB\nENCIPHERED=4C0906D10308871A\n"},
        // ASC X9.24-3 supplement, format 4 example
        {{"pin", "build", "--format", "4", "--pin", "1234", "--pan", "4111111111111111", "--fill",
          "2F69ADDE2E9E7ACE", "--key", "AF8CB133A78F8DC2D1359F18527593FB"},
         "CLEAR=441234AAAAAAAAAA2F69ADDE2E9E7ACE\nENCIPHERED=A912150391AB65A67E52883D81CE2D15\n"},
        {{"pin", "build", "--format", "2", "--pin", "123456789"}, "CLEAR=29123456789FFFFF\n"},
        {{"pin", "read", "--format", "4", "--block", "A912150391AB65A67E52883D81CE2D15", "--pan",
          "4111111111111111", "--key", "AF8CB133A78F8DC2D1359F18527593FB"},
         "1234\n"},
        {{"pin", "read", "--format", "0", "--block", "0C1261032D8226A9", "--pan", "5555555551234567"},
         "123456789012\n"},
        {{"pin", "read", "--format", "1", "--block", "1512345EDCBA9876"}, "12345\n"},
    };
    for (const auto& c : cases) {
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(PaymentsCli, LuhnAndComponents) {
    const CliRun valid = Cli({"luhn", "79927398713"});
    EXPECT_EQ(valid.status, 0) << valid.err;
    EXPECT_EQ(valid.out, "Valid: the last digit (digit 11, 3) is the Luhn check digit\n");
    const CliRun digit = Cli({"luhn", "--digit", "7992739871"});
    EXPECT_EQ(digit.status, 0) << digit.err;
    EXPECT_EQ(digit.out, "3\n");
    const CliRun invalid = Cli({"luhn", "79927398710"});
    EXPECT_EQ(invalid.status, 1);
    EXPECT_EQ(invalid.out, "");
    EXPECT_NE(invalid.err.find("is 0, but the Luhn check digit of the 10 digits before it is 3"),
              std::string::npos)
        << invalid.err;

    // ID TECH's three-part example; 08D7B4 is the published check value of the first part.
    const CliRun combined = Cli({"components", "0123456789ABCDEFFEDCBA9876543210",
                                 "988A59D7273186B8C9C9922B6D40BA75", "8936E5269ADFABE7D4829B2EFB3BF5D9"});
    EXPECT_EQ(combined.status, 0) << combined.err;
    EXPECT_EQ(combined.out.substr(0, 12), "KCV1=08D7B4\n");
    EXPECT_NE(combined.out.find("\nKEY=109FF9963445E0B0E397B39DE02F7DBC\nKCV="), std::string::npos)
        << combined.out;
}

TEST(PaymentsCli, ExitCodesTellUsageAndBrokenRules) {
    const rz::test::Refusal cases[] = {
        {{"pin", "read", "--format", "0", "--block", "041261AAAAEDCBAA", "--pan", "5555555551234567"},
         1,
         "Nibble 16, a fill nibble, is C; format 0 fills with F"},
        {{"pin", "build", "--format", "3", "--pin", "1234"}, 1, "Format 3 needs the PAN"},
        {{"pin", "build", "--format", "0", "--pin", "1234", "--pan", "5555555551234567", "--key", "0011"},
         1,
         "not 2 bytes"},
        {{"pin", "build", "--pin", "1234"}, 2, "--format is required"},
        {{"pin", "build", "--format", "5", "--pin", "1234"}, 2, "--format takes"},
        {{"pin", "build", "--format", "2", "--pin", "1234", "--pan", "4111111111111111"},
         2,
         "not taken by format 2"},
        {{"pin", "build", "--format", "0", "--pin", "1234", "--pan", "4111111111111111", "--fill", "FF"},
         2,
         "--fill is not taken by format 0"},
        {{"pin", "read", "--format", "2"}, 2, "--block is required"},
        {{"pin", "verify"}, 2, "pin needs build or read"},
        {{"pin", "build", "--format", "0", "--colour", "red"}, 2, "unknown argument --colour"},
        {{"luhn"}, 2, "luhn takes one number"},
        {{"luhn", "4111x"}, 1, "'x', which is not a decimal digit"},
        {{"components", "0123456789ABCDEF"}, 2, "two or three components"},
        {{"components", "0123456789ABCDEF", "0123"}, 1, "Component 2 has 4 hexadecimal digits"},
    };
    rz::test::ExpectRefusals(cases, Cli);
}

} // namespace
