#pragma once

// Block primitives of DES and triple DES, shared by the byte-string operations and the DES MACs.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace rz {

using DesBlockBytes = std::array<std::uint8_t, 8>;

// Key schedule of one DES key for one direction. Each round has two words of four 6-bit groups
// (groups 1, 3, 5, 7, then 2, 4, 6, 8, one per byte); the rounds are stored in the order the
// block function uses them, so decryption holds the encryption rounds reversed.
struct DesContext {
    std::array<std::uint32_t, 32> subkeys{};
    bool encrypt = true;
};

// Which key of a three-key block the triple transform applies first.
enum class TripleDesKeyOrder {
    FirstKeyFirst, // E(K3, D(K2, E(K1, x))): both two-key forms and three-key CBC
    ThirdKeyFirst, // E(K1, D(K2, E(K3, x))): three-key ECB, which takes Key C as its first key
};

// Three single-DES schedules in the order the triple transform applies them; a two-key context
// holds the first schedule again as its third.
struct TripleDesContext {
    std::array<DesContext, 3> stages{};
    bool encrypt = true;
};

DesContext DesInit(std::span<const std::uint8_t, 8> key, bool encrypt);
// Enciphers or deciphers one block in place, by the context's direction.
void DesBlock(const DesContext& context, std::span<std::uint8_t, 8> block);

// Two-key form: K1 = key[0..7], K2 = key[8..15], K3 = K1.
TripleDesContext TripleDesInit(std::span<const std::uint8_t, 16> key, bool encrypt);
TripleDesContext TripleDesInit(std::span<const std::uint8_t, 24> key, bool encrypt, TripleDesKeyOrder order);
void TripleDesBlock(const TripleDesContext& context, std::span<std::uint8_t, 8> block);
// One CBC step in the context's direction; the caller carries the chaining value.
void TripleDesCbcBlock(const TripleDesContext& context, std::span<const std::uint8_t, 8> chain,
                       std::span<std::uint8_t, 8> block);

// Initial vector from its text: exactly 16 characters give eight lenient digit pairs (a pair that
// is not hexadecimal gives 0); any other length gives eight zero bytes.
DesBlockBytes InitialVectorFromText(std::string_view text);

} // namespace rz
