#pragma once

#include "core/cpu_features.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rz::bench {

// n bytes of a fixed pattern that repeats nowhere near a block's length.
inline std::vector<std::uint8_t> PatternBytes(std::size_t n) {
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<std::uint8_t>(i * 131 + (i >> 8));
    }
    return out;
}

// Console output as usual, and every benchmark's figures kept by its registered name (and its
// arguments, as "name/arg") for the ratios printed after the run. With --benchmark_repetitions the
// repetition with the least CPU time stands for the benchmark: on a shared machine the slower ones only
// measure the load of others. When only aggregates are reported, the median stands for it.
class RunCollector : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double bytesPerSecond = 0;
        double wallSeconds = 0;
        double cpuSeconds = 0;
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && run.run_type != Run::RT_Iteration) {
                continue;
            }
            const std::string name =
                run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            Figures f;
            if (const auto it = run.counters.find("bytes_per_second"); it != run.counters.end()) {
                f.bytesPerSecond = it->second.value;
            }
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            f.wallSeconds = run.GetAdjustedRealTime() / unit;
            f.cpuSeconds = run.GetAdjustedCPUTime() / unit;
            const auto it = m_figures.find(name);
            if (median) {
                if (m_fromRuns.count(name) == 0) {
                    m_figures[name] = f;
                }
            } else if (m_fromRuns.insert(name).second || it == m_figures.end() ||
                       f.cpuSeconds < it->second.cpuSeconds) {
                m_figures[name] = f;
            }
        }
    }

    // Zero figures for a benchmark that did not run.
    Figures Get(const std::string& name) const {
        const auto it = m_figures.find(name);
        return it == m_figures.end() ? Figures{} : it->second;
    }
    double Rate(const std::string& name) const { return Get(name).bytesPerSecond; }

private:
    std::map<std::string, Figures> m_figures;
    std::set<std::string> m_fromRuns; // names with figures from single repetitions
};

// OpenSSL's capability setting for a processor without MULX/ADX: its second word without BMI1, BMI2 and
// ADX (bits 3, 8, 19) and without AVX-512 F, DQ, IFMA, BW and VL (bits 16, 17, 21, 30, 31), since every
// processor with AVX-512 has BMI2 and ADX (OpenSSL's 2048-bit private operation takes an IFMA path).
// AVX2 stays, as on processors with AVX2 and without ADX.
inline constexpr const char* kOpenSslWithoutMulx = ":~0xC02B0108";

// The option --without_mulx compares the paths of a processor without MULX/ADX: our portable Montgomery
// kernels, and OpenSSL with OPENSSL_ia32cap as above. OpenSSL reads the variable when it starts, so the
// program runs itself again with it set. Takes the option out of the arguments; returns whether it was
// given.
inline bool WithoutMulx(int& argc, char** argv) {
    int at = 1;
    while (at < argc && std::strcmp(argv[at], "--without_mulx") != 0) {
        ++at;
    }
    if (at == argc) {
        return false;
    }
    const char* current = std::getenv("OPENSSL_ia32cap");
    if (current == nullptr || std::strcmp(current, kOpenSslWithoutMulx) != 0) {
        setenv("OPENSSL_ia32cap", kOpenSslWithoutMulx, 1);
        execv("/proc/self/exe", argv);
        std::perror("execv");
        std::exit(1);
    }
    for (; at + 1 < argc; ++at) {
        argv[at] = argv[at + 1];
    }
    argv[--argc] = nullptr;
    CpuUse(CpuFeature::MulxAdx, false);
    std::printf("Without MULX/ADX: our portable kernels; OpenSSL with OPENSSL_ia32cap=%s\n",
                kOpenSslWithoutMulx);
    return true;
}

// Runs the registered benchmarks with the command line's options, then hands their figures to
// `summary`. Returns main's exit status.
template <typename Summary> int RunAndSummarize(int argc, char** argv, Summary&& summary) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RunCollector runs;
    benchmark::RunSpecifiedBenchmarks(&runs);
    benchmark::Shutdown();
    summary(runs);
    return 0;
}

} // namespace rz::bench
