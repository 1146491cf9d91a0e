#pragma once

// The AVX2 kernels of hex.cpp, chosen there through CpuHas(CpuFeature::Avx2).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rz::detail {

// Decodes 32 characters a step from text while a whole step of them are hex digits; at a step that
// holds another character, decodes the whole pairs before it and stops. Writes 16 bytes a step,
// whatever it keeps of them, so out needs room for size / 2 bytes. Returns the characters consumed,
// an even count; the bytes written are half of it.
std::size_t DecodeHexAvx2(const unsigned char* text, std::size_t size, std::uint8_t* out);
// Upper-case digits of count bytes, a multiple of 16.
void EncodeHexAvx2(const std::uint8_t* bytes, std::size_t count, char* out);
// Whole spaced lines of sixteen bytes each, every one followed by lineBreak. A line stores 64
// characters, so out needs room for 10 more than the lines take.
void SpacedHexLinesAvx2(const std::uint8_t* bytes, std::size_t lines, std::string_view lineBreak, char* out);

} // namespace rz::detail
