#include "payments/key_components.h"

#include "ciphers/des_block.h"
#include "ciphers/key_check.h"
#include "core/errors.h"
#include "core/os_random.h"
#include "core/wipe.h"

#include <string>

namespace rz {

namespace {

void CheckKeyLength(std::size_t size) {
    if (size != 8 && size != 16 && size != 24) {
        throw RzError("A DES key has 8, 16 or 24 bytes, not " + std::to_string(size));
    }
}

} // namespace

void DesKeyBlock(Bytes key, std::span<std::uint8_t, 8> block, bool encrypt) {
    CheckKeyLength(key.size());
    // The contexts wipe their schedules when they go.
    const Direction direction = DirectionOf(encrypt);
    if (key.size() == 8) {
        DesBlock(DesInit(std::span<const std::uint8_t, 8>(key.data(), 8), direction), block);
        return;
    }
    const TripleDesContext context =
        key.size() == 16 ? TripleDesInit(std::span<const std::uint8_t, 16>(key.data(), 16), direction)
                         : TripleDesInit(std::span<const std::uint8_t, 24>(key.data(), 24), direction,
                                         TripleDesKeyOrder::FirstKeyFirst);
    TripleDesBlock(context, block);
}

ByteString KeyCheckValue(Bytes key) {
    return DesKcv(key, TripleDesKeyOrder::FirstKeyFirst);
}

std::size_t EvenParityBytes(Bytes key) {
    return CountEvenParityBytes(key);
}

ByteString WithOddParity(Bytes key) {
    return OddParityAdjusted(key);
}

ByteString CombineComponents(std::span<const ByteString> components) {
    if (components.size() < 2 || components.size() > 3) {
        throw RzError("A key is combined from two or three components");
    }
    const std::size_t size = components[0].size();
    CheckKeyLength(size);
    ByteString key(size, 0);
    for (std::size_t c = 0; c < components.size(); ++c) {
        if (components[c].size() != size) {
            throw RzError("Component " + std::to_string(c + 1) + " has " +
                          std::to_string(components[c].size()) + " bytes; component 1 has " +
                          std::to_string(size));
        }
        for (std::size_t i = 0; i < size; ++i) {
            key[i] ^= components[c][i];
        }
    }
    return key;
}

ByteString RandomComponent(std::size_t length) {
    CheckKeyLength(length);
    ByteString component(length);
    OsRandomBytes(component.data(), component.size());
    ByteString odd = WithOddParity(component);
    WipeBytes(component);
    return odd;
}

} // namespace rz
