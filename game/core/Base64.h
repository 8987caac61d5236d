// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks): how the packed colour is kept as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class Base64 {
  public:
    static std::string encode(const std::vector<std::uint8_t>& bytes);
    // Strict decoding: only the alphabet, a length that is a multiple of 4 and at most two "=" at the end.
    // Anything else is not Base64 and yields nullopt.
    static std::optional<std::vector<std::uint8_t>> decode(std::string_view text);
};

} // namespace game
