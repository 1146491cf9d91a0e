#pragma once

// The one place that asks the processor what it can do. Every hardware path (the AES and SHA
// instructions, the MULX/ADX Montgomery kernels, CRC folding, the AVX2 table scan) is chosen through CpuHas,
// so that tests and benchmarks can switch a feature off and compare both paths.

// Defined where the x86 kernels (the *_x86.cpp files) are compiled in.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define RZ_X86_KERNELS 1
#endif

namespace rz {

enum class CpuFeature {
    Aes,     // AES-NI with SSE4.1
    Sha,     // the SHA extensions with SSE4.1 and SSSE3
    MulxAdx, // BMI2 (MULX) and ADX (ADCX/ADOX)
    Clmul,   // carry-less multiplication (PCLMULQDQ) with SSE4.1
    Avx2,    // AVX2 with the 256-bit registers enabled by the system
};

// True when the processor has the feature, whatever its setting.
bool CpuSupports(CpuFeature feature);
// True when the processor has the feature and it is switched on (the default).
bool CpuHas(CpuFeature feature);
// Switches a feature on or off for the paths chosen from now on; it stays off where the processor
// lacks it. Returns the previous setting.
bool CpuUse(CpuFeature feature, bool enable);

} // namespace rz
