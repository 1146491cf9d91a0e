// DES and triple DES (two and three keys) in ECB and CBC, both directions, on 1 MiB, beside OpenSSL's
// EVP ciphers in the same run.

#include "ciphers/block_modes.h"
#include "ciphers/des.h"
#include "ciphers/des_block.h"

#include "bench/bench_support.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using rz::Direction;

constexpr std::size_t kSize = 1 << 20;

const rz::ByteString& Input() {
    static const rz::ByteString data = [] {
        rz::ByteString d(kSize);
        std::uint32_t x = 0x12345678u;
        for (auto& b : d) {
            x = x * 1664525u + 1013904223u;
            b = static_cast<std::uint8_t>(x >> 24);
        }
        return d;
    }();
    return data;
}

constexpr std::uint8_t kKey[24] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xFE, 0xDC, 0xBA, 0x98,
                                   0x76, 0x54, 0x32, 0x10, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67};
constexpr std::uint8_t kIv[8] = {0x12, 0x34, 0x56, 0x78, 0x90, 0xAB, 0xCD, 0xEF};

const std::span<const std::uint8_t, 24> kKeySpan(kKey);
const std::span<const std::uint8_t, 8> kIvSpan(kIv);

// One operation of ours: the program's call, key set-up and a new output buffer included.
using OursFn = std::function<rz::ByteString(const rz::ByteString&, Direction)>;

struct Cipher {
    const char* label;
    const char* openssl;
    bool withIv;
    OursFn ours;
};

const std::vector<Cipher>& Ciphers() {
    static const std::vector<Cipher> ciphers = {
        {"DES ECB", "DES-ECB", false,
         [](const rz::ByteString& in, Direction d) { return rz::DesEcb(in, kKeySpan.first<8>(), d); }},
        // Single DES in CBC through the mode template over the DES block.
        {"DES CBC", "DES-CBC", true,
         [](const rz::ByteString& in, Direction d) {
             return rz::CbcBytes(rz::DesInit(kKeySpan.first<8>(), d), in, kIvSpan);
         }},
        {"3DES 2-key ECB", "DES-EDE-ECB", false,
         [](const rz::ByteString& in, Direction d) {
             return rz::TripleDesEcb2Key(in, kKeySpan.first<16>(), d);
         }},
        {"3DES 2-key CBC", "DES-EDE-CBC", true,
         [](const rz::ByteString& in, Direction d) {
             return rz::TripleDesCbc2Key(in, kKeySpan.first<16>(), d, kIvSpan);
         }},
        // Ours applies the third key first in three-key ECB; the speed does not depend on it.
        {"3DES 3-key ECB", "DES-EDE3-ECB", false,
         [](const rz::ByteString& in, Direction d) { return rz::TripleDesEcb3Key(in, kKeySpan, d); }},
        {"3DES 3-key CBC", "DES-EDE3-CBC", true,
         [](const rz::ByteString& in, Direction d) {
             return rz::TripleDesCbc3Key(in, kKeySpan, d, kIvSpan);
         }},
    };
    return ciphers;
}

void Ours(benchmark::State& state, const Cipher& cipher, Direction direction) {
    for (auto _ : state) {
        rz::ByteString out = cipher.ours(Input(), direction);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}

// The same shape as ours: key set-up and a new output buffer on every call.
void OpenSsl(benchmark::State& state, const Cipher& cipher, Direction direction) {
    EVP_CIPHER* evp = EVP_CIPHER_fetch(nullptr, cipher.openssl, nullptr);
    if (evp == nullptr) {
        state.SkipWithError("cipher not available");
        return;
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    const rz::ByteString& in = Input();
    const int encrypt = direction == Direction::Encrypt ? 1 : 0;
    for (auto _ : state) {
        rz::ByteString out(kSize + 8);
        int n = 0;
        int tail = 0;
        EVP_CipherInit_ex2(ctx.get(), evp, kKey, cipher.withIv ? kIv : nullptr, encrypt, nullptr);
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
        EVP_CipherUpdate(ctx.get(), out.data(), &n, in.data(), static_cast<int>(in.size()));
        EVP_CipherFinal_ex(ctx.get(), out.data() + n, &tail);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
    EVP_CIPHER_free(evp);
}

std::string Name(const Cipher& cipher, Direction direction) {
    return std::string(cipher.label) + (direction == Direction::Encrypt ? " encrypt" : " decrypt");
}

} // namespace

int main(int argc, char** argv) {
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER* deflt = OSSL_PROVIDER_load(nullptr, "default");

    for (const Cipher& cipher : Ciphers()) {
        for (const Direction direction : {Direction::Encrypt, Direction::Decrypt}) {
            const std::string name = Name(cipher, direction);
            benchmark::RegisterBenchmark((name + "/ours").c_str(), Ours, std::cref(cipher), direction);
            benchmark::RegisterBenchmark((name + "/openssl").c_str(), OpenSsl, std::cref(cipher), direction);
        }
    }

    const int status = rz::bench::RunAndSummarize(argc, argv, [](const rz::bench::RunCollector& reporter) {
        // Cycles of the clock the benchmark library reads (the nominal one) per 8-byte block.
        const double hz = benchmark::CPUInfo::Get().cycles_per_second;
        const auto cycles = [hz](double rate) { return hz * 8 / rate; };
        std::printf("\nThroughput, ours / OpenSSL (1 MiB), and cycles per block at %.2f GHz:\n", hz / 1e9);
        for (const Cipher& cipher : Ciphers()) {
            for (const Direction direction : {Direction::Encrypt, Direction::Decrypt}) {
                const std::string name = Name(cipher, direction);
                const double ours = reporter.Rate(name + "/ours");
                const double theirs = reporter.Rate(name + "/openssl");
                if (ours > 0 && theirs > 0) {
                    std::printf(
                        "  %-24s %8.1f MiB/s vs %-13s %8.1f MiB/s  ratio %.2f  cycles %6.1f vs %6.1f\n",
                        name.c_str(), ours / (1 << 20), cipher.openssl, theirs / (1 << 20), ours / theirs,
                        cycles(ours), cycles(theirs));
                }
            }
        }
    });

    if (legacy != nullptr) {
        OSSL_PROVIDER_unload(legacy);
    }
    if (deflt != nullptr) {
        OSSL_PROVIDER_unload(deflt);
    }
    return status;
}
