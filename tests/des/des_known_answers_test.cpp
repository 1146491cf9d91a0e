// Published known answers for DES, triple DES and the DES MACs, from tests/data/des/*.vec.

#include "ciphers/des.h"
#include "ciphers/mac.h"
#include "core/hex.h"
#include "tests/des/des_operations.h"
#include "tests/support/vecfile.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace rz::test {
namespace {

const std::string kZeroIv = "0000000000000000";

ByteString Slice(const ByteString& bytes, std::size_t from, std::size_t count) {
    return ByteString(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                      bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// Both directions of one cipher known answer.
void ExpectCipher(const DesOperation& op, Bytes key, const ByteString& in, const ByteString& out,
                  std::string_view iv = kZeroIv) {
    SCOPED_TRACE(op.name);
    EXPECT_EQ(BytesToHex(op.run(in, key, true, iv)), BytesToHex(out));
    EXPECT_EQ(BytesToHex(op.run(out, key, false, iv)), BytesToHex(in));
}

const DesOperation& Op(std::string_view name) {
    for (const auto& op : AllDesOperations()) {
        if (name == op.name) {
            return op;
        }
    }
    throw std::invalid_argument("no operation " + std::string(name));
}

// The text five times over, so that ECB runs its blocks side by side as well as one at a time.
ByteString FiveTimes(const ByteString& bytes) {
    return Concat(Concat(bytes, bytes), Concat(bytes, bytes), bytes);
}

void CheckDesEcb(const VecRecord& r) {
    const ByteString k = r.Hex("Key");
    ExpectCipher(Op("DesEcb"), k, r.Hex("In"), r.Hex("Out"));
    ExpectCipher(Op("DesEcb"), k, FiveTimes(r.Hex("In")), FiveTimes(r.Hex("Out")));
    // Triple DES with all keys equal is single DES (the SP 800-20 tables use the DES ones so).
    ExpectCipher(Op("TripleDesEcb2Key"), Concat(k, k), r.Hex("In"), r.Hex("Out"));
    ExpectCipher(Op("TripleDesEcb3Key"), Concat(k, k, k), FiveTimes(r.Hex("In")), FiveTimes(r.Hex("Out")));
}

void CheckDesCbc(const VecRecord& r) {
    const ByteString k = r.Hex("Key");
    ExpectCipher(Op("DesCbc"), k, r.Hex("In"), r.Hex("Out"), r.Get("IV"));
    ExpectCipher(Op("TripleDesCbc2Key"), Concat(k, k), r.Hex("In"), r.Hex("Out"), r.Get("IV"));
    ExpectCipher(Op("TripleDesCbc3Key"), Concat(k, k, k), r.Hex("In"), r.Hex("Out"), r.Get("IV"));
}

// Keys in the file are the standard's K1 | K2 (| K3). Three-key ECB takes Key C as the
// standard's K1, so the key block is K3 | K2 | K1; three-key CBC takes them in the standard's order.
void CheckTripleDesEcb(const VecRecord& r) {
    const ByteString k = r.Hex("Key");
    const ByteString in = r.Hex("In");
    const ByteString out = r.Hex("Out");
    if (k.size() == 16) {
        ExpectCipher(Op("TripleDesEcb2Key"), k, in, out);
        ExpectCipher(Op("TripleDesEcb3Key"), Concat(k, Slice(k, 0, 8)), in, out);
        return;
    }
    ASSERT_EQ(k.size(), 24u);
    ExpectCipher(Op("TripleDesEcb3Key"), Concat(Slice(k, 16, 8), Slice(k, 8, 8), Slice(k, 0, 8)), in, out);
    if (in.size() == 8) {
        ExpectCipher(Op("TripleDesCbc3Key"), k, in, out);
    }
}

void CheckTripleDesCbc(const VecRecord& r) {
    ExpectCipher(Op("TripleDesCbc3Key"), r.Hex("Key"), r.Hex("In"), r.Hex("Out"), r.Get("IV"));
}

// A published MAC may be truncated: compare the leading bytes.
void ExpectMac(const ByteString& mac, const ByteString& expected) {
    ASSERT_EQ(mac.size(), 8u);
    EXPECT_EQ(BytesToHex(Slice(mac, 0, expected.size())), BytesToHex(expected));
}

void CheckDesSignature(const VecRecord& r) {
    ExpectMac(DesSignature(r.Hex("In"), FixedKey<8>(r.Hex("Key"))), r.Hex("Mac"));
}

void CheckEmvMac(const VecRecord& r) {
    const ByteString k = r.Hex("Key");
    const std::string icv = r.Has("ICV") ? r.Get("ICV") : kZeroIv;
    ExpectMac(EmvMac(r.Hex("In"), FixedKey<8>(Slice(k, 0, 8)), FixedKey<16>(k), icv), r.Hex("Mac"));
}

// Retail MAC with zero padding: single-DES CBC-MAC of all blocks but the last, then two-key
// triple DES of the last block XOR that chain.
void CheckRetailMacZeroPadded(const VecRecord& r) {
    const ByteString k = r.Hex("Key");
    ByteString message = r.Hex("In");
    message.resize((message.size() + 7) / 8 * 8, 0);
    ASSERT_FALSE(message.empty());
    const std::size_t lastOffset = message.size() - 8;
    const ByteString chain = DesSignature(Slice(message, 0, lastOffset), FixedKey<8>(Slice(k, 0, 8)));
    ByteString last = Slice(message, lastOffset, 8);
    for (std::size_t i = 0; i < 8; ++i) {
        last[i] ^= chain[i];
    }
    ExpectMac(TripleDesEcb2Key(last, FixedKey<16>(k), true), r.Hex("Mac"));
}

const std::map<std::string, std::function<void(const VecRecord&)>> kCheckers = {
    {"DesEcb", CheckDesEcb},
    {"DesCbc", CheckDesCbc},
    {"TripleDesEcb", CheckTripleDesEcb},
    {"TripleDesCbc", CheckTripleDesCbc},
    {"DesSignature", CheckDesSignature},
    {"EmvMac", CheckEmvMac},
    {"RetailMacZeroPadded", CheckRetailMacZeroPadded},
};

class DesKnownAnswers : public ::testing::TestWithParam<const char*> {};

TEST_P(DesKnownAnswers, ReproducesPublishedValues) {
    const std::vector<VecRecord> records = ReadVecFile(GetParam());
    ASSERT_FALSE(records.empty());
    for (const VecRecord& record : records) {
        SCOPED_TRACE(std::string(GetParam()) + ":" + std::to_string(record.line) + " [" + record.section +
                     "]");
        const auto checker = kCheckers.find(record.section);
        if (checker == kCheckers.end()) {
            ADD_FAILURE() << "unknown section";
            continue;
        }
        checker->second(record);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DesKnownAnswers,
                         ::testing::Values("des/des.vec", "des/tdes.vec", "des/retail_mac.vec"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name = name.substr(4, name.size() - 8);
                             return name;
                         });

} // namespace
} // namespace rz::test
