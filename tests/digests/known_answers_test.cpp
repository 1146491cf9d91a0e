#include "core/hex.h"
#include "digests/crc.h"
#include "digests/keyed_digest.h"
#include "tests/digests/digest_paths.h"
#include "tests/support/vecfile.h"

#include <gtest/gtest.h>

#include <map>

namespace rz::test {
namespace {

ByteString Message(const VecRecord& r) {
    return r.Has("Msg") ? BytesFromText(r.Get("Msg")) : r.Hex("In");
}

void CheckDigestFile(const std::string& file, const std::vector<DigestPath>& paths) {
    const auto records = ReadVecFile(file);
    ASSERT_FALSE(records.empty());
    for (const VecRecord& r : records) {
        const ByteString message = Message(r);
        for (const DigestPath& path : paths) {
            SCOPED_TRACE(file + " line " + std::to_string(r.line) + " through " + path.name);
            EXPECT_EQ(BytesToHex(path.digest(message)), BytesToHex(r.Hex("Out")));
        }
    }
}

TEST(DigestKnownAnswers, Md5) {
    CheckDigestFile("digests/md5.vec", Md5Paths());
}

TEST(DigestKnownAnswers, Sha1) {
    CheckDigestFile("digests/sha1.vec", Sha1Paths());
}

TEST(DigestKnownAnswers, Sha256) {
    CheckDigestFile("digests/sha256.vec", Sha256Paths());
}

TEST(DigestKnownAnswers, KeyedDigest) {
    const std::map<std::string, std::uint8_t> numbers = {
        {"HMAC-SHA-1", 0}, {"HMAC-MD5", 1}, {"HMAC-SHA-256", 3}};
    std::map<std::string, int> seen;
    for (const VecRecord& r : ReadVecFile("digests/hmac.vec")) {
        SCOPED_TRACE("hmac.vec line " + std::to_string(r.line));
        const std::uint8_t number = numbers.at(r.section);
        ByteString mac = KeyedDigest(r.Hex("Key"), Message(r), number);
        EXPECT_EQ(mac.size(), HashClassOf(number)->DigestSize());
        if (r.Has("Truncated")) {
            mac.resize(std::stoul(r.Get("Truncated")));
        }
        EXPECT_EQ(BytesToHex(mac), BytesToHex(r.Hex("Out")));
        ++seen[r.section];
    }
    EXPECT_EQ(seen["HMAC-MD5"], 7);
    EXPECT_EQ(seen["HMAC-SHA-1"], 7);
    EXPECT_EQ(seen["HMAC-SHA-256"], 7);
}

TEST(DigestKnownAnswers, CrcCheckValues) {
    int seen = 0;
    for (const VecRecord& r : ReadVecFile("digests/crc.vec")) {
        SCOPED_TRACE("crc.vec line " + std::to_string(r.line));
        const ByteString message = Message(r);
        const std::string hexText = BytesToHex(message);
        if (r.section == "Crc32") {
            // Both data forms of the page reach the checksum as the same bytes.
            EXPECT_EQ(BytesToHex(Crc32Result(message, "00000000")), BytesToHex(r.Hex("Out")));
            EXPECT_EQ(BytesToHex(Crc32Result(HexToBytes(hexText), "")), BytesToHex(r.Hex("Out")));
        } else {
            EXPECT_EQ(BytesToHex(Crc16Result(hexText)), BytesToHex(r.Hex("Out")));
        }
        ++seen;
    }
    EXPECT_EQ(seen, 2);
}

} // namespace
} // namespace rz::test
