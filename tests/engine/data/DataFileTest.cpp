// Data files: values read with their lines, and every fault named by file, line and field.
#include "engine/data/DataFile.h"
#include "engine/data/DataRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <unistd.h>

using namespace engine::data;

namespace {

const char* kText = R"({
  "title": "Mission 1",
  "speed": 42.5,
  "panels": [
    {"name": "A", "rect": [1, 2, 3, 4]},
    {
      "name": "B",
      "size": "big"
    }
  ]
})";

// The error a call throws, or an empty one when it throws none.
template <class F> DataError error_of(F&& f) {
    try {
        f();
    } catch (const DataError& e) {
        return e;
    }
    // Line -1 and the empty file name match no expected fault, so a read that wrongly succeeds
    // fails the comparisons in the caller.
    return DataError("", -1, "", "no error");
}

} // namespace

TEST(DataFile, ReadsValuesAndKeepsTheirLines) {
    auto f = DataFile::parse(kText, "scenes/test.json");
    Node root = f->root();
    EXPECT_EQ(root.string("title"), "Mission 1");
    EXPECT_FLOAT_EQ(root.number("speed"), 42.5f);
    EXPECT_EQ(root["panels"].size(), 2u);
    Node b = root["panels"].at(1);
    EXPECT_EQ(b.path(), "panels/1");
    // An object's line is that of its opening brace, 6 here, although its first field is on 7.
    EXPECT_EQ(b.line(), 6);
    EXPECT_EQ(b["size"].line(), 8);
    EXPECT_EQ(root["panels"].at(0)["rect"].number_list(), (std::vector<float>{1, 2, 3, 4}));
    // With a default given, a missing field is no fault and the default comes back.
    EXPECT_FLOAT_EQ(root.number("missing", 7.0f), 7.0f);
    // Keys keep the order of the file; sorted, "panels" would come first.
    EXPECT_EQ(root.keys(), (std::vector<std::string>{"title", "speed", "panels"}));
}

TEST(DataFile, FaultsNameTheFileTheLineAndTheField) {
    auto f = DataFile::parse(kText, "scenes/test.json");
    Node root = f->root();
    struct Case {
        const char* what;
        // The read is wrapped in a function so that it throws inside error_of and not while the
        // table is being built.
        std::function<void()> read;
        int line;
        std::string field;
    };
    // A missing field has no line of its own, so the line of the object that should hold it is
    // reported: 6 for panel B. Faults in a field that exists give that field's line, such as 8 for
    // "size". The path always names the field itself, even the missing one.
    const Case cases[] = {
        {"missing field", [&] { root["panels"].at(1)["rect"]; }, 6, "panels/1/rect"},
        {"wrong kind", [&] { root["panels"].at(1).number("size"); }, 8, "panels/1/size"},
        {"not a whole number", [&] { root.integer("speed"); }, 3, "speed"},
        {"short list", [&] { root["panels"].at(0)["rect"].vec3(); }, 5, "panels/0/rect"},
        {"unknown field", [&] { root["panels"].at(1).only({"name"}); }, 8, "panels/1/size"},
    };
    for (const Case& c : cases) {
        DataError e = error_of(c.read);
        EXPECT_EQ(e.file(), "scenes/test.json") << c.what;
        EXPECT_EQ(e.line(), c.line) << c.what;
        EXPECT_EQ(e.field(), c.field) << c.what;
        // The message must hold place and field together, for example "scenes/test.json:8:
        // panels/1/size".
        EXPECT_NE(std::string(e.what()).find("scenes/test.json:" + std::to_string(c.line) + ": " + c.field),
                  std::string::npos)
            << e.what();
    }
}

TEST(DataFile, BrokenJsonNamesTheLine) {
    DataError e = error_of([] { DataFile::parse("{\n  \"a\": 1,\n  \"b\": ]\n}", "scenes/broken.json"); });
    EXPECT_EQ(e.file(), "scenes/broken.json");
    EXPECT_EQ(e.line(), 3);
    // The first argument is the path that is opened, the second the name that errors show.
    DataError missing = error_of([] { DataFile::load("/nonexistent/nothing.json", "scenes/nothing.json"); });
    EXPECT_EQ(missing.file(), "scenes/nothing.json");
}

TEST(DataRoot, FoundBesideTheExecutableOrOneFolderUp) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time apart; the remove_all below clears
    // what an earlier run with the same id may have left.
    fs::path base = fs::temp_directory_path() / ("siren-data-root-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "bin");
    EXPECT_FALSE(find_data_root(base / "bin"));
    fs::create_directories(base / "data" / "scenes");
    EXPECT_EQ(find_data_root(base / "bin"), base / "data");
    // Now both places have a data folder, and the one beside the executable wins over the one
    // above. The folders are created in this order so that each lookup sees one more candidate
    // than the last.
    fs::create_directories(base / "bin" / "data" / "scenes");
    EXPECT_EQ(find_data_root(base / "bin"), base / "bin" / "data");
    fs::remove_all(base);
    // The tests themselves run from the build tree, which links the source's data folder.
    EXPECT_TRUE(fs::is_regular_file(data_root() / "scenes" / "menu.json")) << data_root();
}
