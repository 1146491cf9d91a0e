#include "ciphers/mac.h"

#include "core/hex.h"
#include "core/wipe.h"

#include <algorithm>
#include <cstddef>

namespace rz {

EmvMacState::EmvMacState(std::span<const std::uint8_t, 8> key8, std::span<const std::uint8_t, 16> key16,
                         std::span<const std::uint8_t, 8> icv)
    : m_des(DesInit(key8, Direction::Encrypt)), m_tripleDes(TripleDesInit(key16, Direction::Encrypt)),
      m_chain(icv) {}

void EmvMacState::Add(Bytes piece) {
    m_chain.Add(m_des, piece);
}

ByteString EmvMacState::Finish() {
    // Padding: one byte 80, then zero bytes up to a whole block.
    const Bytes rest = m_chain.Rest();
    Wiped<DesBlockBytes> last;
    std::copy(rest.begin(), rest.end(), last.value.begin());
    last.value[rest.size()] = 0x80;
    ChainBlocks(m_tripleDes, m_chain.Chain(), last.value.data(), nullptr, 1);
    return ByteString(m_chain.Chain().begin(), m_chain.Chain().end());
}

DesSignatureState::DesSignatureState(std::span<const std::uint8_t, 8> key8)
    : m_des(DesInit(key8, Direction::Encrypt)) {}

void DesSignatureState::Add(Bytes piece) {
    m_chain.Add(m_des, piece);
}

ByteString DesSignatureState::Finish() {
    // Zero padding up to a whole block; a message of whole blocks gets none.
    const Bytes rest = m_chain.Rest();
    if (!rest.empty()) {
        Wiped<DesBlockBytes> last;
        std::copy(rest.begin(), rest.end(), last.value.begin());
        ChainBlocks(m_des, m_chain.Chain(), last.value.data(), nullptr, 1);
    }
    return ByteString(m_chain.Chain().begin(), m_chain.Chain().end());
}

ByteString EmvMac(Bytes data, std::span<const std::uint8_t, 8> key8, std::span<const std::uint8_t, 16> key16,
                  std::span<const std::uint8_t, 8> icv) {
    EmvMacState state(key8, key16, icv);
    state.Add(data);
    return state.Finish();
}

ByteString EmvMac(Bytes data, std::span<const std::uint8_t, 8> key8, std::span<const std::uint8_t, 16> key16,
                  std::string_view icvText) {
    return EmvMac(data, key8, key16, InitialVectorFromText(icvText));
}

ByteString DesSignature(Bytes data, std::span<const std::uint8_t, 8> key8) {
    DesSignatureState state(key8);
    state.Add(data);
    return state.Finish();
}

} // namespace rz
