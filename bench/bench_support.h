#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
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
