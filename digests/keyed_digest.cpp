#include "digests/keyed_digest.h"

#include "core/errors.h"
#include "digests/hash_classes.h"

#include <algorithm>

namespace rz {

namespace {

// Puts the key, or its digest when it is longer than the block, at the start of the zeroed work
// block and XORs the block with the pad byte.
void PrepareKey(THash& hash, Bytes key, std::uint8_t pad, std::uint8_t* work, std::size_t blockSize) {
    if (key.size() > blockSize) {
        hash.Restart();
        hash.Update(key);
        hash.Finish(work);
    } else {
        std::copy(key.begin(), key.end(), work);
    }
    for (std::size_t i = 0; i < blockSize; ++i) {
        work[i] ^= pad;
    }
}

} // namespace

KeyedDigestState::KeyedDigestState(Bytes key, DigestId algorithm) {
    const THashClass& hashClass = HashClassOf(algorithm);
    m_hash = hashClass.CreateWithData(nullptr, 0);
    m_digestSize = hashClass.DigestSize();
    PrepareKey(*m_hash, key, 0x5C, m_outer.value.data(), kBlockSize);
    // The inner key block is wiped on every way out, an exception included.
    Wiped<std::array<std::uint8_t, kBlockSize>> inner;
    PrepareKey(*m_hash, key, 0x36, inner.value.data(), kBlockSize);
    m_hash->Restart();
    m_hash->Update(inner.value.data(), kBlockSize);
}

KeyedDigestState::~KeyedDigestState() = default;

void KeyedDigestState::Add(Bytes piece) {
    m_hash->Update(piece);
}

ByteString KeyedDigestState::Finish() {
    m_hash->Finish(m_outer.value.data() + kBlockSize);
    m_hash->Restart();
    m_hash->Update(m_outer.value.data(), kBlockSize + m_digestSize);
    m_hash->Finish(m_outer.value.data());
    return ByteString(m_outer.value.begin(),
                      m_outer.value.begin() + static_cast<std::ptrdiff_t>(m_digestSize));
}

ByteString KeyedDigest(Bytes key, Bytes message, DigestId algorithm) {
    KeyedDigestState state(key, algorithm);
    state.Add(message);
    return state.Finish();
}

ByteString KeyedDigest(Bytes key, Bytes message, std::uint8_t algorithm) {
    const THashClass* hashClass = HashClassOf(algorithm);
    if (hashClass == nullptr) {
        throw RzError("Algorithm not supported");
    }
    return KeyedDigest(key, message, hashClass->Id());
}

} // namespace rz
