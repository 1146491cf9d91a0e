#pragma once

#include "core/bytestring.h"

#include <cstddef>

namespace rz::test {

// The result of an incremental state (Add, then Finish) given data in three pieces cut at i and j
// (i <= j <= data.size()).
template <class State> ByteString FinishedInPieces(State&& state, Bytes data, std::size_t i, std::size_t j) {
    state.Add(data.subspan(0, i));
    state.Add(data.subspan(i, j - i));
    state.Add(data.subspan(j));
    return state.Finish();
}

} // namespace rz::test
