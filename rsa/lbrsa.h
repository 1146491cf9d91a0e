#pragma once

#include "core/bytestring.h"
#include "digests/lbclass.h"
#include "rsa/lbasym.h"
#include "rsa/lbbigint.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace rz {

// An RSA key: the modulus and one exponent (D in a private key, E in a public key), plus the
// primes and (P-1)(Q-1) that only a freshly generated private key carries. Key files hold the
// modulus and the exponent alone. Every number is wiped when released.
class TLbRSAKey final : public TLbAsymmetricKey {
public:
    explicit TLbRSAKey(TLbAsymKeySize size);

    TLbBigInt& Modulus() { return m_modulus; }
    const TLbBigInt& Modulus() const { return m_modulus; }
    TLbBigInt& Exponent() { return m_exponent; }
    const TLbBigInt& Exponent() const { return m_exponent; }
    TLbBigInt& Q() { return m_q; }
    const TLbBigInt& Q() const { return m_q; }
    TLbBigInt& P() { return m_p; }
    const TLbBigInt& P() const { return m_p; }
    TLbBigInt& P1Q1() { return m_p1q1; }
    const TLbBigInt& P1Q1() const { return m_p1q1; }

    // SEQUENCE { INTEGER Modulus, INTEGER Exponent }, contents least significant byte first.
    // "No Number" when either number is empty.
    std::size_t EncodeKey(std::span<std::uint8_t> buffer) const override;
    // Sets Modulus, then Exponent; numbers read before a failure stay set. The result (all bytes
    // consumed) is informative only.
    bool DecodeKey(Bytes buffer) override;
    // Copies the key size and, from another RSA key, Modulus and Exponent.
    void Assign(const TLbAsymmetricKey& other) override;

    std::string ModulusAsText() const { return m_modulus.ToHexText(); }
    std::string ExponentAsText() const { return m_exponent.ToHexText(); }

private:
    TLbBigInt m_modulus;
    TLbBigInt m_exponent;
    TLbBigInt m_q;
    TLbBigInt m_p;
    TLbBigInt m_p1q1;
};

// target (one of key's numbers) = FromHexText(text, KeyBytes of the key's size).
void SetFromHex(const TLbRSAKey& key, TLbBigInt& target, std::string_view text);

// Called after each prime of a key generation; setting abort stops the generation.
using TLbKeyPairProgress = std::function<void(bool& abort)>;

struct TLbRSAKeyPair {
    std::unique_ptr<TLbRSAKey> privateKey;
    std::unique_ptr<TLbRSAKey> publicKey;
};

// A new key pair of the given size: primes of KeyBytes/2 bytes tested with t Miller-Rabin
// iterations, E from MakePublicExponent, D = E^-1 mod (P-1)(Q-1). An aborted run returns the keys
// as far as they got (empty numbers).
TLbRSAKeyPair MakeKeyPair(TLbAsymKeySize size, std::uint8_t t, const TLbKeyPairProgress& progress = {});

// X = X^exponent mod modulus, piece by piece of the modulus's byte count, each piece appended with
// its normalized length; with complete, zero bytes are appended up to KeyBytes of the key's size.
// Returns false when some piece was not below the modulus (its result then does not invert).
// Fails with a clear error when the key has no modulus.
bool RsaBlockPower(TLbBigInt& x, const TLbRSAKey& key, bool complete);
// data in 64-byte chunks, each becoming KeyBytes bytes. Empty data is one chunk of value zero.
ByteString EncipherBytes(Bytes data, const TLbRSAKey& key);
// data in KeyBytes chunks (a short last one completed with zero bytes); every chunk but the last
// gives 64 bytes, the last its normalized bytes.
ByteString DecipherBytes(Bytes data, const TLbRSAKey& key);

// Message of the refusal of a chunk or block whose value is not below the modulus.
inline constexpr const char* kBlockNotBelowModulus = "RSA data block is not below the key's modulus";
// Message of enciphering or deciphering with a key that has no modulus.
inline constexpr const char* kNoRsaKey = "No RSA key: generate or load a key pair first";

// Called during key generation with the component; setting abort stops the generation.
using TLbProgressEvent = std::function<void(TLBBaseComponent& sender, bool& abort)>;

// The cipher component: owns a private and a public key of its key size.
class TLbRSA final : public TLBBaseComponent {
public:
    TLbRSA();

    TLbAsymKeySize KeySize() const { return m_keySize; }
    // Stores the size and gives it to both keys; their numbers stay.
    void SetKeySize(TLbAsymKeySize size);
    // Replaces both keys by a new pair of the component's size; any error becomes "RSA key pair
    // failure" (the old keys are gone by then).
    void GenerateKeyPair();

    TLbRSAKey& PrivateKey() { return *m_privateKey; }
    const TLbRSAKey& PrivateKey() const { return *m_privateKey; }
    TLbRSAKey& PublicKey() { return *m_publicKey; }
    const TLbRSAKey& PublicKey() const { return *m_publicKey; }

    std::uint8_t PrimeTestIterations = 20;
    TLbProgressEvent OnProgress;

private:
    TLbAsymKeySize m_keySize = TLbAsymKeySize::aks512;
    std::unique_ptr<TLbRSAKey> m_privateKey;
    std::unique_ptr<TLbRSAKey> m_publicKey;
};

enum class TRSAHashMethod { hmMD5 = 0, hmSHA1 = 1 };

// The buffer an OnGetSignature handler fills with the signature, least significant byte first.
using TRSASignatureBlock = std::array<std::uint8_t, 128>;

class TLbRSASSA;
using TLbRSAGetSignatureEvent = std::function<void(TLbRSASSA& sender, TRSASignatureBlock& block)>;

// The signature component: digest, 80h, zero bytes up to 64, raised to the private exponent.
class TLbRSASSA final : public TLBBaseComponent {
public:
    TLbRSASSA();

    TLbAsymKeySize KeySize() const { return m_keySize; }
    // aks256 and up; aks128 fails with "Invalid key size for RSASSA" and changes nothing.
    // Gives the size to both keys and empties Signature.
    void SetKeySize(TLbAsymKeySize size);
    // Replaces both keys by a new pair; errors pass unchanged.
    void GenerateKeyPair();

    TLbRSAKey& PrivateKey() { return *m_privateKey; }
    const TLbRSAKey& PrivateKey() const { return *m_privateKey; }
    TLbRSAKey& PublicKey() { return *m_publicKey; }
    const TLbRSAKey& PublicKey() const { return *m_publicKey; }
    TLbBigInt& Signature() { return m_signature; }
    const TLbBigInt& Signature() const { return m_signature; }

    void SignBuffer(Bytes data);
    void SignFile(const std::filesystem::path& name);
    // The rest of the stream from its position.
    void SignStream(std::istream& stream);
    // The text's characters, one byte each.
    void SignString(std::string_view text);
    bool VerifyBuffer(Bytes data);
    bool VerifyFile(const std::filesystem::path& name);
    bool VerifyStream(std::istream& stream);
    bool VerifyString(std::string_view text);

    // Signature of a digest with the private key; "Invalid RSA private key" without a modulus.
    void SignDigest(Bytes digest);
    // True when the signature (from OnGetSignature when set, else the last one made) raised to the
    // public exponent starts with the digest. "Invalid RSA public key" without a modulus; every
    // later error counts as a mismatch.
    bool VerifyDigest(Bytes digest);

    TRSAHashMethod HashMethod = TRSAHashMethod::hmMD5;
    std::uint8_t PrimeTestIterations = 20;
    TLbRSAGetSignatureEvent OnGetSignature;
    TLbProgressEvent OnProgress;

private:
    ByteString DigestOf(Bytes data) const;
    ByteString DigestOf(std::istream& stream) const;

    TLbAsymKeySize m_keySize = TLbAsymKeySize::aks512;
    std::unique_ptr<TLbRSAKey> m_privateKey;
    std::unique_ptr<TLbRSAKey> m_publicKey;
    TLbBigInt m_signature;
};

// Reads both key files into the keys when both files exist; false (keys untouched) otherwise.
bool LoadKeyPair(TLbRSAKey& privateKey, TLbRSAKey& publicKey, const std::filesystem::path& privateName,
                 const std::filesystem::path& publicName);
// Writes both key files. Both keys are encoded before either file is touched, and each file is
// replaced whole, so a key that cannot be written leaves the old files as they were.
void SaveKeyPair(const TLbRSAKey& privateKey, const TLbRSAKey& publicKey,
                 const std::filesystem::path& privateName, const std::filesystem::path& publicName);

} // namespace rz
