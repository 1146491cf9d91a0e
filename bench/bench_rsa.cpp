// RSA key pairs and the block power beside OpenSSL in the same run: MakeKeyPair against OpenSSL's
// RSA key generation, ModPower and RsaBlockPower against BN_mod_exp on the same numbers.

#include "rsa/bigint.h"
#include "rsa/rsa_components.h"
#include "rsa/rsa_crt.h"

#include "bench/bench_support.h"

#include <benchmark/benchmark.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

using rz::TAsymKeySize;
using rz::TBigInt;

constexpr int kKeyGenRuns = 31;
constexpr std::uint8_t kIterations = 20;

struct BnDeleter {
    void operator()(BIGNUM* b) const { BN_free(b); }
};
using Bn = std::unique_ptr<BIGNUM, BnDeleter>;

Bn ToBn(const TBigInt& x) {
    const rz::ByteString le = x.ToBytes();
    const rz::ByteString be(le.rbegin(), le.rend());
    return Bn(BN_bin2bn(be.data(), static_cast<int>(be.size()), nullptr));
}

rz::ByteString RandomBytes(std::mt19937_64& rng, std::size_t n) {
    rz::ByteString out(n);
    for (auto& b : out) {
        b = static_cast<std::uint8_t>(rng());
    }
    return out;
}

// Odd modulus with its top bit set, a base below it and a full-length exponent.
struct PowerOperands {
    TBigInt base, exponent, modulus;
};

PowerOperands MakeOperands(int bits) {
    std::mt19937_64 rng(static_cast<std::uint64_t>(bits));
    const auto n = static_cast<std::size_t>(bits / 8);
    rz::ByteString m = RandomBytes(rng, n);
    m[0] |= 1;
    m[n - 1] |= 0x80;
    rz::ByteString b = RandomBytes(rng, n);
    b[n - 1] &= 0x7F;
    rz::ByteString e = RandomBytes(rng, n);
    e[n - 1] |= 0x80;
    PowerOperands ops{TBigInt::FromByteString(b), TBigInt::FromByteString(e), TBigInt::FromByteString(m)};
    ops.base.Normalize();
    return ops;
}

void OursModPower(benchmark::State& state, int bits) {
    const PowerOperands ops = MakeOperands(bits);
    for (auto _ : state) {
        benchmark::DoNotOptimize(TBigInt::ModPower(ops.base, ops.exponent, ops.modulus));
    }
    state.SetItemsProcessed(state.iterations());
}

void OpenSslModExp(benchmark::State& state, const TBigInt& base, const TBigInt& exponent,
                   const TBigInt& modulus) {
    const Bn b = ToBn(base), e = ToBn(exponent), m = ToBn(modulus);
    Bn r(BN_new());
    BN_CTX* ctx = BN_CTX_new();
    for (auto _ : state) {
        BN_mod_exp(r.get(), b.get(), e.get(), m.get(), ctx);
        benchmark::DoNotOptimize(r.get());
    }
    BN_CTX_free(ctx);
    state.SetItemsProcessed(state.iterations());
}

void OpenSslModPower(benchmark::State& state, int bits) {
    const PowerOperands ops = MakeOperands(bits);
    OpenSslModExp(state, ops.base, ops.exponent, ops.modulus);
}

const rz::TRsaKeyPair& BenchKeyPair(TAsymKeySize size) {
    static std::map<TAsymKeySize, rz::TRsaKeyPair> pairs;
    auto it = pairs.find(size);
    if (it == pairs.end()) {
        it = pairs.emplace(size, rz::MakeKeyPair(size, kIterations)).first;
    }
    return it->second;
}

// A block below the modulus, as deciphering meets it.
TBigInt BenchBlock(TAsymKeySize size) {
    std::mt19937_64 rng(7);
    rz::ByteString block = RandomBytes(rng, static_cast<std::size_t>(rz::KeyBytes(size)));
    block.back() = 0x1F;
    return TBigInt::FromByteString(block);
}

void OursRsaBlockPower(benchmark::State& state, TAsymKeySize size) {
    const rz::TRsaKey& key = *BenchKeyPair(size).privateKey;
    const TBigInt block = BenchBlock(size);
    for (auto _ : state) {
        TBigInt x = block;
        rz::RsaBlockPower(x, key, true);
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations());
}

void OpenSslRsaBlockPower(benchmark::State& state, TAsymKeySize size) {
    const rz::TRsaKey& key = *BenchKeyPair(size).privateKey;
    OpenSslModExp(state, BenchBlock(size), key.Exponent(), key.Modulus());
}

// The private operation of a generated key (primes known) and of the same numbers without them.
void OursPrivate(benchmark::State& state, TAsymKeySize size, bool crt) {
    const rz::TRsaKey& generated = *BenchKeyPair(size).privateKey;
    rz::TRsaKey plain(size);
    plain.Modulus() = generated.Modulus();
    plain.Exponent() = generated.Exponent();
    const rz::TRsaKey& key = crt ? generated : plain;
    if (key.UsesCrt() != crt) {
        state.SkipWithError("the key does not take the intended path");
    }
    const TBigInt block = BenchBlock(size);
    for (auto _ : state) {
        benchmark::DoNotOptimize(key.Power(block));
    }
    state.SetItemsProcessed(state.iterations());
}

// OpenSSL's raw private decryption of block (bytes long) with the key.
void OpenSslDecrypt(benchmark::State& state, EVP_PKEY* pkey, const TBigInt& block, int bytes) {
    EVP_PKEY_CTX* ctx = pkey != nullptr ? EVP_PKEY_CTX_new(pkey, nullptr) : nullptr;
    if (ctx == nullptr || EVP_PKEY_decrypt_init(ctx) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING) != 1) {
        state.SkipWithError("OpenSSL decryption setup failed");
    }
    const rz::ByteString le = block.ToBytes(bytes);
    const rz::ByteString in(le.rbegin(), le.rend());
    rz::ByteString out(in.size());
    for (auto _ : state) {
        std::size_t length = out.size();
        EVP_PKEY_decrypt(ctx, out.data(), &length, in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
    }
    EVP_PKEY_CTX_free(ctx);
    state.SetItemsProcessed(state.iterations());
}

// OpenSSL's raw private decryption with the same numbers, primes included (its CRT path).
void OpenSslPrivate(benchmark::State& state, TAsymKeySize size) {
    const rz::TRsaKeyPair& pair = BenchKeyPair(size);
    const rz::TRsaKey& key = *pair.privateKey;
    const TBigInt p = key.P(), q = key.Q();
    const TBigInt dp = TBigInt::Remainder(key.Exponent(), p - TBigInt::FromNumber(1));
    const TBigInt dq = TBigInt::Remainder(key.Exponent(), q - TBigInt::FromNumber(1));
    TBigInt qInverse;
    TBigInt::ModInverse(q, p, qInverse);
    const Bn n = ToBn(key.Modulus()), e = ToBn(pair.publicKey->Exponent()), d = ToBn(key.Exponent()),
             bp = ToBn(p), bq = ToBn(q), bdp = ToBn(dp), bdq = ToBn(dq), bqi = ToBn(qInverse);
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, n.get());
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, e.get());
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_D, d.get());
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_FACTOR1, bp.get());
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_FACTOR2, bq.get());
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_EXPONENT1, bdp.get());
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_EXPONENT2, bdq.get());
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_COEFFICIENT1, bqi.get());
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
    EVP_PKEY_CTX* fromData = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* pkey = nullptr;
    if (fromData == nullptr || EVP_PKEY_fromdata_init(fromData) != 1 ||
        EVP_PKEY_fromdata(fromData, &pkey, EVP_PKEY_KEYPAIR, params) != 1) {
        state.SkipWithError("OpenSSL refused the key");
    }
    EVP_PKEY_CTX_free(fromData);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(bld);
    OpenSslDecrypt(state, pkey, BenchBlock(size), rz::KeyBytes(size));
    EVP_PKEY_free(pkey);
}

// Our keys stop at 1024 bits: a 2048-bit key pair from OpenSSL's generation, for the private operation
// by our CRT power and by OpenSSL's decryption on the same numbers.
struct WideKey {
    EVP_PKEY* pkey = nullptr;
    std::shared_ptr<const rz::TRsaCrt> crt;
    TBigInt block;
};

TBigInt FromBn(const BIGNUM* b) {
    rz::ByteString le(static_cast<std::size_t>(BN_num_bytes(b)));
    BN_bn2lebinpad(b, le.data(), static_cast<int>(le.size()));
    TBigInt x = TBigInt::FromByteString(le);
    x.Normalize();
    return x;
}

TBigInt KeyNumber(EVP_PKEY* pkey, const char* name) {
    BIGNUM* b = nullptr;
    EVP_PKEY_get_bn_param(pkey, name, &b);
    const Bn owned(b);
    return b != nullptr ? FromBn(b) : TBigInt();
}

const WideKey& Key2048() {
    static const WideKey key = [] {
        WideKey k;
        k.pkey = EVP_RSA_gen(2048);
        if (k.pkey != nullptr) {
            k.crt = rz::MakeRsaCrt(KeyNumber(k.pkey, OSSL_PKEY_PARAM_RSA_N),
                                   KeyNumber(k.pkey, OSSL_PKEY_PARAM_RSA_D),
                                   KeyNumber(k.pkey, OSSL_PKEY_PARAM_RSA_FACTOR1),
                                   KeyNumber(k.pkey, OSSL_PKEY_PARAM_RSA_FACTOR2));
        }
        std::mt19937_64 rng(7);
        rz::ByteString block = RandomBytes(rng, 256);
        block.back() = 0x1F;
        k.block = TBigInt::FromByteString(block);
        return k;
    }();
    return key;
}

void OursCrt2048(benchmark::State& state) {
    const WideKey& key = Key2048();
    if (key.crt == nullptr) {
        state.SkipWithError("no 2048-bit key");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(rz::RsaCrtPower(*key.crt, key.block));
    }
    state.SetItemsProcessed(state.iterations());
}

void OpenSslPrivate2048(benchmark::State& state) {
    const WideKey& key = Key2048();
    OpenSslDecrypt(state, key.pkey, key.block, 256);
}

void OursMakeKeyPair(benchmark::State& state, TAsymKeySize size) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(rz::MakeKeyPair(size, kIterations));
    }
    state.SetItemsProcessed(state.iterations());
}

void OpenSslKeyGen(benchmark::State& state, int bits) {
    for (auto _ : state) {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
        EVP_PKEY* key = nullptr;
        if (ctx == nullptr || EVP_PKEY_keygen_init(ctx) != 1 ||
            EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, bits) != 1 || EVP_PKEY_generate(ctx, &key) != 1) {
            state.SkipWithError("OpenSSL key generation failed");
        }
        EVP_PKEY_free(key);
        EVP_PKEY_CTX_free(ctx);
    }
    state.SetItemsProcessed(state.iterations());
}

struct Row {
    const char* what;
    int bits;
    std::string ours, openssl;
};

} // namespace

int main(int argc, char** argv) {
    rz::bench::WithoutMulx(argc, argv);
    std::vector<Row> rows;
    for (const auto& [size, bits] :
         {std::pair{TAsymKeySize::aks512, 512}, std::pair{TAsymKeySize::aks1024, 1024}}) {
        const std::string b = std::to_string(bits);
        const int n = bits; // captured by copy: clang 14 cannot capture a structured binding
        benchmark::RegisterBenchmark(("ModPower/" + b + "/ours").c_str(),
                                     [n](benchmark::State& s) { OursModPower(s, n); });
        benchmark::RegisterBenchmark(("ModPower/" + b + "/openssl").c_str(),
                                     [n](benchmark::State& s) { OpenSslModPower(s, n); });
        rows.push_back(
            {"ModPower (BN_mod_exp)", bits, "ModPower/" + b + "/ours", "ModPower/" + b + "/openssl"});

        const TAsymKeySize sz = size;
        benchmark::RegisterBenchmark(("RsaBlockPower/" + b + "/ours").c_str(),
                                     [sz](benchmark::State& s) { OursRsaBlockPower(s, sz); });
        benchmark::RegisterBenchmark(("RsaBlockPower/" + b + "/openssl").c_str(),
                                     [sz](benchmark::State& s) { OpenSslRsaBlockPower(s, sz); });
        rows.push_back({"RsaBlockPower, private key (BN_mod_exp)", bits, "RsaBlockPower/" + b + "/ours",
                        "RsaBlockPower/" + b + "/openssl"});

        benchmark::RegisterBenchmark(("Private/" + b + "/ours CRT").c_str(),
                                     [sz](benchmark::State& s) { OursPrivate(s, sz, true); });
        benchmark::RegisterBenchmark(("Private/" + b + "/ours plain").c_str(),
                                     [sz](benchmark::State& s) { OursPrivate(s, sz, false); });
        benchmark::RegisterBenchmark(("Private/" + b + "/openssl").c_str(),
                                     [sz](benchmark::State& s) { OpenSslPrivate(s, sz); });
        rows.push_back({"Private op, CRT (EVP_PKEY_decrypt raw)", bits, "Private/" + b + "/ours CRT",
                        "Private/" + b + "/openssl"});
        rows.push_back({"Private op, plain (EVP_PKEY_decrypt raw)", bits, "Private/" + b + "/ours plain",
                        "Private/" + b + "/openssl"});

        benchmark::RegisterBenchmark(("MakeKeyPair/" + b + "/ours").c_str(),
                                     [sz](benchmark::State& s) { OursMakeKeyPair(s, sz); })
            ->Iterations(1)
            ->Repetitions(kKeyGenRuns)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("MakeKeyPair/" + b + "/openssl").c_str(),
                                     [n](benchmark::State& s) { OpenSslKeyGen(s, n); })
            ->Iterations(1)
            ->Repetitions(kKeyGenRuns)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond);
        rows.push_back({"MakeKeyPair, t = 20 (median of 31)", bits, "MakeKeyPair/" + b + "/ours",
                        "MakeKeyPair/" + b + "/openssl"});
    }

    benchmark::RegisterBenchmark("ModPower/2048/ours", [](benchmark::State& s) { OursModPower(s, 2048); });
    benchmark::RegisterBenchmark("ModPower/2048/openssl",
                                 [](benchmark::State& s) { OpenSslModPower(s, 2048); });
    rows.push_back({"ModPower (BN_mod_exp)", 2048, "ModPower/2048/ours", "ModPower/2048/openssl"});
    benchmark::RegisterBenchmark("Private/2048/ours CRT", OursCrt2048);
    benchmark::RegisterBenchmark("Private/2048/openssl", OpenSslPrivate2048);
    rows.push_back(
        {"Private op, CRT (EVP_PKEY_decrypt raw)", 2048, "Private/2048/ours CRT", "Private/2048/openssl"});

    return rz::bench::RunAndSummarize(argc, argv, [&rows](const rz::bench::RunCollector& reporter) {
        std::printf(
            "\nTime per operation, ours / OpenSSL (below 1 means faster than OpenSSL); wall time, and CPU "
            "time in brackets (steadier on a shared machine):\n");
        for (const Row& row : rows) {
            const auto ours = reporter.Get(row.ours);
            const auto theirs = reporter.Get(row.openssl);
            if (ours.wallSeconds > 0 && theirs.wallSeconds > 0 && ours.cpuSeconds > 0 &&
                theirs.cpuSeconds > 0) {
                std::printf(
                    "  %-42s %4d bits: ours %9.4f ms, OpenSSL %9.4f ms, ratio %.2f  [CPU %9.4f / %9.4f ms, "
                    "ratio %.2f; speed OpenSSL/ours %.2f]\n",
                    row.what, row.bits, ours.wallSeconds * 1e3, theirs.wallSeconds * 1e3,
                    ours.wallSeconds / theirs.wallSeconds, ours.cpuSeconds * 1e3, theirs.cpuSeconds * 1e3,
                    ours.cpuSeconds / theirs.cpuSeconds, theirs.cpuSeconds / ours.cpuSeconds);
            }
        }
    });
}
