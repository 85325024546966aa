/*
 * Checks the typed reads and writes that go through key objects against the raw store beneath
 * them. Most tests plant values straight into the store under literal names, which makes states
 * that a typed write would not leave behind, and then read them through the typed keys. The shared
 * rule is that a value which is missing, of another kind, not finite or negative where that is
 * guarded reads as the key's default. Where a warning is expected, the log is emptied just before
 * the reads, so the comparison sees what those reads logged.
 */
#include "data/SaveData.h"

#include <gmock/gmock.h>

#include <limits>
#include <set>

#include "EngineTest.h"
#include "data/SaveKeys.h"

namespace qw::test {
namespace {

class SaveDataTest : public EngineTest {};

// A flag is stored as an integer, and only 1 counts as true. The rows with 2 and -1 rule out a
// plain test for non-zero, and the float and string rows rule out a conversion from another kind.
TEST_F(SaveDataTest, AFlagIsTrueOnlyWhenItHoldsExactlyOne) {
    struct Case {
        const char* what;
        void (*store)(SaveStore&);
        bool expected;
    };
    const Case cases[] = {
        {"missing", [](SaveStore&) {}, false},
        {"1", [](SaveStore& s) { s.SetInt("IsDiscountActive", 1); }, true},
        {"0", [](SaveStore& s) { s.SetInt("IsDiscountActive", 0); }, false},
        {"2", [](SaveStore& s) { s.SetInt("IsDiscountActive", 2); }, false},
        {"-1", [](SaveStore& s) { s.SetInt("IsDiscountActive", -1); }, false},
        {"float 1.0", [](SaveStore& s) { s.SetFloat("IsDiscountActive", 1.0f); }, false},
        {"string 1", [](SaveStore& s) { s.SetString("IsDiscountActive", "1"); }, false},
    };
    for (const Case& c : cases) {
        // Empties the store so each row starts with no value. The "missing" row stores nothing
        // itself and depends on this wherever it stands in the table.
        store().DeleteAll();
        c.store(store());
        EXPECT_EQ(SaveData::Read(keys::IsDiscountActive), c.expected) << c.what;
    }
    SaveData::Write(keys::IsDiscountActive, true);
    EXPECT_EQ(store().GetInt("IsDiscountActive"), 1);
    SaveData::Write(keys::IsDiscountActive, false);
    // The fallback of -1 tells a stored 0 from an absent key: had writing false removed the key,
    // this would give -1.
    EXPECT_EQ(store().GetInt("IsDiscountActive", -1), 0);
}

// Nothing is written first, so the test needs the fixture to hand it an empty store.
TEST_F(SaveDataTest, ReadsGiveTheKeysDefaultsOnAFreshDevice) {
    EXPECT_EQ(SaveData::Read(keys::PlayerCoins), 0);
    EXPECT_EQ(SaveData::Read(keys::TimeInSeconds), 60.0f);
    EXPECT_EQ(SaveData::Read(keys::CoinBoostAmount), 10);
    EXPECT_FALSE(SaveData::Read(keys::HasPurchasedCoinBoost));
    EXPECT_EQ(SaveData::Read(keys::CurrentHealthBarLevel), 1);
    EXPECT_EQ(SaveData::Read(keys::LevelResult(2)), 0);
    EXPECT_FALSE(SaveData::Read(keys::LevelPurchased(3)));
    EXPECT_EQ(SaveData::Read(keys::SavedName), "");
    // The name was read just above and gave an empty string, yet the key must still count as
    // absent: a read returns the default without storing it.
    EXPECT_FALSE(SaveData::Has(keys::SavedName));
}

TEST_F(SaveDataTest, EachKindReadsBackWhatWasWrittenAndAnotherKindAsTheDefault) {
    SaveData::Write(keys::TimeInSeconds, 70.0f);
    SaveData::Write(keys::PlayerCoins, 250);
    SaveData::Write(keys::SavedName, "Budi");
    EXPECT_EQ(SaveData::Read(keys::TimeInSeconds), 70.0f);
    EXPECT_EQ(SaveData::Read(keys::PlayerCoins), 250);
    EXPECT_EQ(SaveData::Read(keys::SavedName), "Budi");

    // Stored under another kind than the key's, a value reads as the key's default.
    store().SetInt("TimeInSeconds", 70);
    store().SetFloat("CoinBoostAmount", 20.0f);
    // The integer 70 took the place of the 70.0f written earlier under the same name. A store with
    // a separate slot for each kind would give 70 here, and so would a read that converts
    // integers; the expected 60 rules out both.
    EXPECT_EQ(SaveData::Read(keys::TimeInSeconds), 60.0f);
    EXPECT_EQ(SaveData::Read(keys::CoinBoostAmount), 10);
}

TEST_F(SaveDataTest, AFloatThatIsNoNumberReadsAsTheDefaultWithAWarning) {
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        store().SetFloat("TimeInSeconds", bad);
        // Drops what was logged before the read, including the lines of the previous round, so
        // that the count of one below belongs to this read.
        TakeLog();
        EXPECT_EQ(SaveData::Read(keys::TimeInSeconds), 60.0f);
        const auto log = TakeLog();
        // Has to stop the test on failure, because log[0] is read next and an empty log has no
        // such element.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(
            log[0],
            "warning: Save key \"TimeInSeconds\" holds no finite number; using its default 60");
    }
}

TEST_F(SaveDataTest, ANegativeBalanceOrBoostReadsAsTheDefaultWithAWarning) {
    store().SetInt("PlayerCoins", -40);
    store().SetInt("CoinBoostAmount", -5);
    store().SetInt("Level 1", -1);  // not guarded: the game may store anything a result can be
    TakeLog();
    EXPECT_EQ(SaveData::Read(keys::PlayerCoins), 0);
    EXPECT_EQ(SaveData::Read(keys::CoinBoostAmount), 10);
    EXPECT_EQ(SaveData::Read(keys::LevelResult(1)), -1);
    // The warnings come in the order of the reads, and the list must match exactly, so a third
    // warning for the -1 read from "Level 1" would fail here.
    EXPECT_THAT(TakeLog(),
                testing::ElementsAre(
                    "warning: Save key \"PlayerCoins\" holds -40, below zero; using 0",
                    "warning: Save key \"CoinBoostAmount\" holds -5, below zero; using 10"));
}

TEST_F(SaveDataTest, HasDeleteAndDeleteAll) {
    SaveData::Write(keys::SavedName, "Sari");
    SaveData::Write(keys::PlayerCoins, 5);
    EXPECT_TRUE(SaveData::Has(keys::SavedName));
    SaveData::Delete(keys::SavedName);
    EXPECT_FALSE(SaveData::Has(keys::SavedName));
    SaveData::Delete(keys::SavedName);  // a missing key is no error
    // The coins were written at the start and not deleted singly, so their absence afterwards is
    // the work of this call.
    SaveData::DeleteAll();
    EXPECT_FALSE(SaveData::Has(keys::PlayerCoins));
}

// Values are found by these exact names, so a changed spelling would make values already saved
// read as missing. The result key has a space before the number and the purchase key has none. A
// result key can be made from a number or from a ready label, and both ways must give the same
// form.
TEST_F(SaveDataTest, LevelKeysAreNamedAfterTheLevel) {
    EXPECT_EQ(keys::LevelLabel(1), "Level 1");
    EXPECT_EQ(keys::LevelResult(3).name, "Level 3");
    EXPECT_EQ(keys::LevelResult("Level 2").name, "Level 2");
    EXPECT_EQ(keys::LevelPurchased(2).name, "Level2Purchased");
}

TEST_F(SaveDataTest, TheKeyTableHoldsEveryKeyOnceWithItsKindAndDefault) {
    const auto& table = keys::AllSaveKeys();
    std::set<std::string> names;
    // The second part of the insert result is false for a name already present. Duplicates must be
    // caught here, since the set swallows them and the comparison below would still pass.
    for (const auto& key : table) EXPECT_TRUE(names.insert(key.name).second) << key.name;
    EXPECT_EQ(names, (std::set<std::string>{"PlayerCoins",
                                            "TimeInSeconds",
                                            "CoinBoostAmount",
                                            "HasPurchasedCoinBoost",
                                            "CurrentHealthBarLevel",
                                            "IsSkinPurchased",
                                            "IsDiscountActive",
                                            "Level 1",
                                            "Level 2",
                                            "Level 3",
                                            "Level1Purchased",
                                            "Level2Purchased",
                                            "Level3Purchased",
                                            "CompleteLV1quizBadgeActivated",
                                            "Collect4000CoinBadgeActivated",
                                            "CompleteQuiz10sBadgeActivated",
                                            "SkinBadgeActivated",
                                            "MaxUpgradeBadgeActivated",
                                            "Alpha2Unlocked",
                                            "SavedName"}));
    for (const auto& key : table) {
        SCOPED_TRACE(key.name);
        switch (key.kind) {
            case SaveKeyKind::Float:
                // Holds every float key to a default of 60, so adding one with another default
                // means changing this check as well.
                EXPECT_EQ(key.defaultValue, SaveStore::Value(60.0f));
                break;
            case SaveKeyKind::String:
                // String keys carry no default in the table; a missing one reads as the empty
                // string.
                EXPECT_FALSE(key.defaultValue.has_value());
                break;
            case SaveKeyKind::Flag:
                // Matches the way flags are stored: the integer 0 reads as false.
                EXPECT_EQ(key.defaultValue, SaveStore::Value(std::int32_t{0}));
                break;
            case SaveKeyKind::Integer:
                // Stops before the next line, which dereferences the optional and may not do so
                // when it is empty.
                ASSERT_TRUE(key.defaultValue.has_value());
                EXPECT_TRUE(std::holds_alternative<std::int32_t>(*key.defaultValue));
                break;
        }
    }
}

}  // namespace
}  // namespace qw::test
