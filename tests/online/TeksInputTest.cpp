/*
 * Drives the name screen through a fake online service and a real save file. Confirming a name
 * trims and checks it, compares it with the leaderboard, then stores it, shows it and sends it to
 * the service. The start routine initialises the service, signs in if needed, and restores a
 * stored name or shows the entry panel. These steps run across frames, so each test has to run
 * enough frames for the fake's latency before it looks at labels, store, log or recorded calls.
 */
#include "online/TeksInput.h"

#include <gtest/gtest.h>

#include "EngineTest.h"
#include "FakeOnlineServices.h"
#include "data/SaveData.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/SqliteStore.h"
#include "platform/Scene.h"

namespace qw::test {
namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
const char* const kLengthMessage = "Invalid Input, Please enter between 4 and 8 characters";
const char* const kTakenMessage = "Name already taken, choose another!";

// The name screen on its own: the panel with the field and its two labels, and the two places
// that show the registered name.
class TeksInputTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        online = &FakeOnlineServices::Install();
        // One entry carries a "#1234" suffix and the other none. Typing "Budi" must collide with
        // "Budi#1234", so the comparison uses the part before the hash.
        online->scores["Highlevel"] = {{"p1", "Budi#1234", 0, 10}, {"p2", "Sari", 1, 20}};
    }
    // Builds the screen; `panelShown` is how the scene data leaves the name panel.
    void Load(bool panelShown = false) {
        LoadScene([panelShown](Scene& scene) {
            SceneObject& canvas = scene.CreateObject("Canvas");
            SceneObject& panel = canvas.CreateChild("InputNama");
            // Hidden by default, so a test that finds the panel shown knows the start routine
            // opened it. Tests that expect it to be hidden pass true for the same reason.
            panel.SetActive(panelShown);
            // The component has its own object, outside the panel it shows and hides.
            auto& screen = scene.CreateObject("NameScreen").AddComponent<TeksInput>();
            screen.inputField = panel.CreateChild("InputField").AddComponent<InputField>();
            screen.displayText = panel.CreateChild("DisplayText").AddComponent<TextLabel>();
            screen.Resulttext = panel.CreateChild("ResultText").AddComponent<TextLabel>();
            screen.printvalid = canvas.CreateChild("NameText").AddComponent<TextLabel>();
            screen.printvalid2 = canvas.CreateChild("PauseNameText").AddComponent<TextLabel>();
            screen.InputNama = panel;
        });
    }
    TeksInput& screen() { return At<TeksInput>("NameScreen"); }
    InputField& field() { return At<InputField>("Canvas/InputNama/InputField"); }
    TextLabel& label(const std::string& path) { return At<TextLabel>(path); }
    std::string result() { return label("Canvas/InputNama/ResultText").text(); }
    Color resultColor() { return label("Canvas/InputNama/ResultText").color(); }
    // Loads the screen and lets its start routine finish.
    void Started(bool signedIn = true) {
        online->signedIn = signedIn;
        Load();
        Frames(6);
        // Drops whatever the start logged, so that a later TakeLog() holds only the lines caused
        // by the test itself.
        TakeLog();
    }
    // No frame runs between setting the text and validating it, so the check sees the text exactly
    // as given, inner spaces included. The eight frames afterwards let the leaderboard request and
    // the name update answer at the fake's usual latency.
    void Confirm(const std::string& text) {
        field().SetText(text);
        screen().ValidateInput();
        Frames(8);
    }

    FakeOnlineServices* online = nullptr;
};

TEST_F(TeksInputTest, ConfirmedNamesAreCheckedInOrder) {
    const std::string e = "\xC3\xA9", smile = "\xF0\x9F\x98\x80";
    struct Case {
        std::string typed;
        const char* message;
        bool accepted;
    };
    // Trimming comes first: "  abcd  " passes with 4 units, while "   " becomes empty and gets the
    // length message, not the one about spaces. Length counts UTF-16 units, not bytes: three "é"
    // are 6 bytes but 3 units and fail, two emoji are 4 units and pass, and four emoji plus "a"
    // make 9 and fail. The comparison with taken names respects case, so "budi" is free although
    // "Budi" is not.
    const Case cases[] = {
        {"abcd", "Login Successful", true},
        {"abcdefgh", "Login Successful", true},
        {"abc", kLengthMessage, false},
        {"abcdefghi", kLengthMessage, false},
        {"", kLengthMessage, false},
        {"   ", kLengthMessage, false},
        // Confirmed within the frame of typing, before the spaces are taken out.
        {"ab cd", "Input cannot contain spaces!", false},
        {"  abcd  ", "Login Successful", true},
        {"Budi", kTakenMessage, false},
        {"budi", "Login Successful", true},
        {"Sari", kTakenMessage, false},
        {"Budi#1234", kLengthMessage, false},
        {e + e + e + e, "Login Successful", true},
        {e + e + e, kLengthMessage, false},
        {smile + smile, "Login Successful", true},
        {smile + smile + smile + smile + "a", kLengthMessage, false},
        {smile + smile + smile + smile, "Login Successful", true},
    };
    Started();
    for (const Case& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        // All cases share one screen, so each has to undo the last: a name left in the store would
        // make HasKey true for a refused one, and an accepted name has hidden the panel.
        store().DeleteAll();
        Object("Canvas/InputNama").SetActive(true);
        // A marker text: a refused name must leave it in place, which an empty label could not
        // show.
        label("Canvas/NameText").SetText("before");
        Confirm(c.typed);
        EXPECT_EQ(result(), c.message);
        EXPECT_EQ(resultColor(), c.accepted ? kGreen : kRed);
        EXPECT_EQ(store().HasKey("SavedName"), c.accepted);
        EXPECT_EQ(Shown("Canvas/InputNama"), !c.accepted);
        if (c.accepted) {
            const std::string trimmed = c.typed == "  abcd  " ? "abcd" : c.typed;
            EXPECT_EQ(store().GetString("SavedName"), trimmed);
            EXPECT_EQ(label("Canvas/NameText").text(), trimmed);
            EXPECT_EQ(label("Canvas/PauseNameText").text(), trimmed);
            // The fake keeps the calls of earlier cases too, so the newest is read from the back;
            // the assertion guards back() against an empty list.
            ASSERT_FALSE(online->CallsOf("UpdatePlayerName").empty());
            EXPECT_EQ(online->CallsOf("UpdatePlayerName").back().text, trimmed);
        } else {
            EXPECT_EQ(label("Canvas/NameText").text(), "before");
        }
    }
}

// One confirmation makes one request. Neither offset nor limit is passed, so names are compared
// only with what the service returns without them.
TEST_F(TeksInputTest, TheNameCheckReadsTheFirstPageOfHighlevel) {
    Started();
    Confirm("Andi");
    const auto calls = online->CallsOf("GetScores");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].leaderboardId, "Highlevel");
    EXPECT_EQ(calls[0].offset, std::nullopt);
    EXPECT_EQ(calls[0].limit, std::nullopt);
}

TEST_F(TeksInputTest, AnAcceptedNameIsStoredSavedAndSentToTheService) {
    Started();
    Confirm("Andi");
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"info: Nama pemain di Kelvo diperbarui: Andi"});
    EXPECT_EQ(online->playerName, "Andi");
    // Saved to disk, not only written: a second look at the file finds it.
    auto onDisk = engine::SqliteStore::Open(tempDir() / "save.db");
    EXPECT_EQ(onDisk->GetString("SavedName"), "Andi");
    // The field and the mirrored text are left as they were.
    EXPECT_EQ(field().text(), "Andi");
}

// A failed lookup counts as "not taken", and a failed update does not undo the stored name. Both
// leave the player with a success message and an error line in the log.
TEST_F(TeksInputTest, ServiceFailuresAreLoggedAndTheNameStaysAccepted) {
    struct Case {
        const char* operation;
        const char* line;
    };
    const Case cases[] = {
        {"GetScores", "error: Gagal mengecek nama: leaderboard unreachable"},
        {"UpdatePlayerName",
         "error: Gagal memperbarui nama pemain di Kelvo: leaderboard unreachable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // A new fake drops the previous case's scripted failure. The pointer and the scores must
        // be set again, since both belonged to the old one.
        online = &FakeOnlineServices::Install();
        online->scores["Highlevel"] = {{"p1", "Budi", 0, 10}};
        Started();
        store().DeleteAll();
        // Scripted only after the start routine has finished, so the failure hits the
        // confirmation.
        online->Fail(c.operation, "leaderboard unreachable");
        // "Budi" is on the board, so its acceptance proves that the failed lookup let it through.
        // "Andi" is free and gets as far as the update that fails.
        Confirm(std::string(c.operation) == "GetScores" ? "Budi" : "Andi");
        const auto log = TakeLog();
        ASSERT_FALSE(log.empty());
        // Only the first line is compared, which leaves room for lines logged by later steps.
        EXPECT_EQ(log.front(), c.line);
        EXPECT_EQ(result(), "Login Successful");
        EXPECT_TRUE(store().HasKey("SavedName"));
    }
}

// The same "ab cd" is refused when it is confirmed at once; the one frame in between makes the
// difference, as it strips the field and mirrors the result in the display label.
TEST_F(TeksInputTest, SpacesTypedDisappearWithinAFrame) {
    Started();
    field().Type("ab cd");
    Frames(1);
    EXPECT_EQ(field().text(), "abcd");
    EXPECT_EQ(label("Canvas/InputNama/DisplayText").text(), "abcd");
    screen().ValidateInput();
    Frames(8);
    EXPECT_EQ(result(), "Login Successful");
    EXPECT_EQ(store().GetString("SavedName"), "abcd");
}

// Confirmations neither cancel nor wait for each other, so the result label shows whichever
// finished last, even if it was started first.
TEST_F(TeksInputTest, TwoConfirmationsInFlightEachWriteTheirOwnOutcome) {
    Started();
    online->latencyFrames = 12;
    Confirm("Budi");  // not answered yet: the check takes twelve frames
    EXPECT_EQ(result(), "");
    online->latencyFrames = 1;
    field().SetText("Andi");
    screen().ValidateInput();
    // 8 + 3 = 11 frames have passed since the first request, one short of its twelve. It keeps the
    // latency it was sent with although the setting has changed.
    Frames(3);
    EXPECT_EQ(result(), "Login Successful");  // the second check answered first
    EXPECT_EQ(store().GetString("SavedName"), "Andi");
    Frames(8);
    EXPECT_EQ(result(), kTakenMessage);  // then the first one wrote its own outcome
    EXPECT_EQ(resultColor(), kRed);
    // The late refusal changes the message only; the name stored by the other confirmation
    // survives.
    EXPECT_EQ(store().GetString("SavedName"), "Andi");
    EXPECT_EQ(online->CallsOf("GetScores").size(), 2u);
}

TEST_F(TeksInputTest, StartingSignsInAndRestoresTheStoredName) {
    // Has to be stored before loading, because the start routine reads it.
    store().SetString("SavedName", "Andi");
    online->signedIn = false;
    Load(true);
    Frames(6);
    EXPECT_EQ(TakeLog(),
              std::vector<std::string>{"info: Berhasil login anonim! PlayerID: fake-player"});
    EXPECT_EQ(field().text(), "Andi");
    EXPECT_EQ(label("Canvas/InputNama/DisplayText").text(), "Andi");
    EXPECT_EQ(label("Canvas/NameText").text(), "Andi");
    EXPECT_EQ(label("Canvas/PauseNameText").text(), "Andi");
    EXPECT_FALSE(Object("Canvas/InputNama").activeSelf());
}

TEST_F(TeksInputTest, StartingWhenSignedInSkipsTheSignInAndLogsNothing) {
    online->signedIn = true;
    Load();
    Frames(6);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_TRUE(online->CallsOf("SignInAnonymously").empty());
    EXPECT_TRUE(Object("Canvas/InputNama").activeSelf());  // no name: the entry is shown
}

// A refused sign-in is logged and the stored name is still restored. Any other failure here ends
// the routine silently before restoring, and a failed initialisation also prevents the sign-in
// attempt.
TEST_F(TeksInputTest, TheStartRoutineStopsWhereItsFailuresSay) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*script)(FakeOnlineServices&);
        std::vector<std::string> log;
        std::size_t signIns;
        bool restored;
    };
    const Case cases[] = {
        {"initialisation fails",
         [](FakeOnlineServices& o) { o.Fail("Initialize", "offline"); },
         {},
         0,
         false},
        {"sign-in refused",
         [](FakeOnlineServices& o) { o.Refuse("SignInAnonymously", "bad token"); },
         {"error: Gagal login anonim: bad token"},
         1,
         true},
        {"sign-in fails otherwise",
         [](FakeOnlineServices& o) { o.Fail("SignInAnonymously", "timed out"); },
         {},
         1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        online = &FakeOnlineServices::Install();
        c.script(*online);
        store().SetString("SavedName", "Andi");
        // Two frames per call keep the sign-in pending long enough to be observed: one frame
        // starts the routine, two complete the initialisation, and then isLoggingIn() must be true
        // if sign-in was reached.
        online->latencyFrames = 2;
        Load(true);
        Frames(1);  // the first frame starts the routine
        Frames(2);
        EXPECT_EQ(screen().isLoggingIn(), c.signIns > 0);
        Frames(6);
        // The flag must also drop after a failure, not just after success.
        EXPECT_FALSE(screen().isLoggingIn());
        EXPECT_EQ(TakeLog(), c.log);
        EXPECT_EQ(online->CallsOf("SignInAnonymously").size(), c.signIns);
        EXPECT_EQ(field().text(), c.restored ? "Andi" : "");
        EXPECT_EQ(label("Canvas/NameText").text(), c.restored ? "Andi" : "");
        // Not restored: the panel stays as the scene data left it.
        EXPECT_EQ(Object("Canvas/InputNama").activeSelf(), !c.restored);
    }
}

TEST_F(TeksInputTest, ResetNameForgetsTheNameAndTheStoreDropsItAtExit) {
    store().SetString("SavedName", "Andi");
    // Puts the name on disk first; otherwise the file could not show that ResetName() leaves the
    // deletion unsaved.
    store().Save();
    Started();
    label("Canvas/InputNama/ResultText").SetText("Login Successful");
    screen().ResetName();
    EXPECT_FALSE(store().HasKey("SavedName"));
    EXPECT_EQ(field().text(), "");
    EXPECT_EQ(label("Canvas/InputNama/DisplayText").text(), "");
    EXPECT_EQ(label("Canvas/NameText").text(), "");
    EXPECT_EQ(label("Canvas/PauseNameText").text(), "");
    EXPECT_TRUE(Shown("Canvas/InputNama"));
    // The reset clears the name's field and labels but not the last result message, and it sends
    // no new name to the service.
    EXPECT_EQ(result(), "Login Successful");
    EXPECT_TRUE(online->CallsOf("UpdatePlayerName").empty());
    // Not saved here: the file still holds the name until the orderly exit saves the deletion.
    EXPECT_EQ(engine::SqliteStore::Open(tempDir() / "save.db")->GetString("SavedName"), "Andi");
    engine::Runtime::Get().Shutdown();
    EXPECT_FALSE(engine::SqliteStore::Open(tempDir() / "save.db")->HasKey("SavedName"));
    // A restart asks for a name again and restores nothing.
    Load();
    Frames(6);
    EXPECT_TRUE(Shown("Canvas/InputNama"));
    EXPECT_EQ(field().text(), "");
    EXPECT_EQ(label("Canvas/NameText").text(), "");
}

}  // namespace
}  // namespace qw::test
