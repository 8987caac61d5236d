// Fuzz target: a packed colour read back from the save, whatever text a hand-edited save holds there.
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "game/core/Prefs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::Runtime* rt = [] {
        auto* r = new engine::Runtime(1);
        r->set_store(std::make_shared<engine::MemoryStore>());
        return r;
    }();
    rt->store().set_string("VehicleWheelsColor0", std::string(reinterpret_cast<const char*>(data), size));
    const engine::Color c = game::Prefs::GetColor("VehicleWheelsColor0");
    (void)c;
    return 0;
}
