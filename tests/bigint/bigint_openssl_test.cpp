// TBigInt against OpenSSL's BIGNUM on random operands drawn from a seeded generator.
#include "rsa/bigint.h"
#include "tests/support/bn_oracle.h"
#include "tests/support/cpu_path.h"
#include "tests/support/random.h"

#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/err.h>

#include <algorithm>
#include <random>
#include <string>

namespace rz {
namespace {

using test::Bn;
using test::Dec;
using test::FromBn;
using test::ToBn;

class BigIntOpenSsl : public ::testing::Test {
protected:
    void SetUp() override {
        m_rng.seed(m_seed);
        m_ctx.reset(BN_CTX_new());
    }

    // Operands of 1 to maxBytes bytes. Some bytes are forced to 00 or FF, and some lengths land
    // on limb edges, so that carries, borrows and the rare steps of long division get exercised.
    TBigInt Operand(int maxBytes, bool allowNegative = false) {
        std::uniform_int_distribution<int> len(1, maxBytes);
        int n = len(m_rng);
        if (m_rng() % 4 == 0) {
            // Just on or just below a whole number of limbs.
            n = std::clamp((n + 7) / 8 * 8 - static_cast<int>(m_rng() % 2), 1, maxBytes);
        }
        const unsigned style = m_rng() % 4;
        ByteString bytes(static_cast<std::size_t>(n));
        for (auto& b : bytes) {
            const unsigned pick = m_rng() % 16;
            if (style == 1 && pick < 8) {
                b = 0xFF;
            } else if (style == 2 && pick < 8) {
                b = 0x00;
            } else {
                b = static_cast<std::uint8_t>(m_rng());
            }
        }
        if (style == 3) {
            // A top byte at 80h or 01h with a sparse rest: divisors that need many corrections.
            bytes.back() = (m_rng() % 2) != 0 ? 0x80 : 0x01;
        }
        TBigInt x = TBigInt::FromByteString(bytes);
        if (m_rng() % 3 == 0) {
            // Extra high zero bytes must not change any result.
            x.AppendByte(0);
            x.AppendByte(0);
        }
        if (allowNegative && m_rng() % 2 == 0) {
            x.Normalize();
            x.Negate();
        }
        return x;
    }

    std::string Seed() const { return test::SeedTrace(m_seed); }

    void ModPowersMatchOpenSsl(int cases, const std::string& paths);

    const std::uint64_t m_seed = test::TestSeed();
    std::mt19937_64 m_rng;
    test::BnCtx m_ctx;
};

#define EXPECT_SAME(ours, bn, what)                                                                          \
    EXPECT_EQ(BN_cmp(ToBn(ours).get(), (bn)), 0)                                                             \
        << (what) << ": ours " << Dec(ours) << " openssl " << Dec(bn) << " (" << Seed() << ")"

TEST_F(BigIntOpenSsl, AddSubtractMultiplyCompare) {
    for (int i = 0; i < 4000; ++i) {
        const TBigInt a = Operand(i < 3000 ? 80 : 300, true);
        const TBigInt b = Operand(i < 3000 ? 80 : 300, true);
        const Bn A = ToBn(a);
        const Bn B = ToBn(b);
        Bn r(BN_new());

        BN_add(r.get(), A.get(), B.get());
        const TBigInt sum = a + b;
        EXPECT_SAME(sum, r.get(), "add");
        EXPECT_EQ(sum.Size(), std::max(1, BN_num_bytes(r.get()))) << "sum not normalized, " << Seed();

        BN_sub(r.get(), A.get(), B.get());
        EXPECT_SAME(a - b, r.get(), "sub");

        BN_mul(r.get(), A.get(), B.get(), m_ctx.get());
        const TBigInt product = a * b;
        EXPECT_SAME(product, r.get(), "mul");
        EXPECT_EQ(product.Size(), std::max(1, BN_num_bytes(r.get()))) << "product not normalized, " << Seed();

        const TBigInt square = a * a;
        BN_sqr(r.get(), A.get(), m_ctx.get());
        EXPECT_SAME(square, r.get(), "sqr");

        EXPECT_EQ(TBigInt::Compare(a, b), BN_cmp(A.get(), B.get())) << Seed();
        if (HasFailure()) {
            return;
        }
    }
}

TEST_F(BigIntOpenSsl, DivisionAndRemainder) {
    for (int i = 0; i < 4000; ++i) {
        const TBigInt a = Operand(i < 3000 ? 64 : 260);
        TBigInt b = Operand(i < 3000 ? 40 : 140);
        if (b.IsZero()) {
            b.AddByte(1);
        }
        const Bn A = ToBn(a);
        const Bn B = ToBn(b);
        Bn q(BN_new());
        Bn r(BN_new());
        BN_div(q.get(), r.get(), A.get(), B.get(), m_ctx.get());
        TBigInt ourQ;
        TBigInt ourR;
        TBigInt::DivMod(a, b, ourQ, ourR);
        EXPECT_SAME(ourQ, q.get(), "quotient");
        EXPECT_SAME(ourR, r.get(), "remainder");
        EXPECT_SAME(a % b, r.get(), "mod");
        if (HasFailure()) {
            return;
        }
    }
}

TEST_F(BigIntOpenSsl, SignedDivisionIsEuclidean) {
    for (int i = 0; i < 1000; ++i) {
        const TBigInt a = Operand(40, true);
        TBigInt b = Operand(20, true);
        if (b.IsZero()) {
            b.AddByte(3);
        }
        TBigInt q;
        TBigInt r;
        TBigInt::DivMod(a, b, q, r);
        Bn R(BN_new());
        BN_nnmod(R.get(), ToBn(a).get(), ToBn(b).get(), m_ctx.get());
        EXPECT_SAME(r, R.get(), "nnmod");
        // a = q * b + r
        EXPECT_EQ(q * b + r, a) << Seed();
        if (HasFailure()) {
            return;
        }
    }
}

// The fastest paths on 1200 cases, then 300 with the MULX/ADX kernels, the AVX2 table scan or both
// switched off.
TEST_F(BigIntOpenSsl, ModPowerOddAndEvenModuli) {
    struct Paths {
        bool mulx, avx2;
        int cases;
    };
    for (const Paths paths : {Paths{true, true, 1200}, Paths{false, true, 300}, Paths{true, false, 300},
                              Paths{false, false, 300}}) {
        const test::CpuFeatureSetting mulx(CpuFeature::MulxAdx, paths.mulx);
        const test::CpuFeatureSetting avx2(CpuFeature::Avx2, paths.avx2);
        ModPowersMatchOpenSsl(paths.cases, std::string("MULX ") + (paths.mulx ? "on" : "off") + ", AVX2 " +
                                               (paths.avx2 ? "on" : "off"));
        if (HasFailure()) {
            return;
        }
    }
}

void BigIntOpenSsl::ModPowersMatchOpenSsl(int cases, const std::string& paths) {
    for (int i = 0; i < cases; ++i) {
        const int size = i < cases * 2 / 3 ? 40 : 130;
        const TBigInt b = Operand(size + 10);
        const TBigInt e = Operand(i % 5 == 0 ? 3 : size);
        TBigInt m = Operand(size);
        m.Normalize();
        if (i % 3 == 0 && m.IsOdd()) {
            m.AddByte(1); // a share of even moduli
        }
        if (m.IsZero() || m.IsOne()) {
            m.AddByte(2);
        }
        if (i % 10 == 9) {
            // Key-sized odd moduli of 512, 1024 and 2048 bits, which have kernels of their own.
            constexpr int kKeyBytes[] = {64, 128, 256};
            const int bytes = kKeyBytes[(i / 10) % 3];
            ByteString top(static_cast<std::size_t>(bytes));
            for (auto& x : top) {
                x = static_cast<std::uint8_t>(m_rng());
            }
            top.front() |= 1;
            top.back() |= 0x80;
            m = TBigInt::FromByteString(top);
        }
        Bn r(BN_new());
        ASSERT_EQ(BN_mod_exp(r.get(), ToBn(b).get(), ToBn(e).get(), ToBn(m).get(), m_ctx.get()), 1);
        if (e.IsZero()) {
            BN_one(r.get()); // our rule: e = 0 gives one without reduction
        }
        EXPECT_SAME(TBigInt::ModPower(b, e, m), r.get(),
                    (m.IsOdd() ? "modpow odd, " : "modpow even, ") + paths);
        if (HasFailure()) {
            return;
        }
    }
}

TEST_F(BigIntOpenSsl, ModInverse) {
    int found = 0;
    for (int i = 0; i < 2000; ++i) {
        const TBigInt x = Operand(i < 1500 ? 40 : 128);
        TBigInt m = Operand(i < 1500 ? 40 : 128);
        m.Normalize();
        if (m.IsZero() || m.IsOne()) {
            m.AddByte(2);
        }
        Bn r(BN_new());
        ERR_set_mark();
        const bool theirs = BN_mod_inverse(r.get(), ToBn(x).get(), ToBn(m).get(), m_ctx.get()) != nullptr;
        ERR_pop_to_mark();
        TBigInt ours;
        const bool ok = TBigInt::ModInverse(x, m, ours);
        ASSERT_EQ(ok, theirs) << "x " << Dec(x) << " m " << Dec(m) << " " << Seed();
        if (ok) {
            ++found;
            EXPECT_SAME(ours, r.get(), "inverse");
        }
        if (HasFailure()) {
            return;
        }
    }
    EXPECT_GT(found, 500);
}

TEST_F(BigIntOpenSsl, HexTextRoundTrip) {
    for (int i = 0; i < 2000; ++i) {
        TBigInt a = Operand(128);
        a.Normalize();
        const std::string text = a.ToHexText();
        TBigInt b;
        b.FromHexText(text, 128);
        EXPECT_EQ(b.ToHexText(), text) << Seed();
        // The text lists bytes least significant first: reversed pairs are OpenSSL's order.
        std::string reversed;
        for (std::size_t k = text.size(); k >= 2; k -= 2) {
            reversed += text.substr(k - 2, 2);
        }
        BIGNUM* raw = nullptr;
        ASSERT_GT(BN_hex2bn(&raw, reversed.c_str()), 0);
        const Bn parsed(raw);
        EXPECT_SAME(b, parsed.get(), "hex");
        if (HasFailure()) {
            return;
        }
    }
}

TEST_F(BigIntOpenSsl, ShiftRight) {
    for (int i = 0; i < 1000; ++i) {
        const TBigInt a = Operand(100);
        const int k = static_cast<int>(m_rng() % 900);
        TBigInt ours(a);
        ours.ShiftRight(k);
        Bn r(BN_new());
        BN_rshift(r.get(), ToBn(a).get(), k);
        EXPECT_SAME(ours, r.get(), "shift right " + std::to_string(k));
        if (HasFailure()) {
            return;
        }
    }
}

} // namespace
} // namespace rz
