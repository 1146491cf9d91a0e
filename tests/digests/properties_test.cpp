#include "core/cpu_features.h"
#include "core/errors.h"
#include "core/hex.h"
#include "digests/keyed_digest.h"
#include "tests/digests/digest_paths.h"
#include "tests/support/pieces.h"

#include <gtest/gtest.h>
#include <openssl/asn1.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

namespace rz::test {
namespace {

ByteString Pattern(std::size_t n, unsigned seed = 1) {
    ByteString out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<std::uint8_t>(i * 131 + seed * 17 + (i >> 8));
    }
    return out;
}

Bytes Slice(const ByteString& b, std::size_t from, std::size_t to) {
    return Bytes(b).subspan(from, to - from);
}

// Three blocks and a bit: every split point crosses the partial-block and whole-block paths.
constexpr std::size_t kSplitLength = 3 * 64 + 13;

TEST(DigestIncremental, Md5AnySplitEqualsOneShot) {
    const ByteString m = Pattern(kSplitLength);
    const ByteString whole = Md5Of(m);
    for (std::size_t s = 0; s <= m.size(); ++s) {
        for (std::size_t t = s; t <= m.size(); t += 7) {
            Md5State state;
            Md5Start(state);
            Md5Add(state, Slice(m, 0, s));
            Md5Add(state, Slice(m, s, t));
            Md5Add(state, Slice(m, t, m.size()));
            ASSERT_EQ(BytesToHex(Md5Finish(state)), BytesToHex(whole)) << "splits " << s << ", " << t;
        }
    }
}

TEST(DigestIncremental, Sha1AnySplitEqualsOneShot) {
    const ByteString m = Pattern(kSplitLength);
    const ByteString whole = Sha1Of(m);
    for (std::size_t s = 0; s <= m.size(); ++s) {
        for (std::size_t t = s; t <= m.size(); t += 7) {
            Sha1State state;
            Sha1Start(state);
            Sha1Add(state, Slice(m, 0, s));
            Sha1Add(state, Slice(m, s, t));
            Sha1Add(state, Slice(m, t, m.size()));
            ASSERT_EQ(BytesToHex(Sha1Finish(state)), BytesToHex(whole)) << "splits " << s << ", " << t;
        }
    }
}

TEST(DigestIncremental, ClassUpdateAnySplitEqualsOneShot) {
    const ByteString m = Pattern(kSplitLength);
    for (const std::uint8_t number : {0, 1, 3}) {
        const THashClass& cls = *HashClassOf(number);
        const auto oneShot = cls.CreateWithData(m);
        oneShot->Finish();
        const ByteString whole = oneShot->DigestAsBytes();
        for (std::size_t s = 0; s <= m.size(); ++s) {
            for (std::size_t t = s; t <= m.size(); t += 7) {
                const auto hash = cls.CreateWithData(Slice(m, 0, s));
                hash->Update(Slice(m, s, t));
                hash->Update(Slice(m, t, m.size()));
                ByteString out(cls.DigestSize());
                hash->Finish(out.data());
                ASSERT_EQ(BytesToHex(out), BytesToHex(whole))
                    << cls.ClassName() << " splits " << s << ", " << t;
            }
        }
    }
}

TEST(DigestIncremental, ByteByByteAcrossTheCountPadding) {
    // Lengths around 55/56/64 bytes decide whether the length needs an extra block.
    for (std::size_t n = 50; n <= 130; ++n) {
        const ByteString m = Pattern(n, 3);
        Md5State md5;
        Sha1State sha1;
        Md5Start(md5);
        Sha1Start(sha1);
        TSHA256 sha256;
        for (std::size_t i = 0; i < n; ++i) {
            Md5Add(md5, Slice(m, i, i + 1));
            Sha1Add(sha1, Slice(m, i, i + 1));
            sha256.Update(&m[i], 1);
        }
        sha256.Finish();
        EXPECT_EQ(BytesToHex(Md5Finish(md5)), BytesToHex(ThroughClass<TMD5>(m))) << n;
        EXPECT_EQ(BytesToHex(Sha1Finish(sha1)), BytesToHex(ThroughClass<TSHA1>(m))) << n;
        EXPECT_EQ(BytesToHex(sha256.DigestAsBytes()), BytesToHex(Sha256Of(m))) << n;
    }
}

TEST(DigestFamilies, AgreeOnEveryLengthUpToFourBlocks) {
    for (std::size_t n = 0; n <= 260; ++n) {
        const ByteString m = Pattern(n, 5);
        for (const auto& paths : {Md5Paths(), Sha1Paths(), Sha256Paths()}) {
            const ByteString first = paths.front().digest(m);
            for (const DigestPath& path : paths) {
                EXPECT_EQ(BytesToHex(path.digest(m)), BytesToHex(first)) << path.name << " length " << n;
            }
        }
    }
}

TEST(DigestState, FinishWipesTheIncrementalState) {
    const ByteString m = Pattern(100);
    Sha1State sha1;
    Sha1Start(sha1);
    Sha1Add(sha1, m);
    Sha1Finish(sha1);
    const auto* p = reinterpret_cast<const std::uint8_t*>(&sha1);
    EXPECT_TRUE(std::all_of(p, p + sizeof(sha1), [](std::uint8_t b) { return b == 0; }));

    Md5State md5;
    Md5Start(md5);
    Md5Add(md5, m);
    Md5Finish(md5);
    EXPECT_EQ(md5.bitCount, 0u);
    EXPECT_EQ(md5.h, (std::array<std::uint32_t, 4>{}));
    EXPECT_EQ(md5.block, (std::array<std::uint8_t, 64>{}));

    // A state reused after Start gives a fresh digest.
    Md5Start(md5);
    Md5Add(md5, m);
    EXPECT_EQ(Md5Finish(md5), Md5Of(m));
}

TEST(DigestClasses, RestartAfterFinishStartsAfresh) {
    const ByteString a = Pattern(77, 1);
    const ByteString b = Pattern(30, 2);
    TSHA256 hash(a);
    hash.Finish();
    hash.Restart();
    hash.Update(b);
    hash.Finish();
    EXPECT_EQ(hash.DigestAsBytes(), Sha256Of(b));
}

TEST(DigestClasses, DigestStaysInTheChainingState) {
    TMD5 hash(BytesFromText("abc"));
    ByteString given(16);
    hash.Finish(given.data());
    EXPECT_EQ(given, hash.DigestAsBytes());
    ByteString copied(16);
    hash.CopyDigestTo(copied.data());
    EXPECT_EQ(copied, given);

    const ByteString other = Pattern(16, 9);
    hash.SetDigestFrom(other.data());
    EXPECT_EQ(hash.DigestAsBytes(), other);
}

TEST(DigestClasses, ClassOperations) {
    TSHA1 sha1;
    TMD5 md5;
    TSHA256 sha256;
    EXPECT_EQ(&sha1.ClassType(), HashClassOf(0));
    EXPECT_EQ(&md5.ClassType(), HashClassOf(1));
    EXPECT_EQ(&sha256.ClassType(), HashClassOf(3));
    EXPECT_EQ(sha1.DigestSize(), 20u);
    EXPECT_EQ(md5.DigestSize(), 16u);
    EXPECT_EQ(sha256.DigestSize(), 32u);
    EXPECT_EQ(sha256.AlgorithmId(), 3);
}

// DER of DigestInfo { algorithm, NULL parameters, digest } built by OpenSSL; the prefix is all but
// the digest.
ByteString OpenSslDigestInfoPrefix(int nid, std::size_t digestSize) {
    X509_SIG* sig = X509_SIG_new();
    X509_ALGOR* alg = nullptr;
    ASN1_OCTET_STRING* digest = nullptr;
    X509_SIG_getm(sig, &alg, &digest);
    X509_ALGOR_set0(alg, OBJ_nid2obj(nid), V_ASN1_NULL, nullptr);
    const ByteString zeros(digestSize, 0);
    ASN1_OCTET_STRING_set(digest, zeros.data(), static_cast<int>(zeros.size()));
    unsigned char* der = nullptr;
    const int length = i2d_X509_SIG(sig, &der);
    ByteString out(der, der + length - static_cast<int>(digestSize));
    OPENSSL_free(der);
    X509_SIG_free(sig);
    return out;
}

TEST(DigestClasses, DigestInfoPrefixesMatchOpenSsl) {
    const struct {
        std::uint8_t number;
        int nid;
    } cases[] = {{0, NID_sha1}, {1, NID_md5}, {3, NID_sha256}};
    for (const auto& c : cases) {
        const THashClass& cls = *HashClassOf(c.number);
        SCOPED_TRACE(cls.ClassName());
        const Bytes prefix = cls.DigestInfoPrefix();
        EXPECT_EQ(BytesToHex(prefix), BytesToHex(OpenSslDigestInfoPrefix(c.nid, cls.DigestSize())));
        EXPECT_EQ(cls.DigestInfoPrefixLength(), prefix.size());
    }
}

TEST(HashClassOf, OnlyTheLowSevenBitsCount) {
    const struct {
        int number;
        const char* className; // null: no class
    } cases[] = {{0, "TSHA1"},     {1, "TMD5"},  {3, "TSHA256"}, {128, "TSHA1"}, {129, "TMD5"},
                 {131, "TSHA256"}, {2, nullptr}, {4, nullptr},   {5, nullptr},   {6, nullptr},
                 {7, nullptr},     {8, nullptr}, {127, nullptr}, {136, nullptr}, {255, nullptr}};
    for (const auto& c : cases) {
        const THashClass* cls = HashClassOf(static_cast<std::uint8_t>(c.number));
        if (c.className == nullptr) {
            EXPECT_EQ(cls, nullptr) << c.number;
        } else {
            ASSERT_NE(cls, nullptr) << c.number;
            EXPECT_STREQ(cls->ClassName(), c.className) << c.number;
            EXPECT_EQ(cls->AlgorithmId(), c.number & 0x7F);
        }
    }
}

TEST(KeyedDigest, NumberWithoutClassIsRejected) {
    for (const int number : {2, 4, 5, 6, 7, 8, 100, 255}) {
        try {
            KeyedDigest(BytesFromText("key"), BytesFromText("data"), static_cast<std::uint8_t>(number));
            ADD_FAILURE() << number << " was accepted";
        } catch (const RzError& e) {
            EXPECT_STREQ(e.what(), "Algorithm not supported") << number;
        }
    }
    const ByteString key = Pattern(16);
    const ByteString data = Pattern(40);
    EXPECT_EQ(KeyedDigest(key, data, 128), KeyedDigest(key, data, 0));
    EXPECT_EQ(KeyedDigest(key, data, 131), KeyedDigest(key, data, 3));
}

TEST(KeyedDigest, OnlyKeysLongerThanTheBlockAreDigested) {
    const ByteString data = BytesFromText("message");
    for (const std::uint8_t number : {0, 1, 3}) {
        const THashClass& cls = *HashClassOf(number);
        SCOPED_TRACE(cls.ClassName());
        const ByteString key64 = Pattern(64, 4);
        const ByteString key65 = Pattern(65, 4);
        const auto digestOf = [&cls](const ByteString& key) {
            ByteString out(cls.DigestSize());
            cls.CreateWithData(key)->Finish(out.data());
            return out;
        };
        EXPECT_EQ(KeyedDigest(key65, data, number), KeyedDigest(digestOf(key65), data, number));
        EXPECT_NE(KeyedDigest(key64, data, number), KeyedDigest(digestOf(key64), data, number));
    }
}

TEST(KeyedDigest, AnySplitEqualsOneCall) {
    const ByteString m = Pattern(kSplitLength);
    for (const DigestId id : {DigestId::Sha1, DigestId::Md5, DigestId::Sha256}) {
        for (const std::size_t keyLength : {0, 20, 65}) {
            const ByteString key = Pattern(keyLength, 3);
            const ByteString whole = KeyedDigest(key, m, id);
            for (std::size_t s = 0; s <= m.size(); s += 7) {
                for (std::size_t t = s; t <= m.size(); t += 11) {
                    ASSERT_EQ(FinishedInPieces(KeyedDigestState(key, id), m, s, t), whole)
                        << static_cast<int>(id) << " key " << keyLength << " splits " << s << ", " << t;
                }
            }
        }
    }
}

TEST(KeyedDigest, EmptyKeyIsABlockOfZeros) {
    for (const std::uint8_t number : {0, 1, 3}) {
        for (const std::size_t dataLength : {0, 1, 64, 100}) {
            const ByteString data = Pattern(dataLength);
            const ByteString mac = KeyedDigest({}, data, number);
            EXPECT_EQ(mac.size(), HashClassOf(number)->DigestSize());
            EXPECT_EQ(mac, KeyedDigest(ByteString(64, 0), data, number));
        }
    }
}

TEST(DigestComponents, StreamFromItsPositionInPiecesAndAnyLength) {
    for (const std::size_t n : {0, 1, 1023, 1024, 1025, 3000}) {
        const ByteString m = Pattern(n + 10, 7);
        std::istringstream stream(TextFromBytes(m));
        stream.seekg(10);
        TMd5Component md5;
        md5.DigestOfStream(stream);
        EXPECT_EQ(md5.Digest(), Md5Of(Slice(m, 10, m.size()))) << n;

        std::istringstream again(TextFromBytes(m));
        again.seekg(10);
        TSha1Component sha1;
        sha1.DigestOfStream(again);
        EXPECT_EQ(sha1.Digest(), Sha1Of(Slice(m, 10, m.size()))) << n;
    }
}

TEST(DigestComponents, EachDigestReplacesThePrevious) {
    const ByteString a = Pattern(20, 1);
    const ByteString b = Pattern(30, 2);
    TSha1Component sha1;
    sha1.DigestOfText(a);
    sha1.DigestOfBuffer(b.data(), b.size());
    EXPECT_EQ(sha1.Digest(), Sha1Of(b));
    TMd5Component md5;
    md5.DigestOfBuffer(a.data(), a.size());
    md5.DigestOfText({});
    EXPECT_EQ(md5.Digest(), Md5Of({}));
}

TEST(DigestComponents, FileContentsOrAnErrorForAMissingFile) {
    const auto path = std::filesystem::temp_directory_path() / ("rz_digest_" + std::to_string(::getpid()));
    const ByteString m = Pattern(2500, 8);
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(m.data()), static_cast<std::streamsize>(m.size()));
    }
    TMd5Component md5;
    md5.DigestOfFile(path.string());
    EXPECT_EQ(md5.Digest(), Md5Of(m));
    TSha1Component sha1;
    sha1.DigestOfFile(path.string());
    EXPECT_EQ(sha1.Digest(), Sha1Of(m));
    std::filesystem::remove(path);

    EXPECT_THROW(md5.DigestOfFile(path.string()), RzError);
    EXPECT_THROW(sha1.DigestOfFile(path.string()), RzError);
    // The kept digest is the last one computed.
    EXPECT_EQ(md5.Digest(), Md5Of(m));
}

TEST(ShaInstructions, AgreeWithThePortableCompression) {
    if (!CpuSupports(CpuFeature::Sha)) {
        GTEST_SKIP() << "no SHA extensions on this processor";
    }
    std::mt19937_64 rng(20240607);
    for (int round = 0; round < 500; ++round) {
        const std::size_t blocks = 1 + rng() % 9;
        ByteString data(blocks * 64);
        for (auto& b : data) {
            b = static_cast<std::uint8_t>(rng());
        }
        std::array<std::uint32_t, 5> h1{};
        for (auto& w : h1) {
            w = static_cast<std::uint32_t>(rng());
        }
        auto h1Ni = h1;
        detail::Sha1CompressPortable(h1, data.data(), blocks);
        detail::Sha1CompressShaNi(h1Ni, data.data(), blocks);
        ASSERT_EQ(h1, h1Ni) << "round " << round;

        std::array<std::uint32_t, 8> h2{};
        for (auto& w : h2) {
            w = static_cast<std::uint32_t>(rng());
        }
        auto h2Ni = h2;
        detail::Sha256CompressPortable(h2, data.data(), blocks);
        detail::Sha256CompressShaNi(h2Ni, data.data(), blocks);
        ASSERT_EQ(h2, h2Ni) << "round " << round;
    }
}

} // namespace
} // namespace rz::test
