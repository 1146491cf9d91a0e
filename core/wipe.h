#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rz {

// Overwrites a buffer that held secrets with FF, AA, 55 and finally 00; never optimised away.
void WipeBytes(void* buffer, std::ptrdiff_t count);

template <typename T> void WipeBytes(std::vector<T>& v) {
    WipeBytes(v.data(), static_cast<std::ptrdiff_t>(v.size() * sizeof(T)));
}

// Holds a value and wipes it when it goes out of scope.
template <typename T> class Wiped {
public:
    T value{};
    Wiped() = default;
    explicit Wiped(T v) : value(std::move(v)) {}
    Wiped(const Wiped&) = delete;
    Wiped& operator=(const Wiped&) = delete;
    ~Wiped() {
        if constexpr (requires {
                          value.data();
                          value.size();
                      }) {
            WipeBytes(value.data(), static_cast<std::ptrdiff_t>(value.size() * sizeof(*value.data())));
        } else {
            WipeBytes(&value, sizeof(T));
        }
    }
};

} // namespace rz
