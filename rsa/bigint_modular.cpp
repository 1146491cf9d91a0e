// Modular power (Montgomery multiplication for odd moduli) and modular inverse of TBigInt.
#include "rsa/bigint_modular.h"
#include "core/cpu_features.h"
#include "core/errors.h"
#include "rsa/bigint.h"
#include "rsa/bigint_limbs.h"
#include "rsa/bigint_mont.h"

#include <algorithm>
#include <cstring>

namespace rz {

namespace limbs {

Montgomery::Montgomery(const Limb* m, std::size_t n) : Montgomery(m, n, DefaultMontPath()) {}

Montgomery::Montgomery(const Limb* m, std::size_t n, MontPath path)
    : m_n(n), m_m(n), m_rr(n), m_one(n), m_t(MontScratchLimbs(n)) {
    std::copy(m, m + n, m_m.data());
    // Newton's iteration for m^-1 mod 2^64: m0 * m0 = 1 mod 8, each step doubles the good bits.
    Limb x = m[0];
    for (int i = 0; i < 5; ++i) {
        x *= 2 - m[0] * x;
    }
    m_inv = 0 - x;
    Scratch power(2 * n + 1);
    power[n] = 1;
    DivMod(power.data(), n + 1, m, n, nullptr, m_one.data());
    power[n] = 0;
    power[2 * n] = 1;
    DivMod(power.data(), 2 * n + 1, m, n, nullptr, m_rr.data());
    const MontKernels kernels = SelectMontKernels(n, path);
    m_mul = kernels.mul;
    m_sqr = kernels.sqr;
}

void Montgomery::ToMont(Limb* r, const Limb* a) const {
    Mul(r, a, m_rr.data());
}

void Montgomery::FromMont(Limb* r, const Limb* a) const {
    // a * 1 / R.
    Scratch one(m_n);
    one[0] = 1;
    Mul(r, a, one.data());
}

namespace {

constexpr std::size_t kMaxWindow = 6;
constexpr std::size_t kSelectBlock = 8; // four pairs of limbs

bool ExponentBit(const Limb* e, std::size_t k) {
    return ((e[k / 64] >> (k % 64)) & 1) != 0;
}

// Window width by exponent length: each step up halves the multiplications of the run at the cost of
// twice the table, built once and scanned whole at every window.
std::size_t WindowBits(std::size_t ebits) {
    if (ebits <= 32) {
        return 1;
    }
    if (ebits <= 96) {
        return 3;
    }
    if (ebits <= 640) {
        return 4;
    }
    return ebits <= 1536 ? 5 : kMaxWindow;
}

// Two limbs as one vector, for the table scan.
using LimbPair = Limb __attribute__((vector_size(16)));

// out = entry idx of the table, read by touching every entry alike. Eight limbs at a time are gathered
// in vector registers over all entries.
void SelectEntry(Limb* __restrict out, const Limb* __restrict table, std::size_t entries, std::size_t n,
                 Limb idx) {
#ifdef RZ_X86_KERNELS
    if (CpuHas(CpuFeature::Avx2)) {
        detail::SelectEntryAvx2(out, table, entries, n, idx);
        return;
    }
#endif
    LimbPair masks[std::size_t{1} << kMaxWindow];
    for (std::size_t k = 0; k < entries; ++k) {
        const Limb diff = static_cast<Limb>(k) ^ idx;
        const Limb mask = ((diff | (0 - diff)) >> 63) - 1;
        masks[k] = LimbPair{mask, mask};
    }
    std::size_t i = 0;
    for (; i + kSelectBlock <= n; i += kSelectBlock) {
        // Four named accumulators, so that they stay in registers.
        LimbPair acc0 = {}, acc1 = {}, acc2 = {}, acc3 = {};
        const Limb* entry = table + i;
        for (std::size_t k = 0; k < entries; ++k, entry += n) {
            LimbPair v0, v1, v2, v3;
            std::memcpy(&v0, entry, sizeof v0);
            std::memcpy(&v1, entry + 2, sizeof v1);
            std::memcpy(&v2, entry + 4, sizeof v2);
            std::memcpy(&v3, entry + 6, sizeof v3);
            acc0 |= v0 & masks[k];
            acc1 |= v1 & masks[k];
            acc2 |= v2 & masks[k];
            acc3 |= v3 & masks[k];
        }
        std::memcpy(out + i, &acc0, sizeof acc0);
        std::memcpy(out + i + 2, &acc1, sizeof acc1);
        std::memcpy(out + i + 4, &acc2, sizeof acc2);
        std::memcpy(out + i + 6, &acc3, sizeof acc3);
    }
    for (; i < n; ++i) {
        Limb acc = 0;
        for (std::size_t k = 0; k < entries; ++k) {
            acc |= table[k * n + i] & masks[k][0];
        }
        out[i] = acc;
    }
    // The masks tell the index: clear them from the stack; the empty asm keeps the stores.
    std::fill(masks, masks + entries, LimbPair{});
    asm volatile("" : : "r"(masks) : "memory");
}

} // namespace

void MontPower(const Montgomery& ctx, const Limb* base, const Limb* e, std::size_t ebits, Limb* out) {
    const std::size_t n = ctx.Limbs();
    if (ebits == 0) {
        std::copy(ctx.One(), ctx.One() + n, out);
        return;
    }
    // Fixed windows with a multiplication for every window and a table read that touches every
    // entry, so that the run does not depend on the exponent's bits beyond its length.
    const std::size_t w = WindowBits(ebits);
    const std::size_t entries = std::size_t{1} << w;
    Scratch table(entries * n);
    std::copy(ctx.One(), ctx.One() + n, table.data());
    ctx.ToMont(table.data() + n, base);
    for (std::size_t k = 2; k < entries; ++k) {
        if (k % 2 == 0) {
            ctx.Sqr(table.data() + k * n, table.data() + k / 2 * n);
        } else {
            ctx.Mul(table.data() + k * n, table.data() + (k - 1) * n, table.data() + n);
        }
    }
    Scratch acc(n);
    Scratch pick(n);
    const std::size_t windows = (ebits + w - 1) / w;
    for (std::size_t win = windows; win-- > 0;) {
        Limb idx = 0;
        for (std::size_t b = w; b-- > 0;) {
            const std::size_t bit = win * w + b;
            idx = (idx << 1) | (bit < ebits && ExponentBit(e, bit) ? 1 : 0);
        }
        SelectEntry(pick.data(), table.data(), entries, n, idx);
        if (win == windows - 1) {
            std::copy(pick.data(), pick.data() + n, acc.data());
            continue;
        }
        for (std::size_t s = 0; s < w; ++s) {
            ctx.Sqr(acc.data(), acc.data());
        }
        ctx.Mul(acc.data(), acc.data(), pick.data());
    }
    std::copy(acc.data(), acc.data() + n, out);
}

} // namespace limbs

using limbs::Limb;
using limbs::Scratch;

TBigInt TBigInt::ModPower(const TBigInt& b, const TBigInt& e, const TBigInt& m) {
    b.RequireNumber();
    e.RequireNumber();
    m.RequireNumber();
    const std::size_t en = e.SignificantLimbs();
    if (en == 0) {
        return FromNumber(1);
    }
    const std::size_t mn = m.SignificantLimbs();
    if (mn == 0) {
        throw RzError("Division by zero");
    }
    if (mn == 1 && m.Limbs()[0] == 1) {
        return FromNumber(0);
    }
    const TBigInt base = Remainder(b, m);
    Scratch bl(mn);
    std::copy(base.Limbs(), base.Limbs() + base.SignificantLimbs(), bl.data());
    const std::size_t ebits = static_cast<std::size_t>(e.BitLength());
    Scratch result(mn);
    if ((m.Limbs()[0] & 1) != 0) {
        const limbs::Montgomery ctx(m.Limbs(), mn);
        Scratch mont(mn);
        limbs::MontPower(ctx, bl.data(), e.Limbs(), ebits, mont.data());
        ctx.FromMont(result.data(), mont.data());
    } else {
        // Even modulus: square and multiply with a full division for every reduction.
        Scratch t(2 * mn);
        result[0] = 1;
        for (std::size_t k = ebits; k-- > 0;) {
            limbs::Sqr(t.data(), result.data(), mn);
            limbs::DivMod(t.data(), 2 * mn, m.Limbs(), mn, nullptr, result.data());
            if (((e.Limbs()[k / 64] >> (k % 64)) & 1) != 0) {
                limbs::Mul(t.data(), result.data(), mn, bl.data(), mn);
                limbs::DivMod(t.data(), 2 * mn, m.Limbs(), mn, nullptr, result.data());
            }
        }
    }
    TBigInt r(static_cast<std::int32_t>(mn * 8));
    r.AssignMagnitude(result.data(), mn, false);
    return r;
}

bool TBigInt::ModInverse(const TBigInt& x, const TBigInt& m, TBigInt& r) {
    x.RequireNumber();
    m.RequireNumber();
    if (m.SignificantLimbs() == 0) {
        throw RzError("Division by zero");
    }
    TBigInt modulus(m);
    modulus.Normalize();
    if (modulus.IsNegative()) {
        modulus.Negate();
    }
    if (modulus.IsOne()) {
        r = FromNumber(0);
        return true;
    }
    // Extended Euclid: r0 = s0 * x (mod m) and r1 = s1 * x (mod m) throughout.
    TBigInt r0(modulus);
    TBigInt r1 = Remainder(x, modulus);
    TBigInt s0 = FromNumber(0);
    TBigInt s1 = FromNumber(1);
    TBigInt q;
    TBigInt rest;
    while (!r1.IsZero()) {
        DivMod(r0, r1, q, rest);
        r0 = std::move(r1);
        r1 = std::move(rest);
        q.Multiply(s1);
        s0.Subtract(q);
        std::swap(s0, s1);
    }
    if (!r0.IsOne()) {
        return false;
    }
    r = Remainder(s0, modulus);
    return true;
}

} // namespace rz
