// Hexadecimal text in and out on 16 MiB of data, ours beside OpenSSL's hex conversions in the same
// run, with our/OpenSSL throughput ratios after the run (figures per byte of data). The "portable"
// rows run ours with the AVX2 kernels switched off.
#include "core/cpu_features.h"
#include "core/hex.h"

#include "bench/bench_support.h"

#include <benchmark/benchmark.h>
#include <openssl/crypto.h>

#include <cstdio>
#include <string>

namespace {

constexpr std::size_t kSize = 16 << 20;

const rz::ByteString& Data() {
    static const rz::ByteString data = rz::bench::PatternBytes(kSize);
    return data;
}

const std::string& HexText() {
    static const std::string text = rz::BytesToHex(Data());
    return text;
}

void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}

template <class Convert> void Run(benchmark::State& state, Convert convert) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(convert());
    }
    SetBytes(state);
}

// Ours on the portable loops.
template <void (*Ours)(benchmark::State&)> void Portable(benchmark::State& state) {
    const bool previous = rz::CpuUse(rz::CpuFeature::Avx2, false);
    Ours(state);
    rz::CpuUse(rz::CpuFeature::Avx2, previous);
}

void HexToBytesOurs(benchmark::State& state) {
    Run(state, [] { return rz::HexToBytes(HexText()); });
}

// Text as the command line's result is: sixteen spaced bytes a line.
void BytesToSpacedHexOurs(benchmark::State& state) {
    Run(state, [] { return rz::BytesToSpacedHex(Data(), "\r\n"); });
}

// OpenSSL's conversions into a result allocated at each run, as ours is.
void HexToBytesOpenSsl(benchmark::State& state) {
    Run(state, [] {
        rz::ByteString out(kSize);
        std::size_t length = 0;
        OPENSSL_hexstr2buf_ex(out.data(), out.size(), &length, HexText().c_str(), '\0');
        return out;
    });
}

void BytesToHexOurs(benchmark::State& state) {
    Run(state, [] { return rz::BytesToHex(Data()); });
}

void BytesToHexOpenSsl(benchmark::State& state) {
    Run(state, [] {
        std::string out(2 * kSize + 1, '\0');
        std::size_t length = 0;
        OPENSSL_buf2hexstr_ex(out.data(), out.size(), &length, Data().data(), Data().size(), '\0');
        return out;
    });
}

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("HexToBytes/Rizazovi", HexToBytesOurs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("HexToBytes/portable", Portable<HexToBytesOurs>)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("HexToBytes/OpenSSL", HexToBytesOpenSsl)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BytesToHex/Rizazovi", BytesToHexOurs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BytesToHex/portable", Portable<BytesToHexOurs>)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BytesToHex/OpenSSL", BytesToHexOpenSsl)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BytesToSpacedHex/Rizazovi", BytesToSpacedHexOurs)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BytesToSpacedHex/portable", Portable<BytesToSpacedHexOurs>)
        ->Unit(benchmark::kMillisecond);
    return rz::bench::RunAndSummarize(argc, argv, [](const rz::bench::RunCollector& runs) {
        std::printf("\n%-12s %12s %14s %10s\n", "16 MiB", "ours MB/s", "OpenSSL MB/s", "ours/OSSL");
        for (const char* name : {"HexToBytes", "BytesToHex"}) {
            const double ours = runs.Rate(std::string(name) + "/Rizazovi");
            const double openssl = runs.Rate(std::string(name) + "/OpenSSL");
            if (openssl > 0) {
                std::printf("%-12s %12.1f %14.1f %10.3f  (portable %.1f MB/s)\n", name, ours / 1e6,
                            openssl / 1e6, ours / openssl, runs.Rate(std::string(name) + "/portable") / 1e6);
            }
        }
    });
}
