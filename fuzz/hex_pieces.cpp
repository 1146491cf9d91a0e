// The hex decoder over a text cut into pieces: the bytes or the error of HexToBytes over the whole
// text with the skipped characters taken out. The first input byte chooses what is skipped, the
// next four where the text is cut; each piece lives in a buffer of its own, so that a read past a
// piece's end is an AddressSanitizer report.
#include "core/errors.h"
#include "core/hex.h"
#include "fuzz/fuzz_check.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

using namespace rz;

namespace {

constexpr std::size_t kCuts = 4;

bool Skipped(char c, HexSkip skip) {
    const bool lineBreak = c == '\r' || c == '\n';
    const bool blank = c == ' ' || c == '\t';
    return (skip != HexSkip::Nothing && lineBreak) || (skip == HexSkip::LineBreaksAndBlanks && blank);
}

// The bytes as hex, or the error's message.
std::string Whole(std::string_view text, HexSkip skip) {
    std::string kept;
    std::copy_if(text.begin(), text.end(), std::back_inserter(kept),
                 [skip](char c) { return !Skipped(c, skip); });
    try {
        return BytesToHex(HexToBytes(kept));
    } catch (const ConversionError& e) {
        return e.what();
    }
}

std::string InPieces(std::string_view text, HexSkip skip, std::array<std::size_t, kCuts> cuts) {
    std::sort(cuts.begin(), cuts.end());
    HexDecoder decoder(skip);
    ByteString out;
    try {
        std::size_t from = 0;
        for (std::size_t i = 0; i <= kCuts; ++i) {
            const std::size_t to = i < kCuts ? cuts[i] : text.size();
            const std::size_t n = to - from;
            const std::unique_ptr<char[]> piece(new char[n + 1]);
            std::copy(text.begin() + static_cast<std::ptrdiff_t>(from),
                      text.begin() + static_cast<std::ptrdiff_t>(to), piece.get());
            ByteString room((n + 1) / 2);
            const std::size_t got = decoder.Add(std::string_view(piece.get(), n), room.data());
            RZ_FUZZ_CHECK(got <= room.size());
            out.insert(out.end(), room.begin(), room.begin() + static_cast<std::ptrdiff_t>(got));
            from = to;
        }
        std::uint8_t last = 0;
        if (decoder.Finish(&last) == 1) {
            out.push_back(last);
        }
    } catch (const ConversionError& e) {
        return e.what();
    }
    return BytesToHex(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 + kCuts) {
        return 0;
    }
    const auto skip = static_cast<HexSkip>(data[0] % 3);
    const std::string_view text(reinterpret_cast<const char*>(data + 1 + kCuts), size - 1 - kCuts);
    std::array<std::size_t, kCuts> cuts{};
    for (std::size_t i = 0; i < kCuts; ++i) {
        cuts[i] = text.empty() ? 0 : data[1 + i] % (text.size() + 1);
    }
    RZ_FUZZ_CHECK(InPieces(text, skip, cuts) == Whole(text, skip));
    return 0;
}
