// The rules both stores share: kinds, defaults, key handling and skipped unchanged writes.
#include "engine/core/Log.h"
#include "engine/core/MemoryStore.h"
#include "engine/store/SqliteStore.h"
#include "engine/store/TempDir.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using engine::MemoryStore;
using engine::SqliteStore;

// Declared without a body, so adding a store type to the list without its own Maker fails to
// compile.
template <class S> struct Maker;
template <> struct Maker<MemoryStore> {
    std::shared_ptr<MemoryStore> make() { return std::make_shared<MemoryStore>(); }
};
template <> struct Maker<SqliteStore> {
    // The folder lives as long as the Maker, and each test has its own Maker, so the file store
    // starts without leftovers.
    test_support::TempDir dir;
    std::shared_ptr<SqliteStore> make() { return SqliteStore::open_file(dir / "progress.sqlite"); }
};

// Every test below runs once per store type against a newly made, empty store. A difference in
// behaviour between the two therefore shows up as a failure for one type only.
template <class S> class StoreSemantics : public ::testing::Test {
  protected:
    void SetUp() override {
        store = maker.make();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can
        // dereference store without checking it.
        ASSERT_TRUE(store);
    }
    // Members are destroyed in reverse order, so store must stay declared after maker: the
    // database is then closed before its folder goes away.
    Maker<S> maker;
    std::shared_ptr<S> store;
};

using StoreKinds = ::testing::Types<MemoryStore, SqliteStore>;
TYPED_TEST_SUITE(StoreSemantics, StoreKinds);

TYPED_TEST(StoreSemantics, MissingKeysReadTheirDefaults) {
    // The fixture is a template base, so its members are found only through this->.
    auto& s = *this->store;
    EXPECT_EQ(s.get_int("gamePlayCounts"), 0);
    EXPECT_EQ(s.get_int("Cash", 100), 100);
    EXPECT_EQ(s.get_float("Sensitivity"), 0.0f);
    EXPECT_EQ(s.get_float("Sensitivity", 1.5f), 1.5f);
    EXPECT_EQ(s.get_string("ControlMode"), "");
    EXPECT_EQ(s.get_string("ControlMode", "Buttons"), "Buttons");
    // Checked after the reads, because asking for a default must not create the key.
    EXPECT_FALSE(s.has_key("gamePlayCounts"));
}

TYPED_TEST(StoreSemantics, EachKindReadsBackExactlyAndOtherKindsReadTheDefault) {
    struct Case {
        const char* key;
        engine::StoreValue value;
    };
    // The values sit at the edges of each kind. Negative zero and the smallest denormal would
    // expose a conversion that loses bits, and the empty string must stay distinct from a missing
    // key. "a\0b" is given its length of 3, since otherwise the string would end after "a".
    const Case cases[] = {
        {"i_zero", 0},
        {"i_max", std::numeric_limits<int>::max()},
        {"i_min", std::numeric_limits<int>::min()},
        {"i_neg", -25},
        {"f_small", 1.05f},
        {"f_neg_zero", -0.0f},
        {"f_tiny", std::numeric_limits<float>::denorm_min()},
        {"f_max", std::numeric_limits<float>::max()},
        {"f_inf", std::numeric_limits<float>::infinity()},
        {"t_empty", std::string()},
        {"t_mode", std::string("Buttons")},
        {"t_colour", std::string("AAAAgD8AAIA/AACAPwAAgD8=")},
        {"t_utf8", std::string("Feuerwehr \xc3\xa4\xc3\xb6\xc3\xbc \xe2\x9c\x93")},
        {"t_nul", std::string("a\0b", 3)},
    };
    auto& s = *this->store;
    // All the values go in before any is read, so a write that disturbs another key is noticed.
    for (const Case& c : cases) {
        // get_if gives null for the kinds not held, so exactly one of the three setters runs per
        // case.
        if (auto* i = std::get_if<int>(&c.value)) s.set_int(c.key, *i);
        if (auto* f = std::get_if<float>(&c.value)) s.set_float(c.key, *f);
        if (auto* t = std::get_if<std::string>(&c.value)) s.set_string(c.key, *t);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(s.has_key(c.key));
        if (auto* i = std::get_if<int>(&c.value)) {
            // The defaults 7, 7.0f and "d" match none of the stored values, so a default can't
            // pass for a stored value or the other way round.
            EXPECT_EQ(s.get_int(c.key, 7), *i);
            EXPECT_EQ(s.get_float(c.key, 7.0f), 7.0f);
            EXPECT_EQ(s.get_string(c.key, "d"), "d");
        }
        if (auto* f = std::get_if<float>(&c.value)) {
            float got = s.get_float(c.key, 7.0f);
            // Bits are compared because -0.0f == 0.0f holds, although the patterns are 0x80000000
            // and 0x00000000.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(*f));
            EXPECT_EQ(s.get_int(c.key, 7), 7);
            EXPECT_EQ(s.get_string(c.key, "d"), "d");
        }
        if (auto* t = std::get_if<std::string>(&c.value)) {
            EXPECT_EQ(s.get_string(c.key, "d"), *t);
            EXPECT_EQ(s.get_int(c.key, 7), 7);
            EXPECT_EQ(s.get_float(c.key, 7.0f), 7.0f);
        }
    }
}

TYPED_TEST(StoreSemantics, WritingAnotherKindReplacesTheValue) {
    auto& s = *this->store;
    s.set_int("QualitySettings", 4);
    s.set_string("QualitySettings", "4");
    // The text "4" is not parsed into a number: a key has one kind at a time, and the int written
    // first is gone.
    EXPECT_EQ(s.get_int("QualitySettings", -1), -1);
    EXPECT_EQ(s.get_string("QualitySettings"), "4");
    s.set_float("QualitySettings", 4.0f);
    EXPECT_EQ(s.get_string("QualitySettings", "gone"), "gone");
    EXPECT_EQ(s.get_float("QualitySettings"), 4.0f);
}

TYPED_TEST(StoreSemantics, KeysAreCaseSensitiveAndTakenVerbatim) {
    auto& s = *this->store;
    s.set_int("GameScore", 1);
    s.set_int("gamescore", 2);
    s.set_int("GameScore ", 3);
    // The empty string is an ordinary key, and the trailing space above makes a separate one.
    s.set_int("", 4);
    EXPECT_EQ(s.get_int("GameScore"), 1);
    EXPECT_EQ(s.get_int("gamescore"), 2);
    EXPECT_EQ(s.get_int("GameScore "), 3);
    EXPECT_EQ(s.get_int(""), 4);
    EXPECT_FALSE(s.has_key("GAMESCORE"));
}

TYPED_TEST(StoreSemantics, QuotesAndSqlLikeTextGoInVerbatim) {
    const std::string nasty[] = {
        "it's", "\"quoted\"", "'); DROP TABLE prefs; --", "x' OR '1'='1", "%_\\", "line\nbreak\ttab",
    };
    auto& s = *this->store;
    for (const std::string& t : nasty) {
        // Each text serves as key and as value, so both ways into the SQL are covered. Had the
        // DROP TABLE text been executed, the reads below would fail.
        s.set_string(t, t);
        s.set_int(t + "#n", 9);
    }
    for (const std::string& t : nasty) {
        EXPECT_EQ(s.get_string(t), t);
        EXPECT_EQ(s.get_int(t + "#n"), 9);
    }
    // A key cut off at the quote in "x' OR '1'='1" would have been stored as "x".
    EXPECT_FALSE(s.has_key("x"));
}

TYPED_TEST(StoreSemantics, DeleteKeyAndDeleteAll) {
    auto& s = *this->store;
    s.set_int("BoughtVehicle0", 1);
    s.set_float("Sensitivity", 1.0f);
    s.set_string("ControlMode", "Accel");
    s.delete_key("Sensitivity");
    EXPECT_FALSE(s.has_key("Sensitivity"));
    EXPECT_EQ(s.get_float("Sensitivity", 2.0f), 2.0f);
    EXPECT_TRUE(s.has_key("BoughtVehicle0"));
    s.delete_key("never-written"); // nothing to do, nothing breaks
    s.delete_all();
    EXPECT_FALSE(s.has_key("BoughtVehicle0"));
    EXPECT_FALSE(s.has_key("ControlMode"));
    s.set_int("BoughtVehicle0", 1); // the store goes on working after erasing
    EXPECT_EQ(s.get_int("BoughtVehicle0"), 1);
}

TYPED_TEST(StoreSemantics, OnlyRealChangesAreWritten) {
    auto& s = *this->store;
    s.set_int("GameScore", 999999);
    s.set_float("Sensitivity", 1.0f);
    s.set_string("ControlMode", "Buttons");
    const auto after_first = s.write_count();
    // Three new keys, three writes.
    EXPECT_EQ(after_first, 3);

    // Rewriting the same kind and value is free.
    s.set_int("GameScore", 999999);
    s.set_float("Sensitivity", 1.0f);
    s.set_string("ControlMode", "Buttons");
    s.delete_key("missing");
    EXPECT_EQ(s.write_count(), after_first);

    // A new value, a new kind, a distinct float bit pattern and a deletion each cost one write.
    s.set_int("GameScore", 999998);
    // 999998 is exact as a float, so the number is unchanged and the new kind alone causes the
    // write.
    s.set_float("GameScore", 999998.0f);
    // The literal rounds to the next float above 1, pattern 0x3f800001 against 0x3f800000, so a
    // comparison with a tolerance would wrongly skip it.
    s.set_float("Sensitivity", 1.0000001f);
    s.delete_key("ControlMode");
    EXPECT_EQ(s.write_count(), after_first + 4);

    s.delete_all();
    // GameScore and Sensitivity are both still there, yet clearing them counts as one write,
    // bringing the total from 7 to 8.
    EXPECT_EQ(s.write_count(), after_first + 5);
    s.delete_all(); // already empty
    EXPECT_EQ(s.write_count(), after_first + 5);
}

TYPED_TEST(StoreSemantics, NanIsRefusedWithALogLine) {
    auto& s = *this->store;
    s.set_float("Sensitivity", 0.5f);
    engine::LogCapture logs;
    // SQLite turns a NaN into NULL, which the value column does not accept, so it has to be
    // refused up front. The memory store follows the same rule.
    s.set_float("Sensitivity", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(logs.contains("refused NaN for key Sensitivity"));
    // The refused call leaves the earlier value alone.
    EXPECT_EQ(s.get_float("Sensitivity"), 0.5f);
}

} // namespace

TYPED_TEST(StoreSemantics, EntriesListEveryKeyWithItsValueSortedByKey) {
    auto& s = *this->store;
    EXPECT_TRUE(s.entries().empty());
    s.set_string("name", "Ana");
    s.set_float("Sensitivity", 0.5f);
    s.set_int("cash", 250);
    s.set_int("Cash", 7); // upper case sorts first, bytewise
    s.set_int("name", 3); // another kind replaces the value
    s.delete_key("cash");
    // Bytewise, C (67) comes before S (83) and n (110). The deleted cash is gone, and name appears
    // once, with its latest kind.
    const std::vector<engine::StoreEntry> want{{"Cash", 7}, {"Sensitivity", 0.5f}, {"name", 3}};
    EXPECT_EQ(s.entries(), want);
    // These are the same words the file store keeps in its kind column, so changing one would
    // affect existing files if the store takes its names from here.
    EXPECT_STREQ(engine::store_kind_name(want[0].value), "int");
    EXPECT_STREQ(engine::store_kind_name(want[1].value), "float");
    EXPECT_STREQ(engine::store_kind_name(engine::StoreValue(std::string("x"))), "text");
}
