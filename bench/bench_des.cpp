// DES, three-key triple DES ECB and two-key triple DES CBC on 1 MiB, beside OpenSSL's EVP ciphers.

#include "ciphers/des.h"

#include "bench/bench_support.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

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

template <typename Run> void Ours(benchmark::State& state, Run run) {
    for (auto _ : state) {
        rz::ByteString out = run(Input());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}

// The same shape as ours: key set-up and a new output buffer on every call.
void OpenSsl(benchmark::State& state, const char* name, bool withIv) {
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
    if (cipher == nullptr) {
        state.SkipWithError("cipher not available");
        return;
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    const rz::ByteString& in = Input();
    for (auto _ : state) {
        rz::ByteString out(kSize + 8);
        int n = 0;
        int tail = 0;
        EVP_CipherInit_ex2(ctx.get(), cipher, kKey, withIv ? kIv : nullptr, 1, nullptr);
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
        EVP_CipherUpdate(ctx.get(), out.data(), &n, in.data(), static_cast<int>(in.size()));
        EVP_CipherFinal_ex(ctx.get(), out.data() + n, &tail);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
    EVP_CIPHER_free(cipher);
}

struct Pair {
    const char* label;
    const char* openssl;
};

constexpr Pair kPairs[] = {
    {"DesEcb", "DES-ECB"},
    {"TripleDesEcb3Key", "DES-EDE3-ECB"},
    {"TripleDesCbc2Key", "DES-EDE-CBC"},
};

} // namespace

int main(int argc, char** argv) {
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER* deflt = OSSL_PROVIDER_load(nullptr, "default");

    const std::span<const std::uint8_t, 24> key(kKey);
    benchmark::RegisterBenchmark("DesEcb/ours", [key](benchmark::State& s) {
        Ours(s, [key](const rz::ByteString& in) { return rz::DesEcb(in, key.first<8>(), true); });
    });
    benchmark::RegisterBenchmark("DesEcb/openssl", [](benchmark::State& s) { OpenSsl(s, "DES-ECB", false); });
    benchmark::RegisterBenchmark("TripleDesEcb3Key/ours", [key](benchmark::State& s) {
        Ours(s, [key](const rz::ByteString& in) { return rz::TripleDesEcb3Key(in, key, true); });
    });
    // Ours applies the third key block first in three-key ECB; the speed does not depend on it.
    benchmark::RegisterBenchmark("TripleDesEcb3Key/openssl",
                                 [](benchmark::State& s) { OpenSsl(s, "DES-EDE3-ECB", false); });
    benchmark::RegisterBenchmark("TripleDesCbc2Key/ours", [key](benchmark::State& s) {
        Ours(s, [key](const rz::ByteString& in) {
            return rz::TripleDesCbc2Key(in, key.first<16>(), true, "1234567890ABCDEF");
        });
    });
    benchmark::RegisterBenchmark("TripleDesCbc2Key/openssl",
                                 [](benchmark::State& s) { OpenSsl(s, "DES-EDE-CBC", true); });

    const int status = rz::bench::RunAndSummarize(argc, argv, [](const rz::bench::RunCollector& reporter) {
        std::printf("\nThroughput, ours / OpenSSL (1 MiB, encrypt):\n");
        for (const Pair& pair : kPairs) {
            const double ours = reporter.Rate(std::string(pair.label) + "/ours");
            const double theirs = reporter.Rate(std::string(pair.label) + "/openssl");
            if (ours > 0 && theirs > 0) {
                std::printf("  %-18s %8.1f MiB/s vs %-13s %8.1f MiB/s  ratio %.2f\n", pair.label,
                            ours / (1 << 20), pair.openssl, theirs / (1 << 20), ours / theirs);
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
