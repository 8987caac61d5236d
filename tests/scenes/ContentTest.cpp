// The scenes' data files: every one reads and checks clean, and a planted fault (an operation no table
// holds, a missing field, a panel off the screen, broken JSON) is caught with its file, line and field.
#include "scenes/Content.h"
#include "engine/data/DataFile.h"
#include "engine/data/DataRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;
using engine::data::DataError;

namespace {

// Reads the whole file into a string. A file that cannot be opened gives an empty string, which
// plant() then reports as text not found.
std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A copy of the shipped data root in which one file has one text replaced.
struct PlantedRoot {
    // The process id keeps test processes running side by side apart. Within one process the path
    // is always the same, so only one PlantedRoot may exist at a time.
    fs::path root = fs::temp_directory_path() / ("siren-content-" + std::to_string(::getpid()));
    PlantedRoot() {
        // Leftovers of an earlier run must go first, because the recursive copy has no overwrite
        // option and fails on files that already exist.
        fs::remove_all(root);
        fs::copy(engine::data::data_root(), root, fs::copy_options::recursive);
    }
    ~PlantedRoot() { fs::remove_all(root); }
    // Replaces the first `from` in `file` with `to`; returns the line it was on.
    int plant(const std::string& file, const std::string& from, const std::string& to) {
        std::string text = read(root / file);
        auto at = text.find(from);
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded here and the next line leaves with 0, which is no real line number.
        EXPECT_NE(at, std::string::npos) << from << " is not in " << file;
        if (at == std::string::npos) return 0;
        text.replace(at, from.size(), to);
        // The temporary stream closes at the end of this statement, so the changed text is on disk
        // before read_content() opens the file.
        std::ofstream(root / file, std::ios::trunc) << text;
        return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
    }
};

} // namespace

TEST(Content, EveryShippedDataFileReadsAndEveryNameResolves) {
    // read_content() throws on the first fault, so reaching the checks below already means that
    // the files were read. The checks then sample values from each part.
    auto c = scenes::read_content(engine::data::data_root());
    EXPECT_FALSE(c->menu_ui.section("menu").empty());
    EXPECT_EQ(c->story.mission(6).title, "Mission 6: Drum delivery");
    EXPECT_EQ(c->vehicles.garage.size(), 5u); // one roster with the showroom
    EXPECT_EQ(c->sites.calls.size(), 5u);
    EXPECT_EQ(c->looks.make("city", "Asphalt")->name, "Asphalt");
    EXPECT_EQ(c->vehicles.garage_prices(), (std::vector<int>{300, 600, 900, 1200}));
    for (const char* section : {"hud", "controls", "calls", "garage", "pause_exit", "mission_intro"})
        EXPECT_FALSE(c->city_ui.section(section).empty()) << section;
    for (const char* section : {"options", "bindings", "bindings_foot", "help", "help_foot"})
        EXPECT_FALSE(c->settings_ui.section(section).empty()) << section;
}

TEST(Content, APlantedFaultNamesItsFileLineAndField) {
    // The from text must match the shipped file character for character, spacing included, and
    // only its first occurrence is replaced. Editing a data file can therefore mean updating a
    // case here.
    struct Case {
        const char* what;
        const char* file;
        const char* from;
        const char* to;
        const char* field; // the end of the field path the error names
        const char* problem;
    };
    // The replacements leave the JSON well formed, so the content checks find the fault and not
    // the parser; removing a field also removes its comma. The moved panel spans 1100 + 260 =
    // 1360, past the width of 1280. The mission operation is written with {number}, yet the error
    // must name the expanded form for mission 1.
    const Case cases[] = {
        {"an operation no table holds", "scenes/menu.json", "\"op\": \"StartGame\"", "\"op\": \"StartGaem\"",
         "/op", "no operation \"StartGaem\""},
        {"a missing field", "scenes/menu.json", "\"text\": \"CHOOSE A DISTRICT\", ", "", "/text",
         "missing field"},
        {"a panel off the screen", "scenes/menu.json", "[510, 440, 260, 70]", "[1100, 440, 260, 70]", "/rect",
         "outside the 1280 x 720"},
        {"an unknown colour", "scenes/menu.json", "\"colour\": \"accent\"", "\"colour\": \"acent\"",
         "/colour", "no colour \"acent\""},
        {"a misspelt field", "scenes/menu.json", "\"size\": 36", "\"sise\": 36", "/sise", "unknown field"},
        {"a misspelt mission field", "scenes/missions.json", "\"intro\": \"Drive through the eight",
         "\"intor\": \"Drive through the eight", "missions/2/intor", "unknown field"},
        {"a route of one point", "scenes/missions.json",
         "\"route\": [[0, 0, 40], [-40, 0, 40], [-40, 0, -40], [-120, 0, -40], [-160, 0, -40]]",
         "\"route\": [[0, 0, 40]]", "missions/5/route", "at least 2 points"},
        {"a tuning without its mass", "scenes/vehicles.json", "\"tuning\": {\"mass\": 1500, ",
         "\"tuning\": {", "garage/1/tuning/mass", "missing field"},
        {"a paint the palette lacks", "scenes/vehicles.json", "\"paint\": \"Yellow\"", "\"paint\": \"Yelow\"",
         "garage/3/paint", "no palette material \"Yelow\""},
        {"a countdown of no time", "scenes/sites.json", "\"seconds\": 90", "\"seconds\": 0",
         "second_dispatcher/0/seconds", "at least a second"},
        {"a fire without its box", "scenes/sites.json",
         "\"name\": \"bus\", \"at\": [-134, 1.6, -68], \"size\": [3.0, 3.2, 11]",
         "\"name\": \"bus\", \"at\": [-134, 1.6, -68]", "calls/3/fires/1/size", "missing field"},
        {"an unknown surface", "scenes/looks.json", "\"surface\": \"unlit\"", "\"surface\": \"unlt\"",
         "city/Marking/surface", "no surface \"unlt\""},
        {"a city operation no table holds", "scenes/city.json", "\"op\": \"AcceptCall\"",
         "\"op\": \"AcceptCal\"", "/op", "no operation \"AcceptCal\""},
        {"a mission operation that resolves to nothing for a mission", "scenes/city.json",
         "\"op\": \"Misison{number}GO\"", "\"op\": \"Misison{number}Go\"", "/op",
         "no operation \"Misison1Go\""},
        {"a settings operation no table holds", "scenes/settings.json", "\"op\": \"ResetBindings\"",
         "\"op\": \"ResetBinding\"", "/op", "no operation \"ResetBinding\""},
        {"a slider's first value outside its range", "scenes/settings.json", "\"value\": 1", "\"value\": 2",
         "/value", "between its min and max"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh copy, removed at the end of its pass. With a shared copy the
        // faults would pile up and an earlier one could be reported in place of the one being
        // tested.
        PlantedRoot planted;
        int line = planted.plant(c.file, c.from, c.to);
        try {
            scenes::read_content(planted.root);
            // Records the failure without leaving the test, so the remaining cases still run;
            // FAIL() would return here.
            ADD_FAILURE() << c.what << ": read without an error";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), c.file) << c.what;
            EXPECT_EQ(e.line(), line) << c.what << ": " << e.what();
            // Only the end of the path is compared, so a case such as "/op" need not spell out
            // where in the file its control sits.
            EXPECT_TRUE(e.field().ends_with(c.field)) << c.what << ": " << e.what();
            EXPECT_NE(e.problem().find(c.problem), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(Content, BrokenJsonIsNamedToo) {
    PlantedRoot planted;
    // Dropping the colon breaks the syntax itself. The parser must report this with the same
    // DataError type as a content fault, with the file and line; no field is checked here.
    int line = planted.plant("scenes/menu.json", "\"panels\": {", "\"panels\" {");
    try {
        scenes::read_content(planted.root);
        ADD_FAILURE() << "read without an error";
    } catch (const DataError& e) {
        EXPECT_EQ(e.file(), "scenes/menu.json");
        EXPECT_EQ(e.line(), line) << e.what();
    }
}
