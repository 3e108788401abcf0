// A yes/no value of the session record. The reader's state was designed with
// 16-bit flags that hold only -1 (true) or 0 (false) and are compared for
// equality with those two values; a type that can hold nothing else keeps that
// promise by construction.
#pragma once

#include <cstdint>

namespace rtaf {

class Flag {
public:
    constexpr Flag() = default;
    constexpr Flag(bool on) : on_(on) {}  // NOLINT: implicit by design
    constexpr explicit operator bool() const { return on_; }
    // The stored form: -1 for true, 0 for false.
    constexpr std::int16_t value() const { return on_ ? -1 : 0; }
    constexpr bool operator==(const Flag&) const = default;

private:
    bool on_ = false;
};

}  // namespace rtaf
