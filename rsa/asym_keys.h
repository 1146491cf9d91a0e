#pragma once

#include "core/bytestring.h"
#include "core/wipe.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>

namespace rz {

// RSA key sizes; the ordinal is the item index of the "Key Size" combo.
enum class TAsymKeySize { aks128 = 0, aks256 = 1, aks512 = 2, aks768 = 3, aks1024 = 4 };

// Key length in bytes: 16, 32, 64, 96, 128.
int KeyBytes(TAsymKeySize size);
// 128, 256, 512, 768 or 1024.
int KeyBits(TAsymKeySize size);
// The size for a bit count of 128..1024; false for any other count.
bool KeySizeFromBits(int bits, TAsymKeySize& size);

// Room of the buffer a key is encoded into or read into; a key file may not be longer.
inline constexpr std::size_t kKeyBufferRoom = 4097;
// Longest encoded element (contents, and an element with its header).
inline constexpr std::size_t kMaxElementBytes = 4096;

// A key of an asymmetric cipher with its key-file form.
class TAsymmetricKey {
public:
    explicit TAsymmetricKey(TAsymKeySize size) : m_keySize(size) {}
    virtual ~TAsymmetricKey() { WipeBytes(PassPhrase); }
    TAsymmetricKey(const TAsymmetricKey&) = delete;
    TAsymmetricKey& operator=(const TAsymmetricKey&) = delete;

    TAsymKeySize KeySize() const { return m_keySize; }
    // Stores the size; the key's numbers stay as they are.
    virtual void SetKeySize(TAsymKeySize size) { m_keySize = size; }

    // Key-file bytes into buffer; returns their count. "Invalid Asymmetric Key" when they do not fit.
    virtual std::size_t EncodeKey(std::span<std::uint8_t> buffer) const = 0;
    // Reads the key from key-file bytes; true when every byte was consumed.
    virtual bool DecodeKey(Bytes buffer) = 0;
    // Copies the key size (derived keys also copy their numbers).
    virtual void Assign(const TAsymmetricKey& other) { m_keySize = other.m_keySize; }

    // Reads the whole stream from its start and decodes it.
    void ReadFromStream(std::istream& stream);
    // Writes the key-file bytes at the stream's position.
    void WriteToStream(std::ostream& stream) const;
    void ReadFromFile(const std::filesystem::path& name);
    // Replaces the file only once the new bytes are fully written: a failure keeps the old file.
    void WriteToFile(const std::filesystem::path& name) const;
    // The key-file bytes (wipe them when they hold a private key).
    ByteString EncodedKey() const;

    // Set by the window before every load and save; no operation reads it.
    std::string PassPhrase;

private:
    TAsymKeySize m_keySize;
};

// Key-file bytes of a SEQUENCE of INTEGERs whose contents are numbers least significant byte first.
// A content that starts with a byte above 80h, or with 00h bytes and then a byte above 80h, gets
// one more 00h before it, which the reader drops. Lengths are minimal DER lengths.
// "Invalid Asymmetric Key" when an element is over 4096 bytes or the whole over the buffer room.
ByteString EncodeIntegerSequence(std::span<const Bytes> contents);

// Reads key-file bytes without ever reading outside them; every failure is an RzError.
class TKeyFileReader {
public:
    explicit TKeyFileReader(Bytes buffer) : m_buffer(buffer) {}
    // Identifier and length of the outer element: "Invalid RSA Key" when its tag number is not 16.
    // The length is read and not used.
    void ReadSequenceHeader();
    // Contents of the next INTEGER; when they are 00h bytes and then a byte above 80h, one 00h less.
    Bytes ReadInteger();
    bool AtEnd() const { return m_pos == m_buffer.size(); }

private:
    std::uint8_t NextByte();
    std::uint64_t ReadTagNumber();
    std::uint64_t ReadLength();

    Bytes m_buffer;
    std::size_t m_pos = 0;
};

// The message of a key file that cannot be written (the system's reason follows it).
std::string CannotWriteFile(const std::filesystem::path& name);

// Path of the key files without their extension: by default "rizazovi" in the program's data folder
// (beside the executable when portable, see ProgramPaths); SetKeyFileBase overrides it (tests, the
// command line), an empty path restores the default.
std::filesystem::path KeyFileBase();
void SetKeyFileBase(const std::filesystem::path& base);
// Creates the key-file base's folder, owner-only, when it is missing (an installed program's data
// folder before its first key pair). Raises RzError when that fails.
void CreateKeyFileFolder();
// The key-file base with ".ppr" (private key) and ".ppu" (public key) appended.
std::filesystem::path PrivateKeyFileName();
std::filesystem::path PublicKeyFileName();

} // namespace rz
