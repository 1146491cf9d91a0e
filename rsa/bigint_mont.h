#pragma once

// Montgomery product and square kernels: a portable form on 128-bit products that sums column by
// column in registers (loops kept rolled: fully unrolled, the compiler's code ran three times slower),
// instantiated for 2, 4, 6, 8, 12, 16, 24 and 32 limbs with a form for any count, and, where the processor
// has them, a form on the MULX and ADCX/ADOX instructions, unrolled for the same counts with a looping
// fallback. All forms give the same results.

#include "rsa/bigint_limbs.h"

#include <cstddef>
#include <type_traits>

namespace rz::limbs {

// r = a * b / R mod m for a, b < m (n limbs, R = 2^(64n), inv = -m^-1 mod 2^64); r may alias a or b.
// t is scratch of MontScratchLimbs(n) limbs.
using MontMulFn = void (*)(Limb* r, const Limb* a, const Limb* b, const Limb* m, Limb inv, std::size_t n,
                           Limb* t);
// r = a * a / R mod m; r may alias a.
using MontSqrFn = void (*)(Limb* r, const Limb* a, const Limb* m, Limb inv, std::size_t n, Limb* t);

struct MontKernels {
    MontMulFn mul;
    MontSqrFn sqr;
};

inline std::size_t MontScratchLimbs(std::size_t n) {
    return 2 * n + 2;
}

// The fastest path this processor runs, as CpuHas(CpuFeature::MulxAdx) says.
MontPath DefaultMontPath();
// The kernels of a path for n limbs; MontPath::Mulx falls back to the portable kernels where the
// processor lacks the instructions.
MontKernels SelectMontKernels(std::size_t n, MontPath path);

namespace detail {

template <std::size_t N> using Fixed = std::integral_constant<std::size_t, N>;

// r = t[0..n) + top * R - m when that is not negative, else t[0..n); the value is below 2m.
// Chosen by mask, not by branch.
template <class N> inline void FinalSubtract(Limb* r, const Limb* t, Limb top, const Limb* m, N n) {
    Limb* d = r;
    Limb borrow = 0;
    // r may not alias t: compute the difference into r, then pick.
    for (std::size_t i = 0; i < n; ++i) {
        const Limb x = t[i];
        const Limb y = m[i];
        const Limb diff = x - y;
        const Limb b1 = x < y;
        d[i] = diff - borrow;
        borrow = b1 | static_cast<Limb>(diff < borrow);
    }
    const Limb keep = 0 - static_cast<Limb>((top | (borrow ^ 1)) & 1);
    for (std::size_t i = 0; i < n; ++i) {
        r[i] = (d[i] & keep) | (t[i] & ~keep);
    }
}

// The MULX/ADX kernels for n limbs (bigint_mont_x86.cpp).
MontKernels MulxMontKernels(std::size_t n);

// out[0..n) = entry idx of a table of entries runs of n limbs, read by touching every entry alike, on
// the AVX2 instructions (bigint_mont_x86.cpp).
void SelectEntryAvx2(Limb* out, const Limb* table, std::size_t entries, std::size_t n, Limb idx);

} // namespace detail

} // namespace rz::limbs
