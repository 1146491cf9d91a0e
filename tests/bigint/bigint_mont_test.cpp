// Montgomery kernels of every limb count and path against OpenSSL's BN_mod_exp and against each other.
#include "core/cpu_features.h"
#include "rsa/bigint_limbs.h"
#include "rsa/bigint_modular.h"
#include "rsa/bigint_mont.h"
#include "tests/support/cpu_path.h"
#include "tests/support/openssl_oracle.h"
#include "tests/support/random.h"

#include <gtest/gtest.h>

#include <openssl/bn.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace rz {
namespace {

using limbs::Limb;
using limbs::MontPath;
using Limbs = std::vector<Limb>;

using test::Bn;

Bn ToBn(const Limbs& x) {
    return Bn(BN_lebin2bn(reinterpret_cast<const unsigned char*>(x.data()), static_cast<int>(x.size() * 8),
                          nullptr));
}

Limbs FromBn(const BIGNUM* b, std::size_t n) {
    Limbs x(n, 0);
    BN_bn2lebinpad(b, reinterpret_cast<unsigned char*>(x.data()), static_cast<int>(n * 8));
    return x;
}

std::string Hex(const Limbs& x) {
    char* s = BN_bn2hex(ToBn(x).get());
    std::string out = s != nullptr ? s : "?";
    OPENSSL_free(s);
    return out;
}

// Limb counts with a kernel of their own, the generic ones between and around them.
constexpr std::size_t kLimbCounts[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 15, 16, 17, 24, 32};

std::vector<MontPath> Paths() {
    std::vector<MontPath> paths{MontPath::Portable};
    if (CpuSupports(CpuFeature::MulxAdx)) {
        paths.push_back(MontPath::Mulx);
    }
    return paths;
}

const char* Name(MontPath path) {
    return path == MontPath::Mulx ? "mulx" : "portable";
}

class MontKernels : public ::testing::Test {
protected:
    void SetUp() override {
        m_rng.seed(m_seed);
        m_ctx.reset(BN_CTX_new());
    }

    // An odd modulus of exactly n limbs; some are all ones, some have a small top limb, some a sparse
    // middle, so that the final subtraction and the carries out of the top get exercised.
    Limbs Modulus(std::size_t n) {
        Limbs m(n);
        const unsigned style = m_rng() % 5;
        for (auto& x : m) {
            x = style == 0 ? ~Limb{0} : (style == 1 && m_rng() % 2 == 0 ? 0 : m_rng());
        }
        if (style == 2) {
            m[n - 1] = 1 + m_rng() % 3;
        } else if (style == 3) {
            m[n - 1] |= Limb{1} << 63;
        }
        if (m[n - 1] == 0) {
            m[n - 1] = 1;
        }
        m[0] |= 1;
        if (n == 1 && m[0] == 1) {
            m[0] = 3;
        }
        return m;
    }

    // Below m: random, or one of 0, 1, m - 1.
    Limbs Below(const Limbs& m) {
        Limbs x(m.size(), 0);
        switch (m_rng() % 8) {
        case 0:
            return x;
        case 1:
            x[0] = 1;
            return x;
        case 2:
            x = m;
            x[0] -= 1;
            return x;
        default: {
            const Bn r(BN_new());
            BN_rand_range(r.get(), ToBn(m).get());
            return FromBn(r.get(), m.size());
        }
        }
    }

    // value * R mod m, by OpenSSL.
    Limbs ToMontBn(const Limbs& x, const Limbs& m) {
        const Bn r(BN_new());
        BN_lshift(r.get(), ToBn(x).get(), static_cast<int>(64 * m.size()));
        BN_mod(r.get(), r.get(), ToBn(m).get(), m_ctx.get());
        return FromBn(r.get(), m.size());
    }

    std::string Seed() const { return test::SeedTrace(m_seed); }

    void PowersMatchOpenSsl(const std::string& scan);

    const std::uint64_t m_seed = test::TestSeed();
    std::mt19937_64 m_rng;
    test::BnCtx m_ctx;
};

// b^e mod m through MontPower and the way back, against BN_mod_exp; the table is read with and
// without AVX2.
TEST_F(MontKernels, PowerMatchesOpenSsl) {
    for (const bool avx2 : {true, false}) {
        const test::CpuFeatureSetting setting(CpuFeature::Avx2, avx2);
        PowersMatchOpenSsl(avx2 && CpuSupports(CpuFeature::Avx2) ? "AVX2 table scan" : "portable table scan");
    }
}

void MontKernels::PowersMatchOpenSsl(const std::string& scan) {
    for (const std::size_t n : kLimbCounts) {
        for (const MontPath path : Paths()) {
            for (int round = 0; round < 6; ++round) {
                const Limbs m = Modulus(n);
                const Limbs b = Below(m);
                // Exponents of 0 bits up to twice the modulus, so that every window width runs.
                const std::size_t ebits = round == 0 ? 0 : m_rng() % (128 * n + 1);
                Limbs e((ebits + 63) / 64 + 1, 0);
                for (std::size_t k = 0; k < ebits; ++k) {
                    e[k / 64] |= (m_rng() & 1) << (k % 64);
                }
                if (ebits > 0) {
                    e[(ebits - 1) / 64] |= Limb{1} << ((ebits - 1) % 64);
                }
                const limbs::Montgomery ctx(m.data(), n, path);
                Limbs mont(n), ours(n);
                limbs::MontPower(ctx, b.data(), e.data(), ebits, mont.data());
                ctx.FromMont(ours.data(), mont.data());

                const Bn r(BN_new());
                ASSERT_EQ(BN_mod_exp(r.get(), ToBn(b).get(), ToBn(e).get(), ToBn(m).get(), m_ctx.get()), 1);
                EXPECT_EQ(Hex(ours), Hex(FromBn(r.get(), n)))
                    << Name(path) << ", " << scan << ", " << n << " limbs, " << ebits << " exponent bits, m "
                    << Hex(m) << ", b " << Hex(b) << ", e " << Hex(e) << ", " << Seed();
            }
        }
    }
}

// Products and squares of every path against a * b / R mod m computed by OpenSSL, results written
// over either operand.
TEST_F(MontKernels, ProductsAndSquaresMatchOpenSsl) {
    for (const std::size_t n : kLimbCounts) {
        for (const MontPath path : Paths()) {
            for (int round = 0; round < 20; ++round) {
                const Limbs m = Modulus(n);
                const Limbs a = Below(m);
                const Limbs b = Below(m);
                const limbs::Montgomery ctx(m.data(), n, path);
                // With a and b in Montgomery form, Mul gives (a * b) in Montgomery form.
                const Limbs am = ToMontBn(a, m);
                const Limbs bm = ToMontBn(b, m);
                const Bn ab(BN_new());
                BN_mod_mul(ab.get(), ToBn(a).get(), ToBn(b).get(), ToBn(m).get(), m_ctx.get());
                const Bn aa(BN_new());
                BN_mod_sqr(aa.get(), ToBn(a).get(), ToBn(m).get(), m_ctx.get());
                const Limbs wantProduct = ToMontBn(FromBn(ab.get(), n), m);
                const Limbs wantSquare = ToMontBn(FromBn(aa.get(), n), m);
                const std::string what = std::string(Name(path)) + ", " + std::to_string(n) + " limbs, m " +
                                         Hex(m) + ", a " + Hex(a) + ", b " + Hex(b) + ", " + Seed();

                Limbs r(n);
                ctx.Mul(r.data(), am.data(), bm.data());
                EXPECT_EQ(Hex(r), Hex(wantProduct)) << "product, " << what;
                r = am;
                ctx.Mul(r.data(), r.data(), bm.data());
                EXPECT_EQ(Hex(r), Hex(wantProduct)) << "product over a, " << what;
                r = bm;
                ctx.Mul(r.data(), am.data(), r.data());
                EXPECT_EQ(Hex(r), Hex(wantProduct)) << "product over b, " << what;
                ctx.Sqr(r.data(), am.data());
                EXPECT_EQ(Hex(r), Hex(wantSquare)) << "square, " << what;
                r = am;
                ctx.Sqr(r.data(), r.data());
                EXPECT_EQ(Hex(r), Hex(wantSquare)) << "square in place, " << what;
                ctx.ToMont(r.data(), a.data());
                EXPECT_EQ(Hex(r), Hex(am)) << "to Montgomery form, " << what;
                ctx.FromMont(r.data(), am.data());
                EXPECT_EQ(Hex(r), Hex(a)) << "from Montgomery form, " << what;
            }
        }
    }
}

// The operands that drive every carry to its limit, for every limb count and path: 0, 1 and m - 1 over
// moduli of all ones, of a lone top bit (2^(64n-1) + 1) and of a small top limb.
TEST_F(MontKernels, EdgeOperandsMatchOpenSsl) {
    for (const std::size_t n : kLimbCounts) {
        Limbs allOnes(n, ~Limb{0});
        Limbs topBit(n, 0);
        topBit[n - 1] |= Limb{1} << 63;
        topBit[0] |= 1;
        Limbs smallTop(n, ~Limb{0});
        smallTop[n - 1] = n == 1 ? 5 : 1;
        for (const Limbs& m : {allOnes, topBit, smallTop}) {
            Limbs less = m;
            less[0] -= 1;
            Limbs one(n, 0);
            one[0] = 1;
            const Limbs values[] = {Limbs(n, 0), one, less};
            for (const MontPath path : Paths()) {
                const limbs::Montgomery ctx(m.data(), n, path);
                for (const Limbs& a : values) {
                    for (const Limbs& b : values) {
                        const Bn ab(BN_new());
                        BN_mod_mul(ab.get(), ToBn(a).get(), ToBn(b).get(), ToBn(m).get(), m_ctx.get());
                        const Limbs am = ToMontBn(a, m);
                        const Limbs bm = ToMontBn(b, m);
                        const std::string what = std::string(Name(path)) + ", " + std::to_string(n) +
                                                 " limbs, m " + Hex(m) + ", a " + Hex(a) + ", b " + Hex(b);
                        Limbs r(n);
                        ctx.Mul(r.data(), am.data(), bm.data());
                        EXPECT_EQ(Hex(r), Hex(ToMontBn(FromBn(ab.get(), n), m))) << "product, " << what;
                        if (&a == &b) {
                            ctx.Sqr(r.data(), am.data());
                            EXPECT_EQ(Hex(r), Hex(ToMontBn(FromBn(ab.get(), n), m))) << "square, " << what;
                        }
                    }
                }
            }
        }
    }
}

// The MULX/ADX kernels give the portable kernels' results limb for limb, also on long chains of
// squares and products where an error would spread.
TEST_F(MontKernels, MulxEqualsPortable) {
    if (!CpuSupports(CpuFeature::MulxAdx)) {
        GTEST_SKIP() << "the processor has no MULX/ADX";
    }
    for (const std::size_t n : kLimbCounts) {
        for (int round = 0; round < 4; ++round) {
            const Limbs m = Modulus(n);
            const limbs::Montgomery portable(m.data(), n, MontPath::Portable);
            const limbs::Montgomery mulx(m.data(), n, MontPath::Mulx);
            Limbs x = Below(m);
            Limbs y = x;
            const Limbs b = Below(m);
            for (int step = 0; step < 200; ++step) {
                if (step % 3 == 2) {
                    portable.Mul(x.data(), x.data(), b.data());
                    mulx.Mul(y.data(), y.data(), b.data());
                } else {
                    portable.Sqr(x.data(), x.data());
                    mulx.Sqr(y.data(), y.data());
                }
                ASSERT_EQ(Hex(x), Hex(y))
                    << n << " limbs, step " << step << ", m " << Hex(m) << ", " << Seed();
            }
        }
    }
}

} // namespace
} // namespace rz
