#include "core/cpu_features.h"

#include <array>
#include <atomic>
#include <cstddef>

#ifdef RZ_X86_KERNELS
#include <cpuid.h>
#endif

namespace rz {

namespace {

#ifdef RZ_X86_KERNELS
// CPUID leaf 1 (ECX) and leaf 7 sub-leaf 0 (EBX) bits.
constexpr unsigned kSsse3 = 1u << 9;
constexpr unsigned kSse41 = 1u << 19;
constexpr unsigned kAesNi = 1u << 25;
constexpr unsigned kPclmul = 1u << 1;
constexpr unsigned kBmi2 = 1u << 8;
constexpr unsigned kAdx = 1u << 19;
constexpr unsigned kShaNi = 1u << 29;
constexpr unsigned kOsXsave = 1u << 27;
constexpr unsigned kAvx = 1u << 28;
constexpr unsigned kAvx2 = 1u << 5;

bool Has(unsigned word, unsigned bits) {
    return (word & bits) == bits;
}

// The system saves the SSE and AVX register state (XCR0 bits 1 and 2).
bool YmmStateEnabled(unsigned leaf1c) {
    if (!Has(leaf1c, kOsXsave | kAvx)) {
        return false;
    }
    unsigned lo = 0;
    unsigned hi = 0;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (lo & 6u) == 6u;
}
#endif

bool Detect(CpuFeature feature) {
#ifdef RZ_X86_KERNELS
    unsigned a = 0, b = 0, leaf1c = 0, d = 0, leaf7b = 0;
    if (__get_cpuid(1, &a, &b, &leaf1c, &d) == 0) {
        return false;
    }
    if (__get_cpuid_max(0, nullptr) >= 7) {
        unsigned c7 = 0;
        __cpuid_count(7, 0, a, leaf7b, c7, d);
    }
    switch (feature) {
    case CpuFeature::Aes:
        return Has(leaf1c, kAesNi | kSse41);
    case CpuFeature::Sha:
        return Has(leaf7b, kShaNi) && Has(leaf1c, kSse41 | kSsse3);
    case CpuFeature::MulxAdx:
        return Has(leaf7b, kBmi2 | kAdx);
    case CpuFeature::Clmul:
        return Has(leaf1c, kPclmul | kSse41);
    case CpuFeature::Avx2:
        return Has(leaf7b, kAvx2) && YmmStateEnabled(leaf1c);
    }
#else
    (void)feature;
#endif
    return false;
}

constexpr std::size_t kFeatures = 5;

std::size_t IndexOf(CpuFeature feature) {
    return static_cast<std::size_t>(feature);
}

const std::array<bool, kFeatures>& Supported() {
    static const std::array<bool, kFeatures> supported = {
        Detect(CpuFeature::Aes), Detect(CpuFeature::Sha), Detect(CpuFeature::MulxAdx),
        Detect(CpuFeature::Clmul), Detect(CpuFeature::Avx2)};
    return supported;
}

std::array<std::atomic<bool>, kFeatures>& Enabled() {
    static std::array<std::atomic<bool>, kFeatures> enabled = {Supported()[0], Supported()[1], Supported()[2],
                                                               Supported()[3], Supported()[4]};
    return enabled;
}

} // namespace

bool CpuSupports(CpuFeature feature) {
    return Supported()[IndexOf(feature)];
}

bool CpuHas(CpuFeature feature) {
    return Enabled()[IndexOf(feature)].load(std::memory_order_relaxed);
}

bool CpuUse(CpuFeature feature, bool enable) {
    return Enabled()[IndexOf(feature)].exchange(enable && CpuSupports(feature));
}

} // namespace rz
