#pragma once

#include "ciphers/des_block.h"
#include "core/bytestring.h"

#include <span>
#include <string_view>

namespace rz {

// Retail MAC (ISO/IEC 9797-1 MAC algorithm 3, padding method 2) over a message given in pieces:
// single DES under Key A chains every whole block as it comes, triple DES under Key A / Key B the
// padded last one.
class EmvMacState {
public:
    EmvMacState(std::span<const std::uint8_t, 8> key8, std::span<const std::uint8_t, 16> key16,
                std::span<const std::uint8_t, 8> icv);

    void Add(Bytes piece);
    ByteString Finish();

private:
    DesContext m_des;
    TripleDesContext m_tripleDes;
    MacChain<8, false> m_chain;
};

// Single-DES CBC-MAC with zero padding over a message given in pieces.
class DesSignatureState {
public:
    explicit DesSignatureState(std::span<const std::uint8_t, 8> key8);

    void Add(Bytes piece);
    // Empty data processes no block and gives eight zero bytes.
    ByteString Finish();

private:
    DesContext m_des;
    MacChain<8, false> m_chain;
};

// Retail MAC under Key A / Key B, the chain starting at icv.
ByteString EmvMac(Bytes data, std::span<const std::uint8_t, 8> key8, std::span<const std::uint8_t, 16> key16,
                  std::span<const std::uint8_t, 8> icv);
// The same with the chaining value read from icvText by InitialVectorFromText: 16 characters
// give its bytes, any other length zero.
ByteString EmvMac(Bytes data, std::span<const std::uint8_t, 8> key8, std::span<const std::uint8_t, 16> key16,
                  std::string_view icvText);
// Single-DES CBC-MAC with zero padding; empty data processes no block and gives eight zero bytes.
ByteString DesSignature(Bytes data, std::span<const std::uint8_t, 8> key8);

} // namespace rz
