#pragma once

#include "core/bytestring.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rz {

// CRC-32 (reflected 04C11DB7) of the first count bytes, preset with ~initial and complemented at
// the end, so a previous result as initial value continues that checksum.
std::uint32_t Crc32Of(Bytes bytes, std::size_t count, std::uint32_t initial);
// CRC-16/XMODEM continued over bytes from the register crc (0 to start).
std::uint16_t Crc16Add(std::uint16_t crc, Bytes bytes);
// CRC-16/XMODEM of the bytes written as hexadecimal text (spaces dropped); 0 on a bad pair.
std::uint16_t Crc16OfHexText(std::string_view text);
// The calculator's CRC32 result: four bytes, most significant first.
ByteString Crc32Result(Bytes data, std::uint32_t initial);
// The same with the initial value read from ivText by HexValue32OrZero.
ByteString Crc32Result(Bytes data, std::string_view ivText);
// The calculator's CRC16 result: two bytes, most significant first.
ByteString Crc16Result(std::string_view hexText);

namespace detail {
// The kernel of crc_x86.cpp: folds the register r and n >= 16 bytes at p into sixteen bytes whose
// checksum from a zero register is the register after those bytes; returns how many bytes it
// took (a multiple of 16).
std::size_t Crc32X86Fold(std::uint32_t r, const std::uint8_t* p, std::size_t n, std::uint8_t* folded);
} // namespace detail

} // namespace rz
