#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace rz {

// Direction and expanded key of one AES-128 operation; the round keys are wiped on destruction.
class AesContext final {
public:
    AesContext(std::span<const std::uint8_t, 16> key, bool encrypt);
    ~AesContext();
    AesContext(const AesContext&) = delete;
    AesContext& operator=(const AesContext&) = delete;

    bool Encrypts() const { return m_encrypt; }
    int Rounds() const { return m_rounds; }

private:
    friend void AesBlock(const AesContext& context, std::span<std::uint8_t, 16> block);
    friend void AesBlocks(const AesContext& context, std::uint8_t* blocks, std::size_t count);
    friend void AesChain(const AesContext& context, std::span<std::uint8_t, 16> chain, const std::uint8_t* in,
                         std::uint8_t* out, std::size_t count);

    bool m_encrypt;
    int m_rounds = 10;
    // The eleven round keys, four column words each, row 0 in the low byte of a word.
    std::array<std::uint32_t, 44> m_roundKeys{};
    // Round keys in the form the AES instructions take (decryption keys through InvMixColumns).
    alignas(16) std::array<std::uint8_t, 176> m_hardwareKeys{};
    bool m_hardware = false;
};

// Expands the key for one operation in the given direction.
AesContext AesInit(std::span<const std::uint8_t, 16> key, bool encrypt);
// Enciphers or deciphers one block in place, by the context's direction.
void AesBlock(const AesContext& context, std::span<std::uint8_t, 16> block);
// Independent blocks in place (ECB), count blocks of 16 bytes.
void AesBlocks(const AesContext& context, std::uint8_t* blocks, std::size_t count);

// Chained blocks (CBC encryption, CBC-MAC): for each of count input blocks, chain = AesBlock(chain
// XOR block); each new chain value is also written to out unless out is null. out may equal in.
void AesChain(const AesContext& context, std::span<std::uint8_t, 16> chain, const std::uint8_t* in,
              std::uint8_t* out, std::size_t count);

// Whether the AES instructions serve new contexts; the table rounds are used otherwise.
bool AesHardwareAvailable();
// Tests switch the instructions off to compare both paths; returns the previous setting.
bool AesUseHardware(bool enable);

} // namespace rz
