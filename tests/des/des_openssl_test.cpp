// Differential test of the DES family and the DES MACs against OpenSSL's libcrypto.

#include "ciphers/des.h"
#include "ciphers/mac.h"
#include "core/hex.h"
#include "tests/des/des_operations.h"
#include "tests/support/random.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>

namespace rz::test {
namespace {

constexpr int kRounds = 10000;

// EVP ciphers by name, with padding disabled; single DES needs the legacy provider.
class OpenSslCiphers {
public:
    OpenSslCiphers() {
        m_legacy = OSSL_PROVIDER_load(nullptr, "legacy");
        m_default = OSSL_PROVIDER_load(nullptr, "default");
    }
    ~OpenSslCiphers() {
        for (auto& [name, cipher] : m_ciphers) {
            EVP_CIPHER_free(cipher);
        }
        if (m_legacy != nullptr) {
            OSSL_PROVIDER_unload(m_legacy);
        }
        if (m_default != nullptr) {
            OSSL_PROVIDER_unload(m_default);
        }
    }
    OpenSslCiphers(const OpenSslCiphers&) = delete;
    OpenSslCiphers& operator=(const OpenSslCiphers&) = delete;

    bool Ready() const { return m_legacy != nullptr && m_default != nullptr; }

    // data must be whole blocks.
    ByteString Run(const std::string& name, Bytes key, Bytes iv, Bytes data, bool encrypt) {
        EVP_CIPHER*& cipher = m_ciphers[name];
        if (cipher == nullptr) {
            cipher = EVP_CIPHER_fetch(nullptr, name.c_str(), nullptr);
        }
        if (cipher == nullptr || data.size() % 8 != 0 ||
            static_cast<int>(key.size()) != EVP_CIPHER_get_key_length(cipher)) {
            ADD_FAILURE() << "cannot run " << name;
            return {};
        }
        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
        ByteString out(data.size() + 8);
        int n = 0;
        int tail = 0;
        const bool ok =
            ctx &&
            EVP_CipherInit_ex2(ctx.get(), cipher, key.data(), iv.empty() ? nullptr : iv.data(),
                               encrypt ? 1 : 0, nullptr) == 1 &&
            EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
            EVP_CipherUpdate(ctx.get(), out.data(), &n, data.data(), static_cast<int>(data.size())) == 1 &&
            EVP_CipherFinal_ex(ctx.get(), out.data() + n, &tail) == 1;
        if (!ok) {
            ADD_FAILURE() << name << " failed";
            return {};
        }
        out.resize(static_cast<std::size_t>(n + tail));
        return out;
    }

private:
    OSSL_PROVIDER* m_legacy = nullptr;
    OSSL_PROVIDER* m_default = nullptr;
    std::map<std::string, EVP_CIPHER*> m_ciphers;
};

class DesAgainstOpenSsl : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_openssl = new OpenSslCiphers; }
    static void TearDownTestSuite() {
        delete s_openssl;
        s_openssl = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_openssl->Ready()) << "OpenSSL legacy or default provider missing";
        m_random.seed(m_seed);
    }

    ByteString RandomBytes(std::size_t n) { return test::RandomBytes(m_random, n); }
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(m_random() % n); }

    // Mostly well-formed vector texts, sometimes mixed case, of another length or with a bad
    // pair; returns the text and the bytes it stands for, worked out here on their own.
    std::pair<std::string, ByteString> RandomIvText() {
        static const char kDigits[] = "0123456789ABCDEFabcdef";
        std::string text;
        const std::size_t length = Below(10) == 0 ? Below(20) : 16;
        for (std::size_t i = 0; i < length; ++i) {
            text += kDigits[Below(22)];
        }
        if (length == 16 && Below(8) == 0) {
            text[Below(16)] = "G Zx-"[Below(5)];
        }
        ByteString iv(8, 0);
        if (text.size() == 16) {
            for (std::size_t p = 0; p < 8; ++p) {
                const std::string pair = text.substr(2 * p, 2);
                if (pair.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos) {
                    iv[p] = static_cast<std::uint8_t>(std::stoi(pair, nullptr, 16));
                }
            }
        }
        return {text, iv};
    }

    static ByteString ZeroCompleted(Bytes data) {
        ByteString out(data.begin(), data.end());
        out.resize((out.size() + 7) / 8 * 8, 0);
        return out;
    }

    static std::string Trace(std::uint64_t seed, int round) {
        return test::SeedTrace(seed) + ", round " + std::to_string(round);
    }

    static OpenSslCiphers* s_openssl;
    const std::uint64_t m_seed = test::TestSeed();
    std::mt19937_64 m_random;
};

OpenSslCiphers* DesAgainstOpenSsl::s_openssl = nullptr;

TEST_F(DesAgainstOpenSsl, CipherOperations) {
    SCOPED_TRACE(test::SeedTrace(m_seed));
    int mismatches = 0;
    for (int round = 0; round < kRounds && mismatches < 10; ++round) {
        const ByteString data = RandomBytes(Below(101));
        const ByteString key = RandomBytes(24);
        const auto [ivText, iv] = RandomIvText();
        const bool encrypt = Below(2) == 0;
        const ByteString whole = ZeroCompleted(data);
        const Bytes a(key.data(), 8);
        const Bytes ab(key.data(), 16);
        const Bytes abc(key.data(), 24);
        // Three-key ECB takes Key C as OpenSSL's first key.
        const ByteString cba = Concat(Bytes(key.data() + 16, 8), Bytes(key.data() + 8, 8), a);
        const struct {
            const char* ours;
            const char* theirs;
            Bytes key;
            Bytes theirKey;
            Bytes iv;
        } runs[] = {
            {"DesEcb", "DES-ECB", a, a, {}},
            {"DesCbc", "DES-CBC", a, a, iv},
            {"TripleDesEcb2Key", "DES-EDE-ECB", ab, ab, {}},
            {"TripleDesEcb3Key", "DES-EDE3-ECB", abc, cba, {}},
            {"TripleDesCbc2Key", "DES-EDE-CBC", ab, ab, iv},
            {"TripleDesCbc3Key", "DES-EDE3-CBC", abc, abc, iv},
        };
        for (const auto& run : runs) {
            const DesOperation& op =
                *std::find_if(AllDesOperations().begin(), AllDesOperations().end(),
                              [&](const DesOperation& o) { return std::string(o.name) == run.ours; });
            const ByteString ours = op.run(data, run.key, encrypt, ivText);
            const ByteString theirs = s_openssl->Run(run.theirs, run.theirKey, run.iv, whole, encrypt);
            if (ours != theirs) {
                ++mismatches;
                ADD_FAILURE() << Trace(m_seed, round) << ": " << run.ours
                              << (encrypt ? " encrypt" : " decrypt") << " key " << BytesToHex(run.key)
                              << " iv \"" << ivText << "\" data " << BytesToHex(data) << "\n ours   "
                              << BytesToHex(ours) << "\n theirs " << BytesToHex(theirs);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Retail MAC: DES-CBC under K over all blocks but the last, then DES-EDE-ECB under K | K' of the
// last block XOR the chain. The DES signature is the last block of DES-CBC under a zero vector.
TEST_F(DesAgainstOpenSsl, MacOperations) {
    SCOPED_TRACE(test::SeedTrace(m_seed));
    int mismatches = 0;
    for (int round = 0; round < kRounds && mismatches < 10; ++round) {
        const ByteString data = RandomBytes(Below(101));
        const ByteString key = RandomBytes(16);
        const auto [icvText, icv] = RandomIvText();
        const Bytes k(key.data(), 8);

        ByteString padded = Concat(data, ByteString{0x80});
        padded = ZeroCompleted(padded);
        const ByteString head =
            s_openssl->Run("DES-CBC", k, icv, Bytes(padded).first(padded.size() - 8), true);
        ByteString last(padded.end() - 8, padded.end());
        const ByteString chain = head.empty() ? icv : ByteString(head.end() - 8, head.end());
        for (std::size_t i = 0; i < 8; ++i) {
            last[i] ^= chain[i];
        }
        const ByteString expectedEmv = s_openssl->Run("DES-EDE-ECB", key, {}, last, true);
        const ByteString emv = EmvMac(data, FixedKey<8>(k), FixedKey<16>(key), icvText);

        const ByteString cbc = s_openssl->Run("DES-CBC", k, ByteString(8, 0), ZeroCompleted(data), true);
        const ByteString expectedSignature =
            cbc.empty() ? ByteString(8, 0) : ByteString(cbc.end() - 8, cbc.end());
        const ByteString signature = DesSignature(data, FixedKey<8>(k));

        if (emv != expectedEmv || signature != expectedSignature) {
            ++mismatches;
            ADD_FAILURE() << Trace(m_seed, round) << ": key " << BytesToHex(key) << " icv \"" << icvText
                          << "\" data " << BytesToHex(data) << "\n EmvMac       " << BytesToHex(emv) << " / "
                          << BytesToHex(expectedEmv) << "\n DesSignature " << BytesToHex(signature) << " / "
                          << BytesToHex(expectedSignature);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
} // namespace rz::test
