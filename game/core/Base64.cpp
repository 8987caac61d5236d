// Base64 encoding and strict decoding of the packed colour's text.
#include "game/core/Base64.h"

#include <array>

namespace game {

namespace {

// Turns bytes into Base64 text and back, three bytes to four characters of six bits each. The
// alphabet serves both directions: encoding indexes it, and decoding uses a reverse table built
// from it at compile time. No state is kept between calls.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Entries left at -1 mark bytes outside the alphabet, "=" among them; 'A' maps to 0 and '/' to 63.
constexpr std::array<int, 256> make_reverse() {
    std::array<int, 256> r{};
    for (int& v : r)
        v = -1;
    for (int i = 0; i < 64; ++i)
        r[static_cast<unsigned char>(kAlphabet[i])] = i;
    return r;
}
constexpr std::array<int, 256> kReverse = make_reverse();

} // namespace

std::string Base64::encode(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // Rounds up to whole groups: 17 bytes need (17 + 2) / 3 * 4 = 24 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    std::size_t rest = bytes.size() - i;
    // One leftover byte fills 8 of the 12 bits in two characters and the rest stay zero, so a
    // single zero byte becomes "AA==".
    if (rest == 1) {
        std::uint32_t n = std::uint32_t{bytes[i]} << 16;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> Base64::decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    if (!text.empty() && text.back() == '=') pad = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        std::uint32_t n = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            char c = text[i + k];
            int v;
            // Padding counts as zero bits only in the last `pad` places of the final group;
            // elsewhere "=" goes through the table and gets -1.
            if (c == '=' && last && k >= 4 - pad)
                v = 0;
            else
                v = kReverse[static_cast<unsigned char>(c)];
            if (v < 0) return std::nullopt; // outside the alphabet, or "=" before the end
            n = (n << 6) | static_cast<std::uint32_t>(v);
        }
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        // The final group drops one byte for each "=", so "AA==" gives back one byte, not three.
        if (!last || pad < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (!last || pad < 1) out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
}

} // namespace game
