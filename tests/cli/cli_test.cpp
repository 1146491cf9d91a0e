#include "core/hex.h"
#include "tests/support/refusals.h"
#include "tests/support/run_command.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using CliRun = rz::test::CommandResult;

CliRun Cli(const std::vector<std::string>& args, const std::string& input = "") {
    return rz::test::RunCommand(RZ_CLI_PATH, args, input);
}

TEST(Cli, PrintsTheResultLineWithItsTrailingBlanks) {
    const CliRun r = Cli({"--mode", "DES ECB", "--key-a", "0123456789ABCDEF", "--data", "4E6F772069732074"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "3F A4 0E 8A  98 4D 48 15   \n");
}

// Result lines end with LF in place of CR LF, the last one too, and a text that ends with a line
// break gets no empty line after it.
TEST(Cli, PrintsEachResultLineEndedByALineFeed) {
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--mode", "Expand ASCII", "--data", "ABCDEFGHIJKLMNOPQRST"},
         "41 42 43 44  45 46 47 48   49 4A 4B 4C  4D 4E 4F 50   \n51 52 53 54  \n"},
        {{"--mode", "Expand ASCII", "--decrypt", "--data", "410D0A42"}, "A\nB\n"},
        {{"--mode", "Expand ASCII", "--decrypt", "--data", "410D0A"}, "A\n"},
        {{"--mode", "Expand ASCII", "--decrypt", "--data", "410D430D0A0A"}, "A\rC\n\n\n"},
    };
    for (const auto& c : cases) {
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.args.back();
    }
}

TEST(Cli, TakesModeNumbersAndCaptionsAlike) {
    const CliRun byNumber = Cli({"--mode", "2", "--key-a", "0123456789ABCDEF", "--key-b", "FEDCBA9876543210",
                                 "--data", "0123456789ABCDE7"});
    const CliRun byCaption = Cli({"--mode", "triple des ecb", "--key-a", "0123456789abcdef", "--key-b",
                                  "fedcba9876543210", "--data", "0123456789ABCDE7"});
    EXPECT_EQ(byNumber.status, 0) << byNumber.err;
    EXPECT_EQ(byNumber.out, "7F 1D 0A 77  82 6B 8A FF   \n");
    EXPECT_EQ(byCaption.out, byNumber.out);
}

TEST(Cli, ExitCodesTellUsageDisabledRunsAndErrors) {
    const rz::test::Refusal cases[] = {
        {{"--mode", "DES ECB", "--key-a", "0123", "--data", "00"}, 2, "Encrypt is disabled"},
        {{"--mode", "SHA1", "--decrypt", "--data", "00"}, 2, "Decrypt is disabled"},
        {{"--mode", "DES ECB", "--key-a", "0123456789ABCDEF", "--data", "0G"},
         1,
         "'$0G' is not a valid integer value"},
        {{"--mode", "DES ECB", "--key-a", "0123G56789ABCDEF", "--data", "00"},
         1,
         "Wrong (non Hexa) Key Code"},
        {{"--mode", "Nonsense", "--data", "00"}, 2, "unknown mode"},
        {{"--mode", "DES ECB"}, 2, "Encrypt is disabled"},
        {{"--mode", "DES ECB", "--data", "00", "--data-file", "x"}, 2, "at most one of --data"},
        {{"--mode", "DES ECB", "--java", "--key-a", "0123456789ABCDEF", "--data", "00"}, 2, "not available"},
        {{"--mode", "Left shift", "--shift", "33", "--data", "00"}, 2, "--shift"},
        {{"--mode", "DES ECB", "--data-file", "/nonexistent/file"}, 1, "Cannot open"},
    };
    rz::test::ExpectRefusals(cases, [](const std::vector<std::string>& args) { return Cli(args); });
}

TEST(Cli, HmacTakesItsKeyFromKeyAAndKeyB) {
    // RFC 2202 case 2: key "Jefe".
    const CliRun r = Cli({"--mode", "MD5", "--hmac", "--key-a", "4A65", "--key-b", "6665", "--ascii",
                          "--data", "what do ya want for nothing?"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(rz::FilterHexDigits(r.out), "750C783E6AB0B503EAA86E310A5DB738");
}

TEST(Cli, ListsModes) {
    const CliRun r = Cli({"--list-modes"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(" 3  Triple DES CBC    Key A, Key B, Key C or none, Initial Vector, Data\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("13  GSM Packing       +Len, Data\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 4  Key A XOR Key B   Key A, Key B\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 6  SHA1              Key A and Key B with HMAC, Data\n"), std::string::npos)
        << r.out;
}

TEST(Cli, ReadsLargeDataWholeFromStandardInput) {
    std::string data(1 << 20, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>('a' + i % 26); // no line breaks: the run removes them
    }
    unsigned char md[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), md);
    std::string expected;
    for (std::size_t i = 0; i < sizeof md; ++i) {
        char two[4];
        std::snprintf(two, sizeof two, "%02X", md[i]);
        expected += two;
    }
    const CliRun r = Cli({"--mode", "SHA256", "--ascii", "--data", "-"}, data);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(rz::FilterHexDigits(r.out), expected);
}

// Hex text of n pseudo-random bytes, 60 digits a line ended by LF (as xxd -p writes it), and the
// bytes themselves.
struct HexData {
    rz::ByteString bytes;
    std::string text;
};

HexData MakeHexData(std::size_t n) {
    HexData d;
    d.bytes.resize(n);
    std::uint32_t x = 12345;
    for (auto& b : d.bytes) {
        x = x * 1103515245 + 12345;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    const std::string digits = rz::BytesToHex(d.bytes);
    for (std::size_t i = 0; i < digits.size(); i += 60) {
        d.text += digits.substr(i, 60) + "\n";
    }
    return d;
}

std::string WriteTempFile(const std::string& name, const std::string& contents) {
    const std::string path = ::testing::TempDir() + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
    return path;
}

// Digests run over a data file and over standard input piece by piece: more than one read's worth
// of text, lines that cut pairs anywhere.
TEST(Cli, DigestsStreamFilesAndStandardInput) {
    const HexData d = MakeHexData(3 * (1 << 20) + 7);
    const std::string path = WriteTempFile("cli_stream.hex", d.text);
    unsigned char sha[SHA256_DIGEST_LENGTH];
    SHA256(d.bytes.data(), d.bytes.size(), sha);
    const std::string expected = rz::BytesToHex(rz::Bytes(sha, sizeof sha));
    for (const CliRun& r :
         {Cli({"--mode", "SHA256", "--data-file", path}), Cli({"--mode", "SHA256", "--data", "-"}, d.text)}) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(rz::FilterHexDigits(r.out), expected);
    }
}

// OpenSSL's cipher with padding off over the data completed with zero bytes to whole blocks.
rz::ByteString OpenSslCipher(const EVP_CIPHER* cipher, const std::string& keyHex, const std::string& ivHex,
                             rz::ByteString data) {
    const std::size_t block = static_cast<std::size_t>(EVP_CIPHER_get_block_size(cipher));
    data.resize((data.size() + block - 1) / block * block, 0);
    const rz::ByteString key = rz::HexToBytes(keyHex);
    const rz::ByteString iv = rz::HexToBytes(ivHex);
    rz::ByteString out(data.size() + block);
    int n = 0;
    int tail = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, cipher, nullptr, key.data(), iv.empty() ? nullptr : iv.data());
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, out.data(), &n, data.data(), static_cast<int>(data.size()));
    EVP_EncryptFinal_ex(ctx, out.data() + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

// Ciphers read a data file and standard input piece by piece, the chain and an unfinished block
// carried from one piece to the next, and print as they go: OpenSSL's bytes for the same data,
// on lines of sixteen.
TEST(Cli, CiphersStreamFilesAndStandardInput) {
    const HexData d = MakeHexData(3 * (1 << 20) + 5);
    const std::string path = WriteTempFile("cli_cipher_stream.hex", d.text);
    const std::string a = "0123456789ABCDEF", b = "FEDCBA9876543210", c = "89ABCDEF01234567";
    const std::string iv = "0011223344556677";
    const struct {
        std::vector<std::string> args;
        const EVP_CIPHER* cipher;
        std::string key, iv;
    } runs[] = {
        {{"--mode", "Triple DES CBC", "--key-a", a, "--key-b", b, "--key-c", c, "--iv", iv},
         EVP_des_ede3_cbc(),
         a + b + c,
         iv},
        {{"--mode", "AES 128 ECB", "--key-a", a, "--key-b", b}, EVP_aes_128_ecb(), a + b, ""},
    };
    for (const auto& run : runs) {
        const rz::ByteString bytes = OpenSslCipher(run.cipher, run.key, run.iv, d.bytes);
        const std::string expected = rz::BytesToHex(bytes);
        const std::string firstLine = rz::BytesToSpacedHex(rz::Bytes(bytes).first(16), "") + "\n";
        std::vector<std::string> fromFile = run.args;
        fromFile.insert(fromFile.end(), {"--data-file", path});
        std::vector<std::string> fromInput = run.args;
        fromInput.insert(fromInput.end(), {"--data", "-"});
        for (const CliRun& r : {Cli(fromFile), Cli(fromInput, d.text)}) {
            EXPECT_EQ(r.status, 0) << run.args[1] << ": " << r.err;
            EXPECT_EQ(rz::FilterHexDigits(r.out), expected) << run.args[1];
            EXPECT_EQ(r.out.substr(0, firstLine.size()), firstLine) << run.args[1];
            EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), (bytes.size() + 15) / 16) << run.args[1];
        }
    }
}

// A bad character near the end of a large input stops the run with the message the window would
// show for the same text, and nothing is printed: a cipher that prints as it goes checks a data file
// before it starts, and reads standard input whole first.
TEST(Cli, BadTextLateInALargeInputIsAnErrorWithoutOutput) {
    std::string text = MakeHexData(2 * (1 << 20)).text;
    text.insert(text.size() - 5, "\nG");
    const std::string path = WriteTempFile("cli_bad_late.hex", text);
    const std::string a = "0123456789ABCDEF";
    const std::vector<std::string> runs[] = {
        {"--mode", "SHA1", "--data", "-"},
        {"--mode", "CRC32", "--data", "-"},
        {"--mode", "AES 128 ECB", "--key-a", a, "--key-b", a, "--data", "-"},
        {"--mode", "AES 128 ECB", "--key-a", a, "--key-b", a, "--data-file", path},
        {"--mode", "Triple DES CBC", "--key-a", a, "--key-b", a, "--iv", a, "--data-file", path},
        {"--mode", "DES ECB", "--key-a", a, "--decrypt", "--data", "-"},
    };
    for (const auto& args : runs) {
        const CliRun r = Cli(args, text);
        EXPECT_EQ(r.status, 1) << args[1];
        EXPECT_EQ(r.out, "") << args[1];
        EXPECT_NE(r.err.find("'$G"), std::string::npos) << args[1] << ": " << r.err;
    }
}

// Every mode reads a data file as it reads the same text given with --data.
TEST(Cli, DataFilesGiveWhatTheSameTextGives) {
    const std::string text = "01 23\r\n45\t67\r\n89ABCDEF 0123\r\n456";
    const std::string path = WriteTempFile("cli_small.hex", text);
    const std::string a = "0123456789ABCDEF", b = "FEDCBA9876543210", iv = "0011223344556677";
    const std::vector<std::string> runs[] = {
        {"--mode", "DES ECB", "--key-a", a},
        {"--mode", "Triple DES CBC", "--key-a", a, "--key-b", b, "--iv", iv},
        {"--mode", "SHA1"},
        {"--mode", "MD5"},
        {"--mode", "EMV MAC", "--key-a", a, "--key-b", b},
        {"--mode", "AES 128 ECB", "--key-a", a, "--key-b", b},
        {"--mode", "AES CMAC", "--key-a", a, "--key-b", b},
        {"--mode", "CRC32"},
        {"--mode", "CRC16"},
        {"--mode", "Des Signature", "--key-a", a},
        {"--mode", "Left shift"},
        {"--mode", "GSM Packing"},
    };
    for (std::vector<std::string> args : runs) {
        const std::string mode = args[1];
        std::vector<std::string> fromFile = args;
        fromFile.insert(fromFile.end(), {"--data-file", path});
        args.insert(args.end(), {"--data", text});
        const CliRun given = Cli(args);
        const CliRun read = Cli(fromFile);
        EXPECT_EQ(given.status, 0) << mode << ": " << given.err;
        EXPECT_EQ(read.status, 0) << mode << ": " << read.err;
        EXPECT_EQ(read.out, given.out) << mode;
    }
}

TEST(Cli, WritesRawTextForTextResults) {
    const CliRun unpacked = Cli({"--mode", "GSM Packing", "--decrypt", "--data", "05E8329BFD06"});
    EXPECT_EQ(unpacked.status, 0) << unpacked.err;
    EXPECT_EQ(unpacked.out, "hello\n");
    const CliRun java = Cli({"--mode", "Expand ASCII", "--java", "--data", "A\xE9"});
    EXPECT_EQ(java.status, 0) << java.err;
    EXPECT_EQ(java.out, "(byte)'A', (byte)'\xE9'\n");
}

// Runs the program through the shell, for redirections the test runner cannot make.
CliRun Shell(const std::string& command) {
    return rz::test::RunCommand("/bin/sh", {"-c", command});
}

std::string Quoted(const std::string& word) {
    return "'" + word + "'";
}

// Output that could not be written is an error, never a success: a full device, for the DES page
// and for rsa generate.
TEST(Cli, OutputThatCannotBeWrittenFailsTheRun) {
    const std::string cli = Quoted(RZ_CLI_PATH);
    for (const std::string& args :
         {std::string("--mode SHA1 --data 00"), std::string("--list-modes"),
          std::string("rsa generate --size 256 --keys ") + Quoted(::testing::TempDir() + "cli_full")}) {
        const CliRun r = Shell(cli + " " + args + " > /dev/full");
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.err.find("cannot write standard output"), std::string::npos) << args << ": " << r.err;
    }
}

// A read error on standard input or a folder for a data file is an error naming the source and
// the reason, not empty data and not the library's text.
TEST(Cli, DataThatCannotBeReadIsAnError) {
    const std::string cli = Quoted(RZ_CLI_PATH);
    const std::string folder = ::testing::TempDir();
    const struct {
        std::string command;
        std::string message;
    } cases[] = {
        {cli + " --mode SHA1 --data - <&-", "Cannot read standard input: Bad file descriptor"},
        {cli + " --mode SHA1 --data - < " + Quoted(folder), "Cannot read standard input: Is a directory"},
        {cli + " --mode SHA1 --data-file " + Quoted(folder),
         "Cannot read data file " + folder + ": Is a directory"},
        {cli + " rsa encrypt --keys /nonexistent/k --data-file " + Quoted(folder),
         "Cannot read data file " + folder + ": Is a directory"},
    };
    for (const auto& c : cases) {
        const CliRun r = Shell(c.command);
        EXPECT_EQ(r.status, 1) << c.command;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.command << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.command;
    }
}

// Control characters of a message are shown escaped: a NUL no longer ends it, an ESC does not
// reach the terminal.
TEST(Cli, ControlCharactersInMessagesAreEscaped) {
    const CliRun nul = Cli({"--mode", "SHA1", "--data", "-"}, std::string("AB\0CD", 5));
    EXPECT_EQ(nul.status, 1);
    EXPECT_NE(nul.err.find("'$\\x00C' is not a valid integer value"), std::string::npos) << nul.err;
    const CliRun esc = Cli({"--mode", "SHA1", "--data", "A\x1b"});
    EXPECT_EQ(esc.status, 1);
    EXPECT_NE(esc.err.find("'$A\\x1b' is not a valid integer value"), std::string::npos) << esc.err;
    EXPECT_EQ(esc.err.find('\x1b'), std::string::npos);
}

// With no field length to see, a key longer than its field is refused rather than cut.
TEST(Cli, KeysLongerThanTheirFieldAreRefused) {
    const CliRun r = Cli({"--mode", "DES ECB", "--key-a", "0123456789ABCDEF0", "--data", "00"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("TextEdit_KeyA takes at most 16 characters"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

// rsa generate into a folder that does not exist fails at once, before generating.
TEST(Cli, GenerateChecksItsFolderFirst) {
    const CliRun r = Cli({"rsa", "generate", "--size", "1024", "--keys", "/nonexistent/folder/k"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Cannot write file \"/nonexistent/folder/k.ppr\": No such file or directory"),
              std::string::npos)
        << r.err;
}

} // namespace
