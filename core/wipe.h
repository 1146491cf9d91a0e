#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace rz {

// Overwrites a buffer that held secrets with FF, AA, 55 and finally 00; never optimised away.
void WipeBytes(void* buffer, std::ptrdiff_t count);

template <typename T> void WipeBytes(std::vector<T>& v) {
    WipeBytes(v.data(), static_cast<std::ptrdiff_t>(v.size() * sizeof(T)));
}
// The whole buffer, also what lies past the end of a shorter text that once was longer.
inline void WipeBytes(std::string& s) {
    s.resize(s.capacity());
    WipeBytes(s.data(), static_cast<std::ptrdiff_t>(s.size()));
    s.clear();
}
// A text member that may hold key material: wiped when its owner dies.
struct WipedText {
    std::string text;
    WipedText() = default;
    WipedText(const WipedText&) = default;
    WipedText& operator=(const WipedText&) = default;
    ~WipedText() { WipeBytes(text); }
};

// Puts text in place of s, wiping what s held first.
inline void ReplaceWiped(std::string& s, const std::string& text) {
    if (&s != &text) {
        WipeBytes(s);
        s = text;
    }
}

// The one holder of secrets outside self-wiping contexts: holds a value and wipes it when it goes
// out of scope, on every way out, an exception included.
template <typename T> class Wiped {
public:
    T value{};
    Wiped() = default;
    explicit Wiped(T v) : value(std::move(v)) {}
    Wiped(const Wiped&) = delete;
    Wiped& operator=(const Wiped&) = delete;
    // Hands the value over (a result that is complete); whatever stays behind is still wiped.
    T Release() { return std::move(value); }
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
