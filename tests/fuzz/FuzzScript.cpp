// Fuzz target: the headless runner's script lines, every command and every input item, parsed and never run.
#include "app/runner/ScriptParser.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // A script is lines; each is parsed alone, as the runner reads them.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        (void)app::parse_line(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return 0;
}
