// Modular power and prime generation of TBigInt beside OpenSSL's BIGNUM in the same run.
#include "core/cpu_features.h"
#include "rsa/bigint.h"
#include "rsa/bigint_mont.h"

#include "bench/bench_support.h"

#include <benchmark/benchmark.h>
#include <openssl/bn.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using rz::ByteString;
using rz::TBigInt;

// Set by --without_mulx: the summary then compares the portable kernels.
bool g_withoutMulx = false;

struct BnFree {
    void operator()(BIGNUM* b) const { BN_free(b); }
};
struct CtxFree {
    void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

// A fixed odd modulus with its top bit set, a base below it and an exponent of full length.
struct PowerInput {
    ByteString modulus, base, exponent;
};

PowerInput MakeInput(int bytes) {
    std::mt19937_64 rng(static_cast<std::uint64_t>(bytes) * 7919);
    PowerInput in;
    for (auto* v : {&in.modulus, &in.base, &in.exponent}) {
        v->resize(static_cast<std::size_t>(bytes));
        for (auto& b : *v) {
            b = static_cast<std::uint8_t>(rng());
        }
    }
    in.modulus.front() |= 1; // least significant byte first
    in.modulus.back() |= 0x80;
    in.base.back() &= 0x7F;
    in.exponent.back() |= 0x80;
    return in;
}

Bn BnFromLittle(const ByteString& b) {
    return Bn(BN_lebin2bn(b.data(), static_cast<int>(b.size()), nullptr));
}

void BM_ModPower_Ours(benchmark::State& state) {
    const int bits = static_cast<int>(state.range(0));
    const PowerInput in = MakeInput(bits / 8);
    const TBigInt m = TBigInt::FromByteString(in.modulus);
    const TBigInt b = TBigInt::FromByteString(in.base);
    const TBigInt e = TBigInt::FromByteString(in.exponent);
    for (auto _ : state) {
        TBigInt r = TBigInt::ModPower(b, e, m);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ModPower_OpenSSL(benchmark::State& state) {
    const int bits = static_cast<int>(state.range(0));
    const PowerInput in = MakeInput(bits / 8);
    const Bn m = BnFromLittle(in.modulus);
    const Bn b = BnFromLittle(in.base);
    const Bn e = BnFromLittle(in.exponent);
    const Bn r(BN_new());
    std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
    for (auto _ : state) {
        BN_mod_exp(r.get(), b.get(), e.get(), m.get(), ctx.get());
        benchmark::DoNotOptimize(r.get());
    }
    state.SetItemsProcessed(state.iterations());
}

// Primes of the given bits with 50 Miller-Rabin iterations, as the window asks for.
void BM_RandomPrime_Ours(benchmark::State& state) {
    const int bits = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TBigInt p = TBigInt::MakeRandomPrime(bits / 8, 50);
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RandomPrime_OpenSSL(benchmark::State& state) {
    const int bits = static_cast<int>(state.range(0));
    const Bn p(BN_new());
    for (auto _ : state) {
        BN_generate_prime_ex(p.get(), bits, 0, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(p.get());
    }
    state.SetItemsProcessed(state.iterations());
}

// The arithmetic of one 1024-bit key pair: two 512-bit primes, E and D.
void BM_KeyPair1024_Ours(benchmark::State& state) {
    const TBigInt one = TBigInt::FromNumber(1);
    for (auto _ : state) {
        TBigInt d;
        for (;;) {
            const TBigInt p = TBigInt::MakeRandomPrime(64, 50);
            const TBigInt q = TBigInt::MakeRandomPrime(64, 50);
            if (p == q) {
                continue;
            }
            const TBigInt phi = (p - one) * (q - one);
            const TBigInt e = TBigInt::MakePublicExponent();
            if (TBigInt::ModInverse(e, phi, d)) {
                break;
            }
        }
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations());
}

// One Montgomery product or square of each kernel, by limb count and path (0 portable, 1 MULX/ADX).
template <bool Square> void BM_MontKernel(benchmark::State& state) {
    using rz::limbs::Limb;
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto path = state.range(1) != 0 ? rz::limbs::MontPath::Mulx : rz::limbs::MontPath::Portable;
    if (path == rz::limbs::MontPath::Mulx && !rz::CpuSupports(rz::CpuFeature::MulxAdx)) {
        state.SkipWithError("no MULX/ADX");
        return;
    }
    std::mt19937_64 rng(n);
    std::vector<Limb> m(n), a(n), b(n);
    for (std::size_t i = 0; i < n; ++i) {
        m[i] = rng();
        a[i] = rng();
        b[i] = rng();
    }
    m[0] |= 1;
    m[n - 1] |= Limb{1} << 63;
    a[n - 1] >>= 1;
    b[n - 1] >>= 1;
    const rz::limbs::Montgomery ctx(m.data(), n, path);
    for (auto _ : state) {
        if (Square) {
            ctx.Sqr(a.data(), a.data());
        } else {
            ctx.Mul(a.data(), a.data(), b.data());
        }
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// OpenSSL's Montgomery product and square (BN_mod_mul_montgomery) on the same kind of numbers.
template <bool Square> void BM_MontKernel_OpenSSL(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::mt19937_64 rng(n);
    ByteString m(n * 8), a(n * 8), b(n * 8);
    for (std::size_t i = 0; i < n * 8; ++i) {
        m[i] = static_cast<std::uint8_t>(rng());
        a[i] = static_cast<std::uint8_t>(rng());
        b[i] = static_cast<std::uint8_t>(rng());
    }
    m.front() |= 1;
    m.back() |= 0x80;
    a.back() &= 0x7F;
    b.back() &= 0x7F;
    const Bn bm = BnFromLittle(m), ba = BnFromLittle(a), bb = BnFromLittle(b);
    std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
    BN_MONT_CTX* mont = BN_MONT_CTX_new();
    BN_MONT_CTX_set(mont, bm.get(), ctx.get());
    for (auto _ : state) {
        BN_mod_mul_montgomery(ba.get(), ba.get(), Square ? ba.get() : bb.get(), mont, ctx.get());
        benchmark::DoNotOptimize(ba.get());
    }
    BN_MONT_CTX_free(mont);
    state.SetItemsProcessed(state.iterations());
}

void KernelArgs(benchmark::internal::Benchmark* b) {
    for (const int n : {2, 4, 8, 16, 32, 12}) {
        for (const int path : {0, 1}) {
            b->Args({n, path});
        }
    }
}

// Ours and OpenSSL's side by side at each size, so that both meet the same load on a shared machine.
BENCHMARK_TEMPLATE(BM_MontKernel, false)->Apply(KernelArgs);
BENCHMARK_TEMPLATE(BM_MontKernel, true)->Apply(KernelArgs);
BENCHMARK_TEMPLATE(BM_MontKernel_OpenSSL, false)->Arg(8)->Arg(16)->Arg(32);
BENCHMARK_TEMPLATE(BM_MontKernel_OpenSSL, true)->Arg(8)->Arg(16)->Arg(32);
BENCHMARK(BM_ModPower_Ours)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModPower_OpenSSL)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModPower_Ours)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModPower_OpenSSL)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModPower_Ours)->Arg(2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModPower_OpenSSL)->Arg(2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RandomPrime_Ours)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RandomPrime_OpenSSL)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_KeyPair1024_Ours)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// One line of the summary: CPU times of ours and OpenSSL's in milliseconds and OpenSSL's over ours.
void PrintPair(const rz::bench::RunCollector& runs, const std::string& label, const std::string& ours,
               const std::string& theirs) {
    const double a = runs.Get(ours).cpuSeconds;
    const double b = runs.Get(theirs).cpuSeconds;
    if (a > 0 && b > 0) {
        std::printf("  %-16s ours %10.3f ms, OpenSSL %10.3f ms, speed %.2f\n", label.c_str(), a * 1e3,
                    b * 1e3, b / a);
    }
}

// CPU time per operation (the fastest repetition with --benchmark_repetitions), since the machine is
// shared and wall time swings with its load.
void PrintSummary(const rz::bench::RunCollector& runs) {
    std::printf("\nSummary (CPU time per operation; speed = OpenSSL time / ours, above 1 means faster):\n");
    for (const int bits : {512, 1024, 2048}) {
        const std::string arg = "/" + std::to_string(bits);
        PrintPair(runs, "modpow " + std::to_string(bits) + " bits", "BM_ModPower_Ours" + arg,
                  "BM_ModPower_OpenSSL" + arg);
    }
    for (const int bits : {512, 1024}) {
        const std::string arg = "/" + std::to_string(bits);
        PrintPair(runs, "prime " + std::to_string(bits) + " bits", "BM_RandomPrime_Ours" + arg,
                  "BM_RandomPrime_OpenSSL" + arg);
    }
    for (const int n : {8, 16, 32}) {
        for (const char* what : {"false", "true"}) {
            const std::string args = "/" + std::to_string(n);
            const double ours =
                runs.Get(std::string("BM_MontKernel<") + what + ">" + args + (g_withoutMulx ? "/0" : "/1"))
                    .cpuSeconds;
            const double theirs =
                runs.Get(std::string("BM_MontKernel_OpenSSL<") + what + ">" + args).cpuSeconds;
            if (ours > 0 && theirs > 0) {
                std::printf("  Montgomery %-7s %2d limbs: ours %8.1f ns, OpenSSL %8.1f ns, speed %.2f\n",
                            std::string(what) == "true" ? "square" : "product", n, ours * 1e9, theirs * 1e9,
                            theirs / ours);
            }
        }
    }
    if (const double pair = runs.Get("BM_KeyPair1024_Ours").cpuSeconds; pair > 0) {
        std::printf("  1024-bit key pair arithmetic (two 512-bit primes, 50 iterations): %.1f ms\n",
                    pair * 1e3);
    }
}

} // namespace

int main(int argc, char** argv) {
    g_withoutMulx = rz::bench::WithoutMulx(argc, argv);
    return rz::bench::RunAndSummarize(argc, argv, PrintSummary);
}
