// Montgomery product and square kernels, portable and on MULX/ADX.
#include "rsa/bigint_mont.h"

#include "core/cpu_features.h"

namespace rz::limbs {

namespace {

using detail::Fixed;

// --- portable ------------------------------------------------------------------------------------
//
// Column by column: the products of a column (a * b, or the cross products of a * a once and doubled,
// and the multiples of m added so far) are summed into three limbs, the factor of m that clears the
// column's low limb is taken once the column is summed, and the low limb is shifted out. Nothing is
// stored inside a column; the factors of m are kept in t[0..n), the result in t[n..2n).

// A column's sum: two limbs and a third that counts their carries.
struct ColumnSum {
    Wide low = 0;
    Limb high = 0;
};

// sum += x * y; in this form compilers keep the sum in registers and emit one add and two adds with
// carry.
inline void MulAdd(ColumnSum& sum, Limb x, Limb y) {
    const Wide p = static_cast<Wide>(x) * y;
    sum.low += p;
    sum.high += static_cast<Limb>(sum.low < p);
}

// sum += d.
inline void Add(ColumnSum& sum, const ColumnSum& d) {
    sum.low += d.low;
    sum.high += d.high + static_cast<Limb>(sum.low < d.low);
}

// sum += 2 * d.
inline void AddTwice(ColumnSum& sum, const ColumnSum& d) {
    const Wide twice = d.low << 1;
    sum.low += twice;
    sum.high += (d.high << 1) + static_cast<Limb>(d.low >> 127) + static_cast<Limb>(sum.low < twice);
}

// The low limb of sum, the rest moved down one limb.
inline Limb ShiftOut(ColumnSum& sum) {
    const Limb out = static_cast<Limb>(sum.low);
    sum.low = (sum.low >> 64) | (static_cast<Wide>(sum.high) << 64);
    sum.high = 0;
    return out;
}

// Ends column k < n: the factor of m that clears the low limb, kept in u[k], and the low limb shifted
// out.
inline void ClearLow(ColumnSum& sum, Limb* u, const Limb* m, Limb inv, std::size_t k) {
    const Limb factor = static_cast<Limb>(sum.low) * inv;
    u[k] = factor;
    MulAdd(sum, factor, m[0]);
    ShiftOut(sum);
}

// The result t[n..2n) with the carry left in sum, less m if that is not below m, into r.
template <class N> inline void EndProduct(Limb* r, ColumnSum& sum, Limb* t, const Limb* m, N n) {
    t[2 * n - 1] = static_cast<Limb>(sum.low);
    detail::FinalSubtract(r, t + n, static_cast<Limb>(sum.low >> 64), m, n);
}

// The columns below n, which take the factors of m, and those above, which give the result, run in
// loops of their own: fewer tests per column. The products of a and b and the multiples of m are summed
// apart, two chains of carries side by side, and joined at the column's end.
template <class N>
inline void MontMulPortableT(Limb* r, const Limb* a, const Limb* b, const Limb* m, Limb inv,
                             Limb* __restrict t, N n) {
    Limb* u = t;
    ColumnSum sum;
    for (std::size_t k = 0; k < n; ++k) {
        ColumnSum multiples;
        for (std::size_t i = 0; i < k; ++i) {
            MulAdd(sum, a[i], b[k - i]);
            MulAdd(multiples, u[i], m[k - i]);
        }
        MulAdd(sum, a[k], b[0]);
        Add(sum, multiples);
        ClearLow(sum, u, m, inv, k);
    }
    for (std::size_t k = n; k + 1 < 2 * n; ++k) {
        ColumnSum multiples;
        for (std::size_t i = k + 1 - n; i < n; ++i) {
            MulAdd(sum, a[i], b[k - i]);
            MulAdd(multiples, u[i], m[k - i]);
        }
        Add(sum, multiples);
        t[k] = ShiftOut(sum);
    }
    EndProduct(r, sum, t, m, n);
}

// Adds column k of a * a from limb `from` on: the cross products a[i] * a[k - i], i < k - i, once and
// doubled, and the square on the diagonal.
inline void AddSquareColumn(ColumnSum& sum, const Limb* a, std::size_t from, std::size_t k) {
    ColumnSum cross;
    for (std::size_t i = from; 2 * i < k; ++i) {
        MulAdd(cross, a[i], a[k - i]);
    }
    AddTwice(sum, cross);
    if (k % 2 == 0) {
        MulAdd(sum, a[k / 2], a[k / 2]);
    }
}

// sum += u[i] * m[k - i] for i in [from, to): two products a turn, as the square's columns have
// one row of them alone.
inline void AddFactorProducts(ColumnSum& sum, const Limb* u, const Limb* m, std::size_t from, std::size_t to,
                              std::size_t k) {
    std::size_t i = from;
    for (; i + 1 < to; i += 2) {
        MulAdd(sum, u[i], m[k - i]);
        MulAdd(sum, u[i + 1], m[k - i - 1]);
    }
    if (i < to) {
        MulAdd(sum, u[i], m[k - i]);
    }
}

template <class N>
inline void MontSqrPortableT(Limb* r, const Limb* a, const Limb* m, Limb inv, Limb* __restrict t, N n) {
    Limb* u = t;
    ColumnSum sum;
    for (std::size_t k = 0; k < n; ++k) {
        AddSquareColumn(sum, a, 0, k);
        AddFactorProducts(sum, u, m, 0, k, k);
        ClearLow(sum, u, m, inv, k);
    }
    for (std::size_t k = n; k + 1 < 2 * n; ++k) {
        AddSquareColumn(sum, a, k + 1 - n, k);
        AddFactorProducts(sum, u, m, k + 1 - n, n, k);
        t[k] = ShiftOut(sum);
    }
    EndProduct(r, sum, t, m, n);
}

template <std::size_t N>
void MontMulPortable(Limb* r, const Limb* a, const Limb* b, const Limb* m, Limb inv, std::size_t, Limb* t) {
    MontMulPortableT(r, a, b, m, inv, t, Fixed<N>{});
}

template <std::size_t N>
void MontSqrPortable(Limb* r, const Limb* a, const Limb* m, Limb inv, std::size_t, Limb* t) {
    MontSqrPortableT(r, a, m, inv, t, Fixed<N>{});
}

void MontMulPortableAny(Limb* r, const Limb* a, const Limb* b, const Limb* m, Limb inv, std::size_t n,
                        Limb* t) {
    MontMulPortableT(r, a, b, m, inv, t, n);
}

void MontSqrPortableAny(Limb* r, const Limb* a, const Limb* m, Limb inv, std::size_t n, Limb* t) {
    MontSqrPortableT(r, a, m, inv, t, n);
}

} // namespace

MontKernels SelectMontKernels(std::size_t n, MontPath path) {
#ifdef RZ_X86_KERNELS
    if (path == MontPath::Mulx && CpuSupports(CpuFeature::MulxAdx)) {
        return detail::MulxMontKernels(n);
    }
#else
    (void)path;
#endif
    switch (n) {
    case 2:
        return {MontMulPortable<2>, MontSqrPortable<2>};
    case 4:
        return {MontMulPortable<4>, MontSqrPortable<4>};
    case 6:
        return {MontMulPortable<6>, MontSqrPortable<6>};
    case 8:
        return {MontMulPortable<8>, MontSqrPortable<8>};
    case 12:
        return {MontMulPortable<12>, MontSqrPortable<12>};
    case 16:
        return {MontMulPortable<16>, MontSqrPortable<16>};
    case 24:
        return {MontMulPortable<24>, MontSqrPortable<24>};
    case 32:
        return {MontMulPortable<32>, MontSqrPortable<32>};
    default:
        return {MontMulPortableAny, MontSqrPortableAny};
    }
}

MontPath DefaultMontPath() {
    return CpuHas(CpuFeature::MulxAdx) ? MontPath::Mulx : MontPath::Portable;
}

} // namespace rz::limbs
