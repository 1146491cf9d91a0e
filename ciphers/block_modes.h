#pragma once

// ECB, CBC and CBC-MAC, written once over a block cipher. The byte-string modes cut the data into
// blocks, complete the last one with zero bytes in both directions and never remove padding.

#include "core/bytestring.h"
#include "core/wipe.h"

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace rz {

enum class Direction { Encrypt, Decrypt };

constexpr Direction DirectionOf(bool encrypt) {
    return encrypt ? Direction::Encrypt : Direction::Decrypt;
}

constexpr Direction Reversed(Direction direction) {
    return direction == Direction::Encrypt ? Direction::Decrypt : Direction::Encrypt;
}

// A prepared key as the modes use it: its block size, its direction, and the transformation of
// count independent blocks from in to out by that direction (out may equal in).
template <typename C>
concept BlockCipher = requires(const C& cipher, const std::uint8_t* in, std::uint8_t* out,
                               std::size_t count) {
    { C::kBlockSize } -> std::convertible_to<std::size_t>;
    { cipher.GetDirection() } -> std::same_as<Direction>;
    cipher.Blocks(in, out, count);
};

// A cipher that runs a chain itself (keeping it in registers): chain = E(chain XOR block) for each
// of count blocks, each new chain value written to out unless out is null.
template <typename C>
concept ChainingBlockCipher = BlockCipher<C> &&
    requires(const C& cipher, std::uint8_t* chain, const std::uint8_t* in, std::size_t count) {
    cipher.Chain(chain, in, chain, count);
};

// A cipher that deciphers CBC itself: out[i] = D(in[i]) XOR in[i - 1], with the chain standing for
// in[-1] and left holding the last input block.
template <typename C>
concept CbcDecryptingBlockCipher = BlockCipher<C> &&
    requires(const C& cipher, std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out,
             std::size_t count) {
    cipher.CbcDecrypt(chain, in, out, count);
};

namespace detail {

// In whole 64-bit words, which the compiler keeps in registers.
template <std::size_t N> inline void XorBlock(std::uint8_t* target, const std::uint8_t* source) {
    static_assert(N % 8 == 0);
    std::uint64_t t[N / 8];
    std::uint64_t s[N / 8];
    std::memcpy(t, target, N);
    std::memcpy(s, source, N);
    for (std::size_t i = 0; i < N / 8; ++i) {
        t[i] ^= s[i];
    }
    std::memcpy(target, t, N);
}

// Blocks deciphered at once in CBC by a cipher without its own loop, so that independent blocks
// overlap.
constexpr std::size_t kCbcBatch = 64;

// CBC decryption by batches of independent blocks; the batch's input is kept aside, so out may
// equal in.
template <BlockCipher C>
void CbcDecryptBatches(const C& cipher, std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out,
                       std::size_t count) {
    constexpr std::size_t N = C::kBlockSize;
    std::array<std::uint8_t, kCbcBatch * N> input;
    for (std::size_t first = 0; first < count; first += kCbcBatch) {
        const std::size_t n = std::min(kCbcBatch, count - first);
        std::memcpy(input.data(), in + first * N, n * N);
        cipher.Blocks(input.data(), out + first * N, n);
        detail::XorBlock<N>(out + first * N, chain);
        for (std::size_t i = 1; i < n; ++i) {
            detail::XorBlock<N>(out + (first + i) * N, input.data() + (i - 1) * N);
        }
        std::memcpy(chain, input.data() + (n - 1) * N, N);
    }
}

// Moves bytes from the front of p[0..left) into an unfinished block of fill bytes, until it is
// whole or they run out.
template <std::size_t N>
void TopUp(std::array<std::uint8_t, N>& block, std::size_t& fill, const std::uint8_t*& p, std::size_t& left) {
    const std::size_t take = std::min(N - fill, left);
    std::memcpy(block.data() + fill, p, take);
    fill += take;
    p += take;
    left -= take;
}

} // namespace detail

// The length of data of the given size once completed to whole blocks of N bytes.
template <std::size_t N> constexpr std::size_t ZeroCompletedSize(std::size_t size) {
    return (size + N - 1) / N * N;
}

// chain = E(chain XOR block) for each of count whole blocks at in, each chain value also written to
// out unless out is null (CBC encryption; CBC-MAC with a null out). out may equal in.
template <BlockCipher C>
void ChainBlocks(const C& cipher, std::span<std::uint8_t, C::kBlockSize> chain, const std::uint8_t* in,
                 std::uint8_t* out, std::size_t count) {
    constexpr std::size_t N = C::kBlockSize;
    if constexpr (ChainingBlockCipher<C>) {
        cipher.Chain(chain.data(), in, out, count);
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            detail::XorBlock<N>(chain.data(), in + N * i);
            cipher.Blocks(chain.data(), chain.data(), 1);
            if (out != nullptr) {
                std::memcpy(out + N * i, chain.data(), N);
            }
        }
    }
}

// count whole blocks from in to out in CBC, in the cipher's direction, the chain carried in and out
// of chain. out may equal in.
template <BlockCipher C>
void CbcBlocks(const C& cipher, std::span<std::uint8_t, C::kBlockSize> chain, const std::uint8_t* in,
               std::uint8_t* out, std::size_t count) {
    if (count == 0) {
        return;
    }
    if (cipher.GetDirection() == Direction::Encrypt) {
        ChainBlocks(cipher, chain, in, out, count);
    } else if constexpr (CbcDecryptingBlockCipher<C>) {
        cipher.CbcDecrypt(chain.data(), in, out, count);
    } else {
        detail::CbcDecryptBatches(cipher, chain.data(), in, out, count);
    }
}

// Each block transformed on its own, from data to out, which holds ZeroCompletedSize(data.size())
// bytes; out may equal data.
template <BlockCipher C> void EcbInto(const C& cipher, Bytes data, std::uint8_t* out) {
    constexpr std::size_t N = C::kBlockSize;
    const std::size_t whole = data.size() / N;
    cipher.Blocks(data.data(), out, whole);
    if (const std::size_t rest = data.size() % N; rest != 0) {
        std::array<std::uint8_t, N> last{};
        std::memcpy(last.data(), data.data() + whole * N, rest);
        cipher.Blocks(last.data(), out + whole * N, 1);
    }
}

// Encrypting, each block is enciphered XOR the chain and becomes the chain; decrypting, each block
// is deciphered XOR the chain, and its input becomes the chain. The chain starts at iv. out holds
// ZeroCompletedSize(data.size()) bytes and may equal data.
template <BlockCipher C>
void CbcInto(const C& cipher, Bytes data, std::span<const std::uint8_t, C::kBlockSize> iv,
             std::uint8_t* out) {
    constexpr std::size_t N = C::kBlockSize;
    const std::size_t whole = data.size() / N;
    const std::size_t rest = data.size() % N;
    std::array<std::uint8_t, N> last{};
    if (rest != 0) {
        std::memcpy(last.data(), data.data() + whole * N, rest);
    }
    Wiped<std::array<std::uint8_t, N>> chain;
    std::copy(iv.begin(), iv.end(), chain.value.begin());
    CbcBlocks(cipher, std::span<std::uint8_t, N>(chain.value), data.data(), out, whole);
    if (rest != 0) {
        CbcBlocks(cipher, std::span<std::uint8_t, N>(chain.value), last.data(), out + whole * N, 1);
    }
}

template <BlockCipher C> ByteString EcbBytes(const C& cipher, Bytes data) {
    ByteString out(ZeroCompletedSize<C::kBlockSize>(data.size()));
    EcbInto(cipher, data, out.data());
    return out;
}

template <BlockCipher C>
ByteString CbcBytes(const C& cipher, Bytes data, std::span<const std::uint8_t, C::kBlockSize> iv) {
    ByteString out(ZeroCompletedSize<C::kBlockSize>(data.size()));
    CbcInto(cipher, data, iv, out.data());
    return out;
}

// ECB, or CBC with the chain carried from piece to piece, over data given in pieces: whole blocks
// are transformed as they come, the bytes of an unfinished block wait for the next piece, and
// Finish completes the last block with zero bytes. The bytes out are those EcbInto and CbcInto
// give for the whole data.
template <BlockCipher C> class BlockStream {
public:
    static constexpr std::size_t N = C::kBlockSize;

    explicit BlockStream(const C& cipher) : m_cipher(cipher), m_cbc(false) {}
    BlockStream(const C& cipher, std::span<const std::uint8_t, N> iv) : m_cipher(cipher), m_cbc(true) {
        std::copy(iv.begin(), iv.end(), m_chain.value.begin());
    }

    // Transforms what piece completes into out, which has room for piece.size() + N bytes, and
    // returns the count written. out does not overlap piece.
    std::size_t Add(Bytes piece, std::uint8_t* out) {
        if (piece.empty()) {
            return 0;
        }
        const std::uint8_t* p = piece.data();
        std::size_t left = piece.size();
        std::size_t written = 0;
        if (m_fill > 0) {
            detail::TopUp(m_rest.value, m_fill, p, left);
            if (m_fill < N) {
                return 0;
            }
            Transform(m_rest.value.data(), out, 1);
            m_fill = 0;
            written = N;
        }
        const std::size_t whole = left / N * N;
        Transform(p, out + written, whole / N);
        written += whole;
        m_fill = left - whole;
        std::memcpy(m_rest.value.data(), p + whole, m_fill);
        return written;
    }

    // The last block completed with zero bytes into out (room for N bytes); the count written.
    std::size_t Finish(std::uint8_t* out) {
        if (m_fill == 0) {
            return 0;
        }
        std::fill(m_rest.value.begin() + static_cast<std::ptrdiff_t>(m_fill), m_rest.value.end(), 0);
        m_fill = 0;
        Transform(m_rest.value.data(), out, 1);
        return N;
    }

private:
    void Transform(const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
        if (count == 0) {
            return;
        }
        if (m_cbc) {
            CbcBlocks(m_cipher, std::span<std::uint8_t, N>(m_chain.value), in, out, count);
        } else {
            m_cipher.Blocks(in, out, count);
        }
    }

    const C& m_cipher;
    bool m_cbc;
    Wiped<std::array<std::uint8_t, N>> m_chain;
    Wiped<std::array<std::uint8_t, N>> m_rest;
    std::size_t m_fill = 0;
};

// A CBC-MAC chain over data given in pieces: whole blocks are chained as they come, the rest waits
// for the next piece. With HoldLast a whole block also waits until more data shows that it is not
// the last (CMAC treats the last block apart). The chain starts at zero or at a given value.
template <std::size_t N, bool HoldLast> class MacChain {
public:
    MacChain() = default;
    explicit MacChain(std::span<const std::uint8_t, N> start) {
        std::copy(start.begin(), start.end(), m_chain.value.begin());
    }

    template <BlockCipher C> void Add(const C& cipher, Bytes piece) {
        static_assert(C::kBlockSize == N);
        if (piece.empty()) {
            return;
        }
        const std::uint8_t* p = piece.data();
        std::size_t left = piece.size();
        if (m_fill == N) {
            ChainBlocks(cipher, Chain(), m_rest.value.data(), nullptr, 1);
            m_fill = 0;
        }
        if (m_fill > 0) {
            detail::TopUp(m_rest.value, m_fill, p, left);
            if (m_fill < N || (HoldLast && left == 0)) {
                return;
            }
            ChainBlocks(cipher, Chain(), m_rest.value.data(), nullptr, 1);
            m_fill = 0;
        }
        std::size_t whole = left / N;
        if (HoldLast && whole > 0 && left % N == 0) {
            --whole;
        }
        ChainBlocks(cipher, Chain(), p, nullptr, whole);
        m_fill = left - whole * N;
        std::memcpy(m_rest.value.data(), p + whole * N, m_fill);
    }

    std::span<std::uint8_t, N> Chain() { return std::span<std::uint8_t, N>(m_chain.value); }
    // The bytes not chained yet.
    Bytes Rest() const { return Bytes(m_rest.value.data(), m_fill); }

private:
    Wiped<std::array<std::uint8_t, N>> m_chain;
    Wiped<std::array<std::uint8_t, N>> m_rest;
    std::size_t m_fill = 0;
};

} // namespace rz
