// Reads and writes of the saved progress store through the runtime, and the packed colour's record.
#include "game/core/Prefs.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/core/Base64.h"

#include <bit>
#include <vector>

namespace game {

namespace {

engine::Store& store() {
    return engine::Runtime::current().store();
}

// Little-endian on every machine: the float's bits are taken as a number and split by shifting.
void put_float_le(std::uint8_t* out, float f) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

float get_float_le(const std::uint8_t* in) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= std::uint32_t{in[i]} << (8 * i);
    return std::bit_cast<float>(bits);
}

} // namespace

std::string Prefs::key(std::string_view prefix, int n) {
    std::string k(prefix);
    k += std::to_string(n);
    return k;
}

int Prefs::get_int(std::string_view key) {
    return get_int(key, key == kCash ? kCashDefault : 0);
}
int Prefs::get_int(std::string_view key, int def) {
    return store().get_int(key, def);
}
void Prefs::set_int(std::string_view key, int value) {
    store().set_int(key, value);
}
float Prefs::get_float(std::string_view key) {
    return store().get_float(key, 0.0f);
}
void Prefs::set_float(std::string_view key, float value) {
    store().set_float(key, value);
}
std::string Prefs::get_string(std::string_view key) {
    return store().get_string(key, "");
}
void Prefs::set_string(std::string_view key, std::string_view value) {
    store().set_string(key, value);
}
bool Prefs::has_key(std::string_view key) {
    return store().has_key(key);
}
void Prefs::delete_all() {
    store().delete_all();
}

Prefs::ColorRecord Prefs::color_record(const engine::Color& c) {
    ColorRecord r{};
    r[0] = 0; // element kind: an array of 32-bit floats
    put_float_le(&r[1], c.r);
    put_float_le(&r[5], c.g);
    put_float_le(&r[9], c.b);
    put_float_le(&r[13], c.a);
    return r;
}

std::string Prefs::encode_color(const engine::Color& c) {
    ColorRecord r = color_record(c);
    return Base64::encode(std::vector<std::uint8_t>(r.begin(), r.end()));
}

void Prefs::SetColor(std::string_view key, const engine::Color& c) {
    set_string(key, encode_color(c));
}

engine::Color Prefs::GetColor(std::string_view key) {
    const engine::Color none = engine::Color::clear();
    if (!has_key(key)) return none;
    auto bytes = Base64::decode(get_string(key));
    // Text that is not Base64 is as damaged as a record of the wrong length.
    if (!bytes || bytes->empty() || (bytes->size() - 1) % 4 != 0) {
        engine::log("Corrupt preference file for " + std::string(key));
        return none;
    }
    const std::vector<std::uint8_t>& b = *bytes;
    if (b[0] != 0) {
        engine::log(std::string(key) + " is not a " + "Float" + " array");
        return none;
    }
    std::size_t floats = (b.size() - 1) / 4;
    if (floats < 4) return none;
    return {get_float_le(&b[1]), get_float_le(&b[5]), get_float_le(&b[9]), get_float_le(&b[13])};
}

} // namespace game
