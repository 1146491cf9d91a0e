// Montgomery product and square kernels on the MULX and ADCX/ADOX instructions; chosen through
// CpuSupports(CpuFeature::MulxAdx).
#include "core/cpu_features.h"
#include "rsa/bigint_mont.h"

#ifdef RZ_X86_KERNELS

#include <immintrin.h>

#include <algorithm>

namespace rz::limbs::detail {

namespace {

#define RZ_MULX __attribute__((target("bmi2,adx")))

// t[0..n) += x * b[0..n) for n >= 1; returns the carry limb (the sum fits in n + 1 limbs).
// Two carry chains run side by side: ADCX adds the running limbs, ADOX the high halves of the
// previous products. Two limbs per turn; an odd count enters at the second half.
RZ_MULX inline Limb MulAddRow(Limb* t, const Limb* b, std::size_t n, Limb x) {
    Limb lo;
    Limb hi = 0;
    Limb hi2 = 0;
    std::size_t count = n;
    if ((n & 1) != 0) {
        --t;
        --b;
        ++count;
    }
    asm volatile(
        "test $1, %[odd]\n\t" // clears CF and OF
        "jnz 3f\n"
        "1:\n\t"
        "mulx (%[b]), %[lo], %[hi2]\n\t"
        "adcx (%[t]), %[lo]\n\t"
        "adox %[hi], %[lo]\n\t"
        "mov %[lo], (%[t])\n"
        "3:\n\t"
        "mulx 8(%[b]), %[lo], %[hi]\n\t"
        "adcx 8(%[t]), %[lo]\n\t"
        "adox %[hi2], %[lo]\n\t"
        "mov %[lo], 8(%[t])\n\t"
        "lea 16(%[b]), %[b]\n\t"
        "lea 16(%[t]), %[t]\n\t"
        "lea -2(%[count]), %[count]\n\t"
        "jrcxz 2f\n\t"
        "jmp 1b\n"
        "2:\n\t"
        "mov $0, %k[lo]\n\t"
        "adcx %[lo], %[hi]\n\t"
        "adox %[lo], %[hi]\n\t"
        : [lo] "=&r"(lo), [hi] "+&r"(hi), [hi2] "+&r"(hi2), [t] "+&r"(t), [b] "+&r"(b), [count] "+c"(count)
        : "d"(x), [odd] "r"(n)
        : "cc", "memory");
    return hi;
}

// t[0..2n+1] becomes t / R mod m in r, as the portable reduction.
RZ_MULX inline void ReduceMulx(Limb* r, Limb* t, const Limb* m, Limb inv, std::size_t n) {
    Limb top = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Limb c = MulAddRow(t + i, m, n, t[i] * inv);
        const Wide w = static_cast<Wide>(t[i + n]) + c + top;
        t[i + n] = static_cast<Limb>(w);
        top = static_cast<Limb>(w >> 64);
    }
    detail::FinalSubtract(r, t + n, top, m, n);
}

RZ_MULX void MontMulMulx(Limb* r, const Limb* a, const Limb* b, const Limb* m, Limb inv, std::size_t n,
                         Limb* t) {
    std::fill(t, t + n, Limb{0});
    for (std::size_t i = 0; i < n; ++i) {
        t[i + n] = MulAddRow(t + i, b, n, a[i]);
    }
    ReduceMulx(r, t, m, inv, n);
}

RZ_MULX void MontSqrMulx(Limb* r, const Limb* a, const Limb* m, Limb inv, std::size_t n, Limb* t) {
    // Products below the diagonal once, then doubled, then the squares added.
    std::fill(t, t + 2 * n, Limb{0});
    for (std::size_t i = 0; i + 1 < n; ++i) {
        t[i + n] = MulAddRow(t + 2 * i + 1, a + i + 1, n - i - 1, a[i]);
    }
    DoubleAddSquares(t, a, n);
    ReduceMulx(r, t, m, inv, n);
}

// r = t[0..N) + top * R - m when that is not negative, else t[0..N), as detail::FinalSubtract: one
// subtraction chain into r, then a pick by mask. r may not alias t.
template <std::size_t N>
RZ_MULX inline void FinalSubtractFixed(Limb* r, const Limb* t, Limb top, const Limb* m) {
    Limb x;
    Limb mask = top;
    // clang-format off
    asm volatile("mov (%[t]), %[x]\n\t"
                 "sub (%[m]), %[x]\n\t"
                 "mov %[x], (%[r])\n\t"
                 ".set rzj, 1\n\t"
                 ".rept %c[n] - 1\n\t"
                 "mov 8*rzj(%[t]), %[x]\n\t"
                 "sbb 8*rzj(%[m]), %[x]\n\t"
                 "mov %[x], 8*rzj(%[r])\n\t"
                 ".set rzj, rzj + 1\n\t"
                 ".endr\n\t"
                 // top - borrow: 0 keeps the difference, all ones keeps t.
                 "sbb $0, %[mask]\n\t"
                 ".set rzj, 0\n\t"
                 ".rept %c[n]\n\t"
                 "mov 8*rzj(%[t]), %[x]\n\t"
                 "xor 8*rzj(%[r]), %[x]\n\t"
                 "and %[mask], %[x]\n\t"
                 "xor %[x], 8*rzj(%[r])\n\t"
                 ".set rzj, rzj + 1\n\t"
                 ".endr\n\t"
                 : [x] "=&r"(x), [mask] "+&r"(mask)
                 : [r] "r"(r), [t] "r"(t), [m] "r"(m), [n] "i"(N)
                 : "cc", "memory");
    // clang-format on
}

// The fixed-size kernels below are unrolled by the assembler: .rept repeats a pair of steps, and the
// symbols rzi, rzj and rzk count limbs. Each step multiplies x (in rdx) by b[j], adds t[j] on the ADCX chain
// and the high half of the previous product on the ADOX chain, stores t[j] and keeps its own high half
// for the next step; h0 and h1 take turns holding that high half.
// clang-format off
#define RZ_STEP(J, PREV, NEXT)                                                                               \
    "mulx 8*" J "(%[b]), %[lo], %[" NEXT "]\n\t"                                                             \
    "adcx 8*" J "(%[t]), %[lo]\n\t"                                                                          \
    "adox %[" PREV "], %[lo]\n\t"                                                                            \
    "mov %[lo], 8*" J "(%[t])\n\t"

// Steps j = START .. START + 2 * pairs + odd - 1 of STEP; the high half of the last product ends in h0,
// with the ADCX chain's carry added.
#define RZ_PAIRS(STEP, START)                                                                                \
    ".set rzj, " START "\n\t"                                                                                \
    ".rept %c[pairs]\n\t"                                                                                    \
    STEP("rzj", "h0", "h1")                                                                                  \
    STEP("(rzj+1)", "h1", "h0")                                                                              \
    ".set rzj, rzj + 2\n\t"                                                                                  \
    ".endr\n\t"                                                                                              \
    ".if %c[odd]\n\t"                                                                                        \
    STEP("rzj", "h0", "h1")                                                                                  \
    "mov %[h1], %[h0]\n\t"                                                                                   \
    ".endif\n\t"                                                                                             \
    "mov $0, %k[lo]\n\t"                                                                                     \
    "adcx %[lo], %[h0]\n\t"

// The steps of a row from START; the carries of both chains end in h0.
#define RZ_ROW_STEPS(START) RZ_PAIRS(RZ_STEP, START) "adox %[lo], %[h0]\n\t"

// A first row over a sum of zeros: t[j] = low half of x * b[j] + high half of the one before, on the
// ADCX chain alone; the carry limb ends in h0.
#define RZ_WSTEP(J, PREV, NEXT)                                                                              \
    "mulx 8*" J "(%[b]), %[lo], %[" NEXT "]\n\t"                                                             \
    "adcx %[" PREV "], %[lo]\n\t"                                                                            \
    "mov %[lo], 8*" J "(%[t])\n\t"
#define RZ_WRITE_ROW "xor %k[h0], %k[h0]\n\t" RZ_PAIRS(RZ_WSTEP, "0")
// clang-format on

// t[0..2N) becomes t / R mod m in r: N reduction rows in one loop. Each row adds u * m at t[i], where
// u = t[i] * inv; the next row's factor is taken from t[i + 1] as soon as the second step has written
// it. The row's carry limb, the carry of the row before (top) and t[i + N] are summed at the row's end
// on the two carry chains.
template <std::size_t N> RZ_MULX inline void ReduceMulxFixed(Limb* r, Limb* t, const Limb* m, Limb inv) {
    static_assert(N >= 2);
    Limb* row = t;
    const Limb* b = m;
    Limb lo;
    Limb h0;
    Limb h1;
    Limb next;
    Limb junk;
    Limb factor = t[0] * inv;
    Limb top = 0;
    std::size_t count = N;
    // clang-format off
    asm volatile("mov %[u], %%rdx\n"
                 "1:\n\t"
                 "xor %k[h0], %k[h0]\n\t"
                 RZ_STEP("0", "h0", "h1")
                 RZ_STEP("1", "h1", "h0")
                 "mov %[inv], %%rdx\n\t"
                 "mulx %[lo], %[nu], %[junk]\n\t"
                 "mov %[u], %%rdx\n\t"
                 ".set rzj, 2\n\t"
                 ".rept %c[pairs]\n\t"
                 RZ_STEP("rzj", "h0", "h1")
                 RZ_STEP("(rzj+1)", "h1", "h0")
                 ".set rzj, rzj + 2\n\t"
                 ".endr\n\t"
                 ".if %c[odd]\n\t"
                 RZ_STEP("rzj", "h0", "h1")
                 "mov %[h1], %[h0]\n\t"
                 ".endif\n\t"
                 // t[i + N] + high half + OF on one chain, + top + CF on the other; the new top
                 // gathers both carries.
                 "mov 8*%c[n](%[t]), %[lo]\n\t"
                 "adox %[h0], %[lo]\n\t"
                 "adcx %[top], %[lo]\n\t"
                 "mov %[lo], 8*%c[n](%[t])\n\t"
                 "mov $0, %k[lo]\n\t"
                 "mov $0, %k[top]\n\t"
                 "adcx %[lo], %[top]\n\t"
                 "adox %[lo], %[top]\n\t"
                 "lea 8(%[t]), %[t]\n\t"
                 "mov %[nu], %[u]\n\t"
                 "mov %[nu], %%rdx\n\t"
                 "dec %[count]\n\t"
                 "jnz 1b\n\t"
                 : [lo] "=&r"(lo), [h0] "=&r"(h0), [h1] "=&r"(h1), [nu] "=&r"(next), [junk] "=&r"(junk),
                   [u] "+&r"(factor), [top] "+&r"(top), [t] "+&r"(row), [count] "+&r"(count)
                 : [b] "r"(b), [inv] "r"(inv), [pairs] "i"((N - 2) / 2), [odd] "i"(N % 2), [n] "i"(N)
                 : "rdx", "cc", "memory");
    // clang-format on
    FinalSubtractFixed<N>(r, t + N, top, m);
}

// t[0..2N) holds the products below the diagonal of a * a; it becomes a * a. Each turn doubles t[2i]
// and t[2i+1] on the ADCX chain and adds the square of a[i] on the ADOX chain.
template <std::size_t N> RZ_MULX inline void DoubleAddSquaresFixed(Limb* t, const Limb* a) {
    static_assert(N >= 2);
    Limb lo;
    Limb hi;
    Limb x;
    asm volatile("xor %k[x], %k[x]\n\t"
                 ".set rzi, 0\n\t"
                 ".rept %c[n]\n\t"
                 "mov 8*rzi(%[a]), %%rdx\n\t"
                 "mulx %%rdx, %[lo], %[hi]\n\t"
                 "mov 16*rzi(%[t]), %[x]\n\t"
                 "adcx %[x], %[x]\n\t"
                 "adox %[lo], %[x]\n\t"
                 "mov %[x], 16*rzi(%[t])\n\t"
                 "mov 16*rzi+8(%[t]), %[x]\n\t"
                 "adcx %[x], %[x]\n\t"
                 "adox %[hi], %[x]\n\t"
                 "mov %[x], 16*rzi+8(%[t])\n\t"
                 ".set rzi, rzi + 1\n\t"
                 ".endr\n\t"
                 : [lo] "=&r"(lo), [hi] "=&r"(hi), [x] "=&r"(x)
                 : [t] "r"(t), [a] "r"(a), [n] "i"(N)
                 : "rdx", "cc", "memory");
}

// t[0..2N) = a * b: N rows in one loop, row i adding a[i] * b at t[i] and writing its carry limb to
// t[i + N].
template <std::size_t N> RZ_MULX inline void ProductMulxFixed(Limb* t, const Limb* a, const Limb* b) {
    Limb* row = t;
    Limb lo;
    Limb h0;
    Limb h1;
    std::size_t count = N - 1;
    // clang-format off
    asm volatile("mov (%[a]), %%rdx\n\t"
                 RZ_WRITE_ROW
                 "mov %[h0], 8*%c[n](%[t])\n\t"
                 "1:\n\t"
                 "lea 8(%[a]), %[a]\n\t"
                 "lea 8(%[t]), %[t]\n\t"
                 "mov (%[a]), %%rdx\n\t"
                 "xor %k[h0], %k[h0]\n\t"
                 RZ_ROW_STEPS("0")
                 "mov %[h0], 8*%c[n](%[t])\n\t"
                 "dec %[count]\n\t"
                 "jnz 1b\n\t"
                 : [lo] "=&r"(lo), [h0] "=&r"(h0), [h1] "=&r"(h1), [t] "+&r"(row), [a] "+&r"(a),
                   [count] "+&r"(count)
                 : [b] "r"(b), [pairs] "i"(N / 2), [odd] "i"(N % 2), [n] "i"(N)
                 : "rdx", "cc", "memory");
    // clang-format on
}

template <std::size_t N>
RZ_MULX void MontMulMulxFixed(Limb* r, const Limb* a, const Limb* b, const Limb* m, Limb inv, std::size_t,
                              Limb* t) {
    ProductMulxFixed<N>(t, a, b);
    ReduceMulxFixed<N>(r, t, m, inv);
}

// t[0..2N) = the products below the diagonal of a * a, for t of zeros: row i adds a[i] * a[i+1..N) at
// t[2i+1] and writes its carry limb to t[i+N]; all rows in one block, the assembler counting rows (rzi),
// factors (rzj) and sum limbs (rzk).
template <std::size_t N> RZ_MULX inline void SqrTriangleFixed(Limb* t, const Limb* a) {
    static_assert(N >= 2);
    t[0] = 0;
    t[2 * N - 1] = 0;
    Limb lo;
    Limb h0;
    Limb h1;
    const Limb* factors; // a, and a + 1 during the first row
    // The first row writes t[1..N] (t + 1, a + 1 in the write row's terms); the others add.
    // clang-format off
#define RZ_TSTEP(J, K, PREV, NEXT)                                                                           \
    "mulx 8*" J "(%[b]), %[lo], %[" NEXT "]\n\t"                                                             \
    "adcx 8*" K "(%[t]), %[lo]\n\t"                                                                          \
    "adox %[" PREV "], %[lo]\n\t"                                                                            \
    "mov %[lo], 8*" K "(%[t])\n\t"
    asm volatile("mov (%[a]), %%rdx\n\t"
                 "lea 8(%[a]), %[b]\n\t"
                 "lea 8(%[t]), %[t]\n\t"
                 RZ_WRITE_ROW
                 "mov %[h0], 8*(%c[n]-1)(%[t])\n\t"
                 "lea -8(%[b]), %[b]\n\t"
                 "lea -8(%[t]), %[t]\n\t"
                 ".set rzi, 1\n\t"
                 ".rept %c[n] - 2\n\t"
                 "mov 8*rzi(%[b]), %%rdx\n\t"
                 "xor %k[h0], %k[h0]\n\t"
                 ".set rzj, rzi + 1\n\t"
                 ".set rzk, 2 * rzi + 1\n\t"
                 ".rept (%c[n] - 1 - rzi) >> 1\n\t"
                 RZ_TSTEP("rzj", "rzk", "h0", "h1")
                 RZ_TSTEP("(rzj+1)", "(rzk+1)", "h1", "h0")
                 ".set rzj, rzj + 2\n\t"
                 ".set rzk, rzk + 2\n\t"
                 ".endr\n\t"
                 ".if (%c[n] - 1 - rzi) & 1\n\t"
                 RZ_TSTEP("rzj", "rzk", "h0", "h1")
                 "mov %[h1], %[h0]\n\t"
                 ".endif\n\t"
                 "mov $0, %k[lo]\n\t"
                 "adcx %[lo], %[h0]\n\t"
                 "adox %[lo], %[h0]\n\t"
                 "mov %[h0], 8*(rzi+%c[n])(%[t])\n\t"
                 ".set rzi, rzi + 1\n\t"
                 ".endr\n\t"
                 : [lo] "=&r"(lo), [h0] "=&r"(h0), [h1] "=&r"(h1), [t] "+&r"(t), [b] "=&r"(factors)
                 : [a] "r"(a), [n] "i"(N), [pairs] "i"((N - 1) / 2), [odd] "i"((N - 1) % 2)
                 : "rdx", "cc", "memory");
#undef RZ_TSTEP
    // clang-format on
}

template <std::size_t N>
RZ_MULX void MontSqrMulxFixed(Limb* r, const Limb* a, const Limb* m, Limb inv, std::size_t, Limb* t) {
    SqrTriangleFixed<N>(t, a);
    DoubleAddSquaresFixed<N>(t, a);
    ReduceMulxFixed<N>(r, t, m, inv);
}
#undef RZ_ROW_STEPS
#undef RZ_PAIRS
#undef RZ_WRITE_ROW
#undef RZ_WSTEP
#undef RZ_STEP

#undef RZ_MULX

} // namespace

MontKernels MulxMontKernels(std::size_t n) {
    switch (n) {
    case 2:
        return {MontMulMulxFixed<2>, MontSqrMulxFixed<2>};
    case 4:
        return {MontMulMulxFixed<4>, MontSqrMulxFixed<4>};
    case 6:
        return {MontMulMulxFixed<6>, MontSqrMulxFixed<6>};
    case 8:
        return {MontMulMulxFixed<8>, MontSqrMulxFixed<8>};
    case 12:
        return {MontMulMulxFixed<12>, MontSqrMulxFixed<12>};
    case 16:
        return {MontMulMulxFixed<16>, MontSqrMulxFixed<16>};
    case 24:
        return {MontMulMulxFixed<24>, MontSqrMulxFixed<24>};
    case 32:
        return {MontMulMulxFixed<32>, MontSqrMulxFixed<32>};
    default:
        return {MontMulMulx, MontSqrMulx};
    }
}

namespace {

__attribute__((target("avx2"), always_inline)) inline __m256i Gather(__m256i acc, const Limb* p,
                                                                     __m256i mask) {
    return _mm256_or_si256(acc,
                           _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), mask));
}

// Limbs [0, 4B) of every entry, B = 1, 2 or 4 registers of four limbs, each held in a named register;
// the mask of entry k is k == idx in every lane.
template <std::size_t B>
__attribute__((target("avx2"))) void SelectBlock(Limb* out, const Limb* table, std::size_t entries,
                                                 std::size_t n, __m256i want) {
    static_assert(B == 1 || B == 2 || B == 4);
    __m256i acc0 = _mm256_setzero_si256();
    __m256i acc1 = _mm256_setzero_si256();
    __m256i acc2 = _mm256_setzero_si256();
    __m256i acc3 = _mm256_setzero_si256();
    __m256i k = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi64x(1);
    for (std::size_t e = 0; e < entries; ++e, table += n) {
        const __m256i mask = _mm256_cmpeq_epi64(k, want);
        acc0 = Gather(acc0, table, mask);
        if constexpr (B >= 2) {
            acc1 = Gather(acc1, table + 4, mask);
        }
        if constexpr (B == 4) {
            acc2 = Gather(acc2, table + 8, mask);
            acc3 = Gather(acc3, table + 12, mask);
        }
        k = _mm256_add_epi64(k, one);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), acc0);
    if constexpr (B >= 2) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4), acc1);
    }
    if constexpr (B == 4) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), acc2);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 12), acc3);
    }
}

} // namespace

__attribute__((target("avx2"))) void SelectEntryAvx2(Limb* out, const Limb* table, std::size_t entries,
                                                     std::size_t n, Limb idx) {
    const __m256i want = _mm256_set1_epi64x(static_cast<long long>(idx));
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        SelectBlock<4>(out + i, table + i, entries, n, want);
    }
    for (; i + 8 <= n; i += 8) {
        SelectBlock<2>(out + i, table + i, entries, n, want);
    }
    for (; i + 4 <= n; i += 4) {
        SelectBlock<1>(out + i, table + i, entries, n, want);
    }
    for (; i < n; ++i) {
        Limb acc = 0;
        for (std::size_t k = 0; k < entries; ++k) {
            const Limb diff = static_cast<Limb>(k) ^ idx;
            acc |= table[k * n + i] & (((diff | (0 - diff)) >> 63) - 1);
        }
        out[i] = acc;
    }
}

} // namespace rz::limbs::detail

#endif
