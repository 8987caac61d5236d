// Failing soft on scene data: out-of-range indices and empty handles log the caller's message once and hand
// back the fallback; a check that passes logs nothing and never builds its message.
#include "engine/core/Checked.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Exercises the checked accessors with good and bad indices and reads their log lines back through
// a LogCapture. The capture is opened after the setup, so it holds only what the accessors under
// test report. The fallback differs by accessor: the caller's value, a null pointer, or false for
// a write that did not happen.
TEST(Checked, InRangeTakesSignedAndUnsignedIndices) {
    const std::vector<int> v{1, 2, 3};
    struct Case {
        long long i;
        bool in;
    };
    // 1LL << 40 has only zeros in its low 32 bits, so an index narrowed to int before the check
    // would wrongly pass as 0.
    for (Case c : {Case{-1, false}, Case{0, true}, Case{2, true}, Case{3, false}, Case{1LL << 40, false}})
        EXPECT_EQ(in_range(v, c.i), c.in) << c.i;
    EXPECT_TRUE(in_range(v, 2u));
    EXPECT_FALSE(in_range(std::vector<int>{}, 0));
}

TEST(Checked, OutOfRangeLogsTheMessageAndGivesTheFallback) {
    std::vector<int> prices{300, 600};
    std::vector<bool> flags{false, true};
    LogCapture logs;
    EXPECT_EQ(value_at(prices, 1, -1, "no price"), 600);
    EXPECT_EQ(value_at(prices, 2, -1, "no price"), -1);
    EXPECT_TRUE(value_at(flags, 1, false, "no flag"));
    EXPECT_FALSE(value_at(flags, -3, false, "no flag"));
    EXPECT_EQ(element_at(prices, 0, "no price"), &prices[0]);
    EXPECT_EQ(element_at(prices, 5, "no price"), nullptr);
    EXPECT_TRUE(set_at(flags, 0, true, "no flag"));
    EXPECT_FALSE(set_at(flags, 2, true, "no flag"));
    // The first write changed element 0, and the refused one at index 2 did not grow the vector.
    EXPECT_EQ(flags, (std::vector<bool>{true, true}));
    // One line for each of the four failing calls, in call order.
    EXPECT_EQ(logs.lines(), (std::vector<std::string>{"no price", "no flag", "no price", "no flag"}));
}

TEST(Checked, TheMessageIsBuiltOnlyWhenTheCheckFails) {
    const std::vector<int> v{7};
    int built = 0;
    auto message = [&] {
        ++built;
        // The text carries the counter, so "job 1" shows the first build happened at the failing
        // check.
        return "job " + std::to_string(built) + " has no entry";
    };
    LogCapture logs;
    EXPECT_TRUE(check_index(v, 0, message));
    EXPECT_EQ(built, 0);
    EXPECT_FALSE(check_index(v, 1, message));
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(logs.contains("job 1 has no entry"));
}

TEST(Checked, RefAtLogsForAMissingIndexOrAnEmptyHandle) {
    Runtime rt{1};
    GameObject& site = rt.scene().create("site");
    GameObject& gone = rt.scene().create("gone");
    std::vector<Ref<GameObject>> sites{Ref<GameObject>(site), Ref<GameObject>(), Ref<GameObject>(gone)};
    rt.scene().destroy(gone);
    // Destruction completes at the end of a frame, so one must run before the third handle reads
    // empty.
    rt.run_frames(1, 0.02f);
    LogCapture logs;
    EXPECT_EQ(ref_at(sites, 0, "no site"), &site);
    EXPECT_EQ(ref_at(sites, 1, "no site"), nullptr);
    EXPECT_EQ(ref_at(sites, 2, "no site"), nullptr);
    EXPECT_EQ(ref_at(sites, 3, "no site"), nullptr);
    // The unset handle, the destroyed target and the index past the end each log once.
    EXPECT_EQ(logs.count("no site"), 3);
}

} // namespace
