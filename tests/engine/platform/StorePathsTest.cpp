// Where the player's data folder is found: the data-dir argument, then XDG_DATA_HOME, then HOME.
#include "engine/platform/StorePaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

using engine::StorePaths;
namespace fs = std::filesystem;

// Sets or clears an environment variable for one test and puts the old value back afterwards.
class EnvVar {
  public:
    // A null value removes the variable while an empty string sets it to empty, and the tests need
    // both. The old value is copied before the change, because setenv may invalidate the pointer
    // that getenv returned.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // A variable that was not set before is removed again, not left behind as empty.
    ~EnvVar() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(StorePaths, DataFolderComesFromTheOverrideThenXdgThenHome) {
    struct Case {
        const char* override_dir;
        const char* xdg;
        const char* home;
        const char* want;
    };
    // The override is used as given, while the two environment folders get a siren-city part
    // added. An unset, empty or relative XDG value falls through to HOME.
    const Case cases[] = {
        {"/srv/run1", "/xdg", "/home/p", "/srv/run1"},
        {"", "/xdg", "/home/p", "/xdg/siren-city"},
        {"", nullptr, "/home/p", "/home/p/.local/share/siren-city"},
        {"", "", "/home/p", "/home/p/.local/share/siren-city"},
        {"", "relative/xdg", "/home/p",
         "/home/p/.local/share/siren-city"}, // only an absolute XDG path counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        // Both guards live for one pass of the loop, so a case cannot see the variables of the one
        // before it.
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EnvVar home("HOME", c.home);
        StorePaths p = StorePaths::resolve(c.override_dir);
        EXPECT_EQ(p.data_dir, fs::path(c.want));
        EXPECT_EQ(p.store_file(), fs::path(c.want) / "progress.sqlite");
        EXPECT_EQ(p.files_dir(), fs::path(c.want) / "files");
    }
}

TEST(StorePaths, DataDirArgumentInBothForms) {
    struct Case {
        std::vector<const char*> args;
        const char* want;
    };
    // A flag without a folder gives an empty result, and so does a longer flag that merely begins
    // with the same letters.
    const Case cases[] = {
        {{"siren-city", "--headless", "--data-dir", "/tmp/run"}, "/tmp/run"},
        {{"siren-city", "--data-dir=/tmp/other", "--frames", "10"}, "/tmp/other"},
        {{"siren-city", "--frames", "10"}, ""},
        {{"siren-city", "--data-dir"}, ""}, // no folder given
        {{"siren-city", "--data-directory", "/x"}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StorePaths::data_dir_argument(static_cast<int>(c.args.size()), c.args.data()), c.want);
    }
}

} // namespace
