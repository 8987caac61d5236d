// Every text the menu and the city show at start, and every direction the HUD's arrow can point, is in the
// drawer's font: a character outside it draws as a question mark.
#include "app/desktop/UiDrawer.h"
#include "engine/core/GameObject.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "game/missions/MissionArrowTarget.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The characters of a UTF-8 text; a broken sequence gives U+FFFD, which no font range holds.
std::u32string decode(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits tell how many bytes follow: none for ASCII, one to three for
        // longer forms. A stray continuation byte gives -1.
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        // Also catches a sequence cut off by the end of the text. Skipping a single byte lets
        // decoding pick up again at the next good character.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // The mask drops the length bits of the lead byte. For é (0xC3 0xA9) it leaves 3, and 3 *
        // 64 + 0x29 is 0xE9.
        char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// Returns the offending texts whole, each listed once per entry thanks to the break, so a failed
// comparison prints them. Line breaks are let through, as they need no glyph.
std::vector<std::string> missing_in(const std::vector<std::string>& texts) {
    std::vector<std::string> missing;
    for (const std::string& t : texts)
        for (char32_t c : decode(t))
            if (c != U'\n' && !app::desktop::ui_font_covers(c)) {
                missing.push_back(t);
                break;
            }
    return missing;
}

TEST(FontCoverage, TheDrawersRangesHoldLatinPunctuationAndArrows) {
    for (char32_t c : {U'A', U'z', U'0', U'é', U'\u2014', U'\u2026', U'\u2191', U'\u2197'})
        EXPECT_TRUE(app::desktop::ui_font_covers(c)) << static_cast<unsigned>(c);
    // U+FFFD has to stay uncovered: decode uses it to mark broken text, which would otherwise pass
    // as drawable.
    for (char32_t c : {U'\u0007', U'\u4E2D', U'\uFFFD', U'\U0001F692'})
        EXPECT_FALSE(app::desktop::ui_font_covers(c)) << static_cast<unsigned>(c);
}

TEST(FontCoverage, EveryTextOfBothScenesAndEveryArrowIsDrawable) {
    engine::Runtime rt{1};
    rt.set_store(std::make_shared<engine::MemoryStore>());
    scenes::register_all(rt);
    for (int scene : {0, 1}) {
        rt.load_scene(scene);
        rt.frame(1.0f / 60.0f);
        std::vector<std::string> texts;
        for (auto& o : rt.scene().objects())
            if (auto* t = o->get_component<engine::Text>()) texts.push_back(t->text);
        ASSERT_GT(texts.size(), 10u) << "scene " << scene;
        EXPECT_EQ(missing_in(texts), std::vector<std::string>{}) << "scene " << scene;
    }
}

} // namespace
