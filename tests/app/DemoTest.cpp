// The built program's demo plays a job to its reward on several seeds and exits 0, with a timeline on stderr.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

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
         {"fire engine picked", "call rang", "call accepted", "fire out", "reward: +100 diamonds"})
        EXPECT_NE(child.err.find(step), std::string::npos) << step << "\n" << child.err;
    EXPECT_NE(child.out.find("Water collide with "), std::string::npos); // the jet really hit the fires
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Seeds, DemoSeeds, ::testing::Values(1, 2, 3, 4, 5));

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
    EXPECT_NE(child.out.find("Test Y dir is not off"), std::string::npos); // the game logged the result
    std::filesystem::remove_all(dir);
}

} // namespace
