// Fuzz target: the promotion catalogue as a server may send it, read and checked slot by slot.
#include "game/promo/IAS_Manager.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int slots =
        game::IAS_Manager::read_catalogue(std::string(reinterpret_cast<const char*>(data), size));
    if (slots < -1) __builtin_trap();
    return 0;
}
