// The saved progress keys: defaults, composite keys, the packed colour value and its damaged forms.
#include "game/core/Prefs.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "game/core/Base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using engine::Color;
using game::Base64;
using game::Prefs;

namespace {

// Checks the saved-progress keys against an in-memory store, so a test can look at the raw entry
// behind a Prefs call or plant a damaged one. The fixture gives the runtime a fresh store before
// each test, and the static Prefs calls then read and write that store. Log lines are checked as
// closely as values, because a missing colour and a corrupt one both read as clear and differ only
// in what is logged. The codec tests at the end need no runtime.
struct PrefsFixture : ::testing::Test {
    engine::Runtime rt{3};
    std::shared_ptr<engine::MemoryStore> store = std::make_shared<engine::MemoryStore>();
    engine::LogCapture log;
    void SetUp() override { rt.set_store(store); }
};

// This is the game's own encoder, so a mistake in it would not show here; the literal strings and
// the codec tests below cover that.
std::string b64(std::vector<std::uint8_t> bytes) {
    return Base64::encode(bytes);
}

// A record of the given tag followed by the floats, little-endian, built independently of the game's code.
std::vector<std::uint8_t> record(std::uint8_t tag, const std::vector<std::uint32_t>& float_bits) {
    // The braces make a vector of one element. With parentheses, a tag of 7 would give seven zero
    // bytes.
    std::vector<std::uint8_t> r{tag};
    // Lowest byte first: 0x3F800000 is appended as 00 00 80 3F.
    for (std::uint32_t bits : float_bits)
        for (int i = 0; i < 4; ++i)
            r.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return r;
}

// Single-precision bit patterns of 1, 0.5 and 0.25. Each halving lowers the exponent by one, which
// takes 0x00800000 off the pattern.
constexpr std::uint32_t kOne = 0x3F800000, kHalf = 0x3F000000, kQuarter = 0x3E800000;

TEST_F(PrefsFixture, MissingKeysReadTheTableDefaults) {
    EXPECT_EQ(Prefs::get_int(Prefs::kCash), 100);
    EXPECT_EQ(Prefs::get_int(Prefs::kGameScore), 0);
    // A composite key is put together at run time, and here the caller passes the default itself.
    EXPECT_EQ(Prefs::get_int(Prefs::key(Prefs::kIasAdSlot, 3), 0), 0);
    EXPECT_EQ(Prefs::get_float(Prefs::kSensitivity), 0.0f);
    EXPECT_EQ(Prefs::get_string(Prefs::kControlMode), "");
    Prefs::set_int(Prefs::kCash, 600);
    EXPECT_EQ(Prefs::get_int(Prefs::kCash), 600);
    EXPECT_EQ(store->get_int("Cash"), 600);
}

TEST_F(PrefsFixture, CompositeKeysArePlainDecimal) {
    struct Case {
        std::string_view prefix;
        int n;
        const char* key;
    };
    // A separator belongs to the prefix, as in IAS_ADSlot_4; the number is added without padding,
    // so 3 and 10 differ in length.
    const Case cases[] = {
        {Prefs::kBoughtVehicle, 0, "BoughtVehicle0"},
        {Prefs::kVehicleWheelsColor, 3, "VehicleWheelsColor3"},
        {Prefs::kVehicleWheelsColor, 10, "VehicleWheelsColor10"},
        {Prefs::kVehicleSmokeColor, 7, "VehicleSmokeColor7"},
        {Prefs::kBestTime, 120, "BestTime120"},
        {Prefs::kIasAdSlot, 4, "IAS_ADSlot_4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Prefs::key(c.prefix, c.n), c.key);
}

TEST_F(PrefsFixture, ColourRecordIsLittleEndianWhateverTheMachine) {
    // (1, 0.5, 0.25, 1): tag 0, then 00 00 80 3F, 00 00 00 3F, 00 00 80 3E, 00 00 80 3F.
    Prefs::SetColor("VehicleWheelsColor0", Color(1.0f, 0.5f, 0.25f, 1.0f));
    // One tag byte and four floats make 17 bytes: five groups of three and two left over, so 24
    // characters ending in one padding sign.
    EXPECT_EQ(store->get_string("VehicleWheelsColor0"), "AAAAgD8AAAA/AACAPgAAgD8=");
    EXPECT_EQ(b64(record(0, {kOne, kHalf, kQuarter, kOne})), "AAAAgD8AAAA/AACAPgAAgD8=");
    // 1.05 and -2 must be stored as they are: 1.05 appears as 66 66 86 3F, right after the tag.
    Prefs::SetColor("VehicleSmokeColor2", Color(1.05f, 0.0f, -2.0f, 0.75f));
    EXPECT_EQ(store->get_string("VehicleSmokeColor2"), "AGZmhj8AAAAAAAAAwAAAQD8=");
}

TEST_F(PrefsFixture, ColoursReadBackUnchangedAndUnclamped) {
    // Components below 0 and above 1 would come back changed if either writing or reading clamped
    // them.
    const Color cases[] = {
        {1.05f, 0.7f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {-0.5f, 3.25f, 1e-30f, 0.999f}};
    for (const Color& c : cases) {
        Prefs::SetColor("VehicleWheelsColor1", c);
        EXPECT_EQ(Prefs::GetColor("VehicleWheelsColor1"), c) << engine::to_string(c);
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PrefsFixture, DamagedColourValuesReadAsClearAndAreLeftAlone) {
    const std::string key = "VehicleWheelsColor0";
    const std::string corrupt = "Corrupt preference file for VehicleWheelsColor0";
    const std::string wrong_kind = "VehicleWheelsColor0 is not a Float array";
    struct Case {
        const char* name;
        std::string text;
        std::string line; // expected log line, empty for none
    };
    // A full record is 17 bytes. Sixteen leave 15 after the tag, not a whole number of floats, and
    // are logged as corrupt. A tag with 12 or 0 bytes after it is well formed but too short, and
    // reads as clear without a word. A full record with another tag gets its own message.
    const Case cases[] = {
        {"tag and three floats", b64(record(0, {kOne, kOne, kOne})), ""},
        {"sixteen bytes", b64(std::vector<std::uint8_t>(16, 0)), corrupt},
        {"tag 7", b64(record(7, {kOne, kHalf, kQuarter, kOne})), wrong_kind},
        {"tag only", b64({0}), ""},
        {"empty text", "", corrupt},
        {"not Base64 at all", "@@not base64@@", corrupt},
        {"Base64 without padding", "AAAAgD8AAAA/AACAPgAAgD8", corrupt},
        {"line break inside", "AAAAgD8AAAA/\nAACAPgAAgD8=", corrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one capture, so lines from the row before must go first.
        log.clear();
        store->set_string(key, c.text);
        EXPECT_EQ(Prefs::GetColor(key), Color::clear());
        if (c.line.empty())
            EXPECT_TRUE(log.lines().empty());
        else
            EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
        // Reading never writes back: the damaged text stays in the store as it was.
        EXPECT_EQ(store->get_string(key), c.text);
    }
}

TEST_F(PrefsFixture, MissingOrOtherKindColourKeys) {
    EXPECT_EQ(Prefs::GetColor("VehicleSmokeColor5"), Color::clear());
    // An absent key is a normal state, so it must not be reported as damage.
    EXPECT_TRUE(log.lines().empty());
    store->set_int("VehicleSmokeColor5", 12); // an integer where a colour belongs reads as empty text
    EXPECT_EQ(Prefs::GetColor("VehicleSmokeColor5"), Color::clear());
    EXPECT_EQ(log.count("Corrupt preference file for VehicleSmokeColor5"), 1);
}

TEST_F(PrefsFixture, ExtraFloatsAfterTheFourthAreIgnored) {
    // Six floats where a colour has four; the first four are taken in order.
    store->set_string("c", b64(record(0, {kHalf, kQuarter, kOne, kHalf, kOne, kOne})));
    EXPECT_EQ(Prefs::GetColor("c"), Color(0.5f, 0.25f, 1.0f, 0.5f));
}

TEST_F(PrefsFixture, ErasingRemovesEveryKey) {
    Prefs::set_int(Prefs::kGamePlayCounts, 4);
    Prefs::set_float(Prefs::kSensitivity, 1.5f);
    Prefs::SetColor(Prefs::key(Prefs::kVehicleWheelsColor, 0), Color::red());
    store->set_int("minimap.zoom", 2); // a runtime component's own entry goes too
    Prefs::delete_all();
    EXPECT_EQ(store->size(), 0u);
    EXPECT_FALSE(Prefs::has_key(Prefs::kGamePlayCounts));
}

TEST(Base64Codec, MatchesTheStandardVectors) {
    struct Case {
        const char* plain;
        const char* coded;
    };
    // Lengths 0 to 6 cover every remainder of a division by three: one byte left over gives two
    // padding signs, two give one.
    const Case cases[] = {{"", ""},
                          {"f", "Zg=="},
                          {"fo", "Zm8="},
                          {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="},
                          {"fooba", "Zm9vYmE="},
                          {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        std::string p = c.plain;
        std::vector<std::uint8_t> bytes(p.begin(), p.end());
        EXPECT_EQ(Base64::encode(bytes), c.coded);
        EXPECT_EQ(Base64::decode(c.coded), std::optional(bytes)) << c.coded;
    }
    // Every byte value once, so those from 0x80 up, which the text cases do not reach, go through
    // as well.
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<std::uint8_t>(i));
    EXPECT_EQ(Base64::decode(Base64::encode(all)), std::optional(all));
}

TEST(Base64Codec, RefusesWhatIsNotBase64) {
    // Wrong or misplaced padding, data after padding, a line break, a space and the '-' of the
    // URL-safe alphabet are all refused; the decoder skips no character.
    for (const char* bad : {"Zg=", "Z===", "====", "Zg==Zg==", "Zm9v\n", "Zm-v", "Zm9v Zm9v", "Zm=v"})
        EXPECT_EQ(Base64::decode(bad), std::nullopt) << bad;
}

} // namespace
