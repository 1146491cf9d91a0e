#pragma once

#include "core/bytestring.h"
#include "core/wipe.h"
#include "digests/digest_id.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace rz {

class THash;

// HMAC over a message given in pieces, with the digest of the given class.
class KeyedDigestState {
public:
    KeyedDigestState(Bytes key, DigestId algorithm);
    ~KeyedDigestState();
    KeyedDigestState(const KeyedDigestState&) = delete;
    KeyedDigestState& operator=(const KeyedDigestState&) = delete;

    void Add(Bytes piece);
    // The HMAC of everything added; the state is used up.
    ByteString Finish();

private:
    static constexpr std::size_t kBlockSize = 64;     // every digest class has 64-byte blocks
    static constexpr std::size_t kMaxDigestSize = 32; // and at most 32-byte digests

    std::unique_ptr<THash> m_hash;
    std::size_t m_digestSize;
    // The outer pass's key block, then room for the inner digest.
    Wiped<std::array<std::uint8_t, kBlockSize + kMaxDigestSize>> m_outer;
};

// HMAC of message under key with the digest of the given class.
ByteString KeyedDigest(Bytes key, Bytes message, DigestId algorithm);
// The same by algorithm number (0 SHA-1, 1 MD5, 3 SHA-256; only the low seven bits count). Raises
// "Algorithm not supported" for a number without a class.
ByteString KeyedDigest(Bytes key, Bytes message, std::uint8_t algorithm);

} // namespace rz
