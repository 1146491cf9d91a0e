#pragma once

// The five DES-family operations of the program, and single-DES CBC of the block layer (which the
// MACs chain with), behind one call shape, for tests that run over all of them.

#include "ciphers/des.h"
#include "ciphers/des_block.h"
#include "core/bytestring.h"
#include "core/hex.h"

#include <array>
#include <cstddef>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rz::test {

struct DesOperation {
    const char* name;
    std::size_t keySize; // 8, 16 or 24
    bool cbc;
    ByteString (*run)(Bytes data, Bytes key, bool encrypt, std::string_view ivText);
};

inline void PrintTo(const DesOperation& op, std::ostream* os) {
    *os << op.name;
}

template <std::size_t N> std::span<const std::uint8_t, N> FixedKey(Bytes key) {
    if (key.size() != N) {
        throw std::invalid_argument("key of " + std::to_string(key.size()) + " bytes, " + std::to_string(N) +
                                    " expected");
    }
    return key.first<N>();
}

inline const std::array<DesOperation, 6>& AllDesOperations() {
    static const std::array<DesOperation, 6> operations = {{
        {"DesEcb", 8, false,
         [](Bytes d, Bytes k, bool e, std::string_view) { return DesEcb(d, FixedKey<8>(k), e); }},
        {"DesCbc", 8, true,
         [](Bytes d, Bytes k, bool e, std::string_view iv) {
             return CbcBytes(DesInit(FixedKey<8>(k), DirectionOf(e)), d, InitialVectorFromText(iv));
         }},
        {"TripleDesEcb2Key", 16, false,
         [](Bytes d, Bytes k, bool e, std::string_view) { return TripleDesEcb2Key(d, FixedKey<16>(k), e); }},
        {"TripleDesEcb3Key", 24, false,
         [](Bytes d, Bytes k, bool e, std::string_view) { return TripleDesEcb3Key(d, FixedKey<24>(k), e); }},
        {"TripleDesCbc2Key", 16, true,
         [](Bytes d, Bytes k, bool e, std::string_view iv) {
             return TripleDesCbc2Key(d, FixedKey<16>(k), e, iv);
         }},
        {"TripleDesCbc3Key", 24, true,
         [](Bytes d, Bytes k, bool e, std::string_view iv) {
             return TripleDesCbc3Key(d, FixedKey<24>(k), e, iv);
         }},
    }};
    return operations;
}

inline ByteString Concat(Bytes a, Bytes b) {
    ByteString out(a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

inline ByteString Concat(Bytes a, Bytes b, Bytes c) {
    return Concat(Concat(a, b), c);
}

} // namespace rz::test
