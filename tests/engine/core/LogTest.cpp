// The log: sinks in the order added, removal, captures, and the guard that turns a throw into one line.
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Sends lines through the global log and checks who receives them. Sinks are registered by id and
// stay until removed, while a LogCapture collects lines for a test to query. The guard runs a
// callable and reports what it throws to the same log.
TEST(Log, SinksHearEveryLineInTheOrderAddedUntilRemoved) {
    std::vector<std::string> heard;
    const int a = add_log_sink([&](const std::string& l) { heard.push_back("a:" + l); });
    const int b = add_log_sink([&](const std::string& l) { heard.push_back("b:" + l); });
    log("one");
    // Removing the first sink must not disturb the second. Both hold heard by reference, so they
    // have to go before it does.
    remove_log_sink(a);
    log("two");
    remove_log_sink(b);
    log("three");
    EXPECT_EQ(heard, (std::vector<std::string>{"a:one", "b:one", "b:two"}));
}

TEST(Log, CaptureCountsEqualAndContainingLines) {
    LogCapture logs;
    log("fault in update: boom");
    log("fault in update: boom");
    log("all good");
    EXPECT_EQ(logs.count("fault in update: boom"), 2);
    EXPECT_EQ(logs.count_containing("fault in"), 2);
    EXPECT_TRUE(logs.contains("all good"));
    EXPECT_FALSE(logs.contains("missing"));
    logs.clear();
    EXPECT_TRUE(logs.lines().empty());
}

TEST(Log, GuardedTurnsAnyThrowIntoOneLineNamingTheHook) {
    LogCapture logs;
    bool after = false;
    guarded("start", [] { throw std::runtime_error("no site"); });
    // An int carries no message, so the line names only the hook.
    guarded("update", [] { throw 42; });
    guarded("late_update", [&] { after = true; });
    EXPECT_TRUE(after);
    EXPECT_EQ(logs.lines(), (std::vector<std::string>{"fault in start: no site", "fault in update"}));
}

} // namespace
