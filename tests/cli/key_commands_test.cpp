// rizazovi-cli kcv and parity, and runs without --data.

#include "core/hex.h"
#include "tests/support/refusals.h"
#include "tests/support/run_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CliRun = rz::test::CommandResult;

CliRun Cli(const std::vector<std::string>& args) {
    return rz::test::RunCommand(RZ_CLI_PATH, args, "");
}

TEST(CliKeys, CheckValuesAsThePageShowsThem) {
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"kcv", "--key", "8001010101010101"}, "KCV 95A8D7\n"},
        {{"kcv", "--key", "0123456789abcdef FEDCBA9876543210"}, "KCV 08D7B4\n"},
        {{"kcv", "--key", "0123456789ABCDEFFEDCBA98765432100123456789ABCDEF"}, "KCV 08D7B4\n"},
        {{"kcv", "--aes", "--key", "2B7E151628AED2A6ABF7158809CF4F3C"},
         "KCV CMAC BB1D6929E9, zero block 7DF76B\n"},
        {{"parity", "--key", "0123456789ABCDEF"}, "odd parity\n"},
        {{"parity", "--key", "0022446688AACCEF"}, "even parity: 7 bytes\n"},
        {{"parity", "--key", "0022446688AACCEF", "--adjust"}, "0123456789ABCDEF\n"},
        {{"parity", "--adjust", "--key", "8001010101010100 0000"}, "80010101010101010101\n"},
    };
    for (const auto& c : cases) {
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, 0) << c.out << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(CliKeys, BadKeysAndUsage) {
    const rz::test::Refusal cases[] = {
        {{"kcv", "--key", "0123456789ABCDEG"}, 1, "'$EG' is not a valid integer value"},
        {{"kcv", "--key", "0123456789ABCDE"}, 1, "15 digits"},
        {{"kcv", "--key", "0123456789ABCDEF01"}, 1, "8, 16 or 24 bytes"},
        {{"kcv", "--aes", "--key", "0123456789ABCDEF"}, 1, "16 bytes"},
        {{"kcv"}, 2, "--key is required"},
        {{"kcv", "--key"}, 2, "needs a value"},
        {{"parity", "--key", "0123", "--odd"}, 2, "unknown argument --odd"},
        {{"parity", "--key", ""}, 1, "empty"},
    };
    rz::test::ExpectRefusals(cases, Cli);
}

// Without --data the run takes the empty Data field, as the page does.
TEST(CliKeys, DataIsOptional) {
    const CliRun xorKeys = Cli({"--mode", "Key A XOR Key B", "--key-a", "0F0F", "--key-b", "F0F1"});
    EXPECT_EQ(xorKeys.status, 0) << xorKeys.err;
    EXPECT_EQ(xorKeys.out, "FF FE \n");

    const CliRun sha1 = Cli({"--mode", "SHA1"});
    EXPECT_EQ(sha1.status, 0) << sha1.err;
    EXPECT_EQ(rz::FilterHexDigits(sha1.out), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");

    const CliRun des = Cli({"--mode", "DES ECB", "--key-a", "0123456789ABCDEF"});
    EXPECT_EQ(des.status, 0) << des.err;
    EXPECT_EQ(des.out, "");
}

} // namespace
