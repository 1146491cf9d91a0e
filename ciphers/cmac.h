#pragma once

#include "ciphers/aes_block.h"
#include "core/bytestring.h"

#include <span>

namespace rz {

// AES-CMAC over a message given in pieces.
class AesCmacState {
public:
    explicit AesCmacState(std::span<const std::uint8_t, 16> key);

    void Add(Bytes piece);
    // The full 16-byte tag of everything added.
    ByteString Finish();

private:
    AesContext m_context;
    MacChain<16, true> m_chain;
};

// AES-CMAC with the full 16-byte tag.
ByteString AesCmac(Bytes data, std::span<const std::uint8_t, 16> key);

} // namespace rz
