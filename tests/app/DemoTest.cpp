// The built program's demo plays a job to its reward on several seeds and exits 0, with a timeline on stderr.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The diagnostic log the run left in its data folder.
std::string log_of(const std::filesystem::path& dir) {
    std::ifstream in(dir / "siren-city.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int lines(const std::string& text) {
    int n = 0;
    for (char c : text)
        n += c == '\n' ? 1 : 0;
    return n;
}

class DemoSeeds : public ::testing::TestWithParam<int> {};

TEST_P(DemoSeeds, ReachesTheRewardAndExitsZero) {
    ASSERT_TRUE(std::filesystem::exists(testproc::game_executable()));
    auto dir = std::filesystem::temp_directory_path() /
               ("siren-demo-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()));
    std::filesystem::remove_all(dir);
    testproc::Child child(
        {"--headless", "--demo", "--seed", std::to_string(GetParam()), "--data-dir", dir.string()});
    ASSERT_TRUE(child.started());
    int status = child.finish();
    EXPECT_EQ(status, 0) << child.err;
    for (const char* step :
         {"fire engine picked", "call rang", "call accepted", "fire out", "reward: +100 diamonds", "relit"})
        EXPECT_NE(child.err.find(step), std::string::npos) << step << "\n" << child.err;
    // The jet really hit the fires: the game's lines are in the log file, not on the terminal, which holds
    // the timeline and its summary only.
    EXPECT_NE(log_of(dir).find("Water collide with "), std::string::npos);
    EXPECT_EQ(child.out.find("Water collide with "), std::string::npos);
    EXPECT_LE(lines(child.out) + lines(child.err), 40) << child.out << child.err;
    EXPECT_NE(child.err.find("done: "), std::string::npos) << child.err;
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Seeds, DemoSeeds, ::testing::Values(1, 2, 3, 4, 5));

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The attract mode goes on after the first paid job: the site is relit and the next call rings.
TEST(DemoLoop, TakesTheNextCallAfterAPaidJob) {
    auto dir = std::filesystem::temp_directory_path() / ("siren-demo-loop-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    testproc::Child child(
        {"--headless", "--demo", "loop", "--seed", "1", "--max-seconds", "150", "--data-dir", dir.string()});
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.finish(std::chrono::seconds(400)), 0) << child.err;
    EXPECT_GE(count(child.err, "reward: +100 diamonds"), 1) << child.err;
    EXPECT_GE(count(child.err, "relit"), 1) << child.err;
    EXPECT_GE(count(child.err, "call accepted"), 2) << child.err;
    EXPECT_NE(child.err.find("jobs paid"), std::string::npos) << child.err;
    EXPECT_EQ(child.err.find("done:"), std::string::npos) << child.err;
    std::filesystem::remove_all(dir);
}

// The mission demo plays a story mission to its complete panel by itself; one mission keeps it quick, the
// scenario tests play all six with the same bot.
TEST(MissionDemo, PlaysMissionThreeToSuccessAndExitsZero) {
    ASSERT_TRUE(std::filesystem::exists(testproc::game_executable()));
    auto dir = std::filesystem::temp_directory_path() / ("siren-mission-demo-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    testproc::Child child({"--headless", "--demo", "mission", "3", "--data-dir", dir.string()});
    ASSERT_TRUE(child.started());
    int status = child.finish();
    EXPECT_EQ(status, 0) << child.err;
    for (const char* step :
         {"start ring of mission 3 reached", "GO pressed", "mission 3 complete", "done: score"})
        EXPECT_NE(child.err.find(step), std::string::npos) << step << "\n" << child.err;
    EXPECT_NE(log_of(dir).find("Test Y dir is not off"), std::string::npos); // the game logged the result
    std::filesystem::remove_all(dir);
}

// A sample of seeds for every story mission, among them ones where the bot once stuck (put down on a car
// queued at the start pose, knocked off the road at a crossing): it drives there and through with its siren
// on, wins, switches the siren off once the mission is won, and the program exits 0.
struct MissionSeed {
    int mission;
    int seed;
};

class MissionDemoSeeds : public ::testing::TestWithParam<MissionSeed> {};

TEST_P(MissionDemoSeeds, WinsWithTheSirenOn) {
    const auto [mission, seed] = GetParam();
    const std::string k = std::to_string(mission);
    auto dir = std::filesystem::temp_directory_path() /
               ("siren-mission-" + std::to_string(::getpid()) + "-" + k + "-" + std::to_string(seed));
    std::filesystem::remove_all(dir);
    testproc::Child child(
        {"--headless", "--demo", "mission", k, "--seed", std::to_string(seed), "--data-dir", dir.string()});
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.finish(), 0) << child.err;
    std::size_t at = 0;
    const std::vector<std::string> steps = {"siren on",   "start ring of mission " + k + " reached",
                                            "GO pressed", "mission " + k + " complete",
                                            "siren off",  "done: score 1000"};
    for (const std::string& step : steps) {
        const std::size_t found = child.err.find(step, at);
        ASSERT_NE(found, std::string::npos) << "\"" << step << "\" in order\n" << child.err;
        at = found;
    }
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Sample, MissionDemoSeeds,
                         ::testing::Values(MissionSeed{1, 7}, MissionSeed{1, 16}, MissionSeed{2, 17},
                                           MissionSeed{2, 18}, MissionSeed{3, 11}, MissionSeed{4, 10},
                                           MissionSeed{4, 14}, MissionSeed{5, 3}, MissionSeed{5, 7},
                                           MissionSeed{6, 20}),
                         [](const ::testing::TestParamInfo<MissionSeed>& p) {
                             return "Mission" + std::to_string(p.param.mission) + "Seed" +
                                    std::to_string(p.param.seed);
                         });

// --verbose puts the diagnostic log on the terminal as well; the file gets it either way.
TEST(DemoVerbose, EchoesTheLogOnlyWhenAsked) {
    auto dir = std::filesystem::temp_directory_path() / ("siren-demo-verbose-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    testproc::Child child({"--headless", "--demo", "--verbose", "--data-dir", dir.string()});
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.finish(), 0) << child.err;
    EXPECT_NE(child.out.find("Water collide with "), std::string::npos);
    EXPECT_NE(log_of(dir).find("Water collide with "), std::string::npos);
    std::filesystem::remove_all(dir);
}

} // namespace
