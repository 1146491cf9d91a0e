#pragma once

// Block primitives of DES and triple DES, shared by the byte-string operations and the DES MACs.

#include "ciphers/block_modes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace rz {

using DesBlockBytes = std::array<std::uint8_t, 8>;

// Key schedule of one DES key for one direction. Each round has one word of eight 6-bit groups, one
// per byte: groups 1, 3, 5, 7 in bytes 7 to 4, groups 2, 4, 6, 8 in bytes 3 to 0; the rounds are
// stored in the order the block function uses them, so decryption holds the encryption rounds
// reversed. The schedule is wiped on destruction.
struct DesContext {
    static constexpr std::size_t kBlockSize = 8;

    DesContext() = default;
    DesContext(const DesContext&) = default;
    DesContext& operator=(const DesContext&) = default;
    ~DesContext();

    Direction GetDirection() const { return direction; }
    // Independent blocks from in to out (out may equal in), count blocks of 8 bytes, several side
    // by side.
    void Blocks(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const;
    // chain = E(chain XOR block) for each block, each chain value written to out unless it is null.
    void Chain(std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out, std::size_t count) const;
    // CBC decryption: out[i] = D(in[i]) XOR in[i - 1], the chain standing for in[-1] and left
    // holding the last input block; out may equal in.
    void CbcDecrypt(std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out, std::size_t count) const;

    std::array<std::uint64_t, 16> subkeys{};
    Direction direction = Direction::Encrypt;
};

// Which key of a three-key block the triple transform applies first.
enum class TripleDesKeyOrder {
    FirstKeyFirst, // E(K3, D(K2, E(K1, x))): both two-key forms and three-key CBC
    ThirdKeyFirst, // E(K1, D(K2, E(K3, x))): three-key ECB, which takes Key C as its first key
};

// Three single-DES schedules in the order the triple transform applies them; a two-key context
// holds the first schedule again as its third.
struct TripleDesContext {
    static constexpr std::size_t kBlockSize = 8;

    Direction GetDirection() const { return direction; }
    // As DesContext's, through the three stages.
    void Blocks(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const;
    void Chain(std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out, std::size_t count) const;
    void CbcDecrypt(std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out, std::size_t count) const;

    std::array<DesContext, 3> stages{};
    Direction direction = Direction::Encrypt;
};

DesContext DesInit(std::span<const std::uint8_t, 8> key, Direction direction);
// Enciphers or deciphers one block in place, by the context's direction.
void DesBlock(const DesContext& context, std::span<std::uint8_t, 8> block);

// Two-key form: K1 = key[0..7], K2 = key[8..15], K3 = K1.
TripleDesContext TripleDesInit(std::span<const std::uint8_t, 16> key, Direction direction);
TripleDesContext TripleDesInit(std::span<const std::uint8_t, 24> key, Direction direction,
                               TripleDesKeyOrder order);
void TripleDesBlock(const TripleDesContext& context, std::span<std::uint8_t, 8> block);
// One CBC step in the context's direction; the caller carries the chaining value.
void TripleDesCbcBlock(const TripleDesContext& context, std::span<const std::uint8_t, 8> chain,
                       std::span<std::uint8_t, 8> block);

} // namespace rz
