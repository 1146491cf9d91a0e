#include "ciphers/des.h"

#include "ciphers/des_block.h"
#include "core/wipe.h"

#include <algorithm>
#include <cstddef>

namespace rz {

namespace {

// Cuts data into 8-byte blocks, completing the last one with zero bytes (in both directions),
// and transforms each block in place in the result, in order.
template <typename Transform> ByteString TransformBlocks(Bytes data, Transform&& transform) {
    ByteString result(data.size() / 8 * 8 + (data.size() % 8 != 0 ? 8 : 0), 0);
    std::copy(data.begin(), data.end(), result.begin());
    for (std::size_t offset = 0; offset < result.size(); offset += 8) {
        transform(std::span<std::uint8_t, 8>(result.data() + offset, 8));
    }
    return result;
}

ByteString TripleDesEcb(Bytes data, const TripleDesContext& context) {
    return TransformBlocks(data, [&](std::span<std::uint8_t, 8> block) { TripleDesBlock(context, block); });
}

// The chaining value starts from the initial vector and follows the ciphertext blocks.
ByteString TripleDesCbc(Bytes data, const TripleDesContext& context, std::string_view ivText) {
    Wiped<DesBlockBytes> chain(InitialVectorFromText(ivText));
    Wiped<DesBlockBytes> kept;
    return TransformBlocks(data, [&](std::span<std::uint8_t, 8> block) {
        if (context.encrypt) {
            TripleDesCbcBlock(context, chain.value, block);
            std::copy(block.begin(), block.end(), chain.value.begin());
        } else {
            std::copy(block.begin(), block.end(), kept.value.begin());
            TripleDesCbcBlock(context, chain.value, block);
            chain.value = kept.value;
        }
    });
}

} // namespace

ByteString DesEcb(Bytes data, std::span<const std::uint8_t, 8> key, bool encrypt) {
    const Wiped<DesContext> context(DesInit(key, encrypt));
    return TransformBlocks(data, [&](std::span<std::uint8_t, 8> block) { DesBlock(context.value, block); });
}

ByteString TripleDesEcb2Key(Bytes data, std::span<const std::uint8_t, 16> key, bool encrypt) {
    const Wiped<TripleDesContext> context(TripleDesInit(key, encrypt));
    return TripleDesEcb(data, context.value);
}

ByteString TripleDesEcb3Key(Bytes data, std::span<const std::uint8_t, 24> key, bool encrypt) {
    // Three-key ECB takes the third key block as the standard's first key.
    const Wiped<TripleDesContext> context(TripleDesInit(key, encrypt, TripleDesKeyOrder::ThirdKeyFirst));
    return TripleDesEcb(data, context.value);
}

ByteString TripleDesCbc2Key(Bytes data, std::span<const std::uint8_t, 16> key, bool encrypt,
                            std::string_view ivText) {
    const Wiped<TripleDesContext> context(TripleDesInit(key, encrypt));
    return TripleDesCbc(data, context.value, ivText);
}

ByteString TripleDesCbc3Key(Bytes data, std::span<const std::uint8_t, 24> key, bool encrypt,
                            std::string_view ivText) {
    const Wiped<TripleDesContext> context(TripleDesInit(key, encrypt, TripleDesKeyOrder::FirstKeyFirst));
    return TripleDesCbc(data, context.value, ivText);
}

} // namespace rz
