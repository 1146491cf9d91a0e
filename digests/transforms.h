#pragma once

#include "core/bytestring.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace rz {

// Pairwise XOR of two hexadecimal texts, leniently read.
ByteString XorKeyTexts(std::string_view a, std::string_view b);
// GSM 7-bit packing of the text's character codes, with a one-byte length prefix when asked.
ByteString PackSeptets(std::string_view text, bool withLength);
// Unpacks hexadecimal text of packed septets into characters; a bad pair raises ConversionError.
std::string UnpackSeptets(std::string_view hexText, bool withLength);
// The data's whole digit pairs as one big-endian bit string, shifted by n bits.
ByteString ShiftDataLeft(std::string_view hexText, std::size_t n);
ByteString ShiftDataRight(std::string_view hexText, std::size_t n);

} // namespace rz
