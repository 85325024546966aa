/*
 * Drives buttons, input fields, colour mark-up and object lookup, mostly through a small scene,
 * and checks what comes out. The fixture keeps pointers to the scene's components and listens to
 * them, counting clicks and collecting changed texts. A press is only a request: tests call
 * Press(), change the scene, then run frames, and the frames decide whether a click happens.
 * Tables pair such a change, held as a function, with the expected result. Mark-up runs are
 * compared in printed form, and path lookups through tags that spell out an object's ancestry.
 */
#include <gmock/gmock.h>

#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace qw {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

// Notes in every frame whether the primary pointer went down.
struct PointerWatcher : Component {
    // One entry per frame, oldest first, so a test can compare the whole sequence at once.
    std::vector<bool> downs;
    // Work for a single late frame; empty means there is nothing to do.
    std::function<void()> onLate;
    void OnFrame() override { downs.push_back(Input::GetPointerDown()); }
    void OnLateFrame() override {
        // The exchange empties onLate before the call, so the function runs in one late frame and
        // not again in the next.
        if (onLate) std::exchange(onLate, {})();
    }
};

// "Panel/Ok" holds a button; "Watcher" notes the pointer.
class Ui : public test::EngineTest {
  protected:
    // The builder has to have run by the time LoadScene returns, because the listeners are added
    // through the pointers it fills in.
    void SetUp() override {
        EngineTest::SetUp();
        LoadScene([this](Scene& s) {
            button = &s.CreateObject("Panel").CreateChild("Ok").AddComponent<Button>();
            field = &s.CreateObject("Form").CreateChild("Name").AddComponent<InputField>();
            watcher = &s.CreateObject("Watcher").AddComponent<PointerWatcher>();
        });
        button->AddListener([this] { ++clicks; });
        field->AddChangeListener([this](const std::string& text) { changes.push_back(text); });
    }
    // These three point into the scene and are not owned here. After a test destroys the button's
    // object it must not use the pointer again once frames have run.
    Button* button = nullptr;
    InputField* field = nullptr;
    PointerWatcher* watcher = nullptr;
    // Raised by the listener from SetUp, so a test that removes all listeners must add a counting
    // one itself.
    int clicks = 0;
    std::vector<std::string> changes;
};

// A row of the press table: what happens to the button after Press(), and how many clicks must
// still arrive.
struct PressCase {
    const char* name;
    std::function<void(Button&)> change;  // applied between the press and the frame
    int clicks;
    // GoogleTest finds this by argument-dependent lookup and prints the case name where it would
    // otherwise dump the struct's bytes.
    friend void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }
};

// A shown modal panel at the scene's root, drawn after everything made before it.
UiModal& AddModal(Button& b, const char* name) {
    return b.sceneObject().scene().CreateObject(name).AddComponent<UiModal>();
}

class ButtonPress : public Ui, public testing::WithParamInterface<PressCase> {};

// The change comes after the press but before any frame, so the rules are judged when the press is
// handled and not when Press() is called.
TEST_P(ButtonPress, CountsOnlyWhileShownEnabledInteractableAndInFront) {
    button->Press();
    // "Shown" passes an empty function, and calling an empty std::function throws.
    if (GetParam().change) GetParam().change(*button);
    // The first frame takes the press. The second proves that it is used up: no further click, and
    // the pointer is no longer down.
    Frames(2);
    EXPECT_EQ(clicks, GetParam().clicks);
    // A click is a primary-pointer press of its frame, wherever it lands.
    EXPECT_THAT(watcher->downs, ElementsAre(true, false));
}
INSTANTIATE_TEST_SUITE_P(
    Rules, ButtonPress,
    testing::Values(
        PressCase{"Shown", {}, 1},
        PressCase{"ObjectHidden", [](Button& b) { b.sceneObject().SetActive(false); }, 0},
        PressCase{"PanelHidden", [](Button& b) { b.sceneObject().parent()->SetActive(false); }, 0},
        PressCase{"ComponentDisabled", [](Button& b) { b.SetEnabled(false); }, 0},
        PressCase{"NotInteractable", [](Button& b) { b.SetInteractable(false); }, 0},
        PressCase{"Destroyed", [](Button& b) { b.sceneObject().Destroy(); }, 0},
        PressCase{"HiddenAndShownAgain",
                  [](Button& b) {
                      // Both calls happen before a frame runs, so the panel is shown again when
                      // the press is handled and the click counts.
                      b.sceneObject().parent()->SetActive(false);
                      b.sceneObject().parent()->SetActive(true);
                  },
                  1},
        // Modal panels: only the topmost shown one, and what is marked above them, take presses.
        PressCase{"BehindAShownModal", [](Button& b) { AddModal(b, "Dialog"); }, 0},
        PressCase{"InsideTheModal",
                  [](Button& b) { b.sceneObject().parent()->AddComponent<UiModal>(); }, 1},
        PressCase{"BehindAHiddenModal",
                  [](Button& b) { AddModal(b, "Dialog").sceneObject().SetActive(false); }, 1},
        PressCase{"BehindADisabledModal",
                  [](Button& b) { AddModal(b, "Dialog").SetEnabled(false); }, 1},
        PressCase{"InAModalUnderAnother",
                  [](Button& b) {
                      // The button's own panel is modal, but "Confirm" is a root made after it and
                      // so is drawn in front. Only the topmost modal takes presses, hence 0
                      // clicks.
                      b.sceneObject().parent()->AddComponent<UiModal>();
                      AddModal(b, "Confirm");
                  },
                  0},
        // Drawing order decides, not the order the panels were made in.
        PressCase{"InAModalMadeAfterOneDrawnOverIt",
                  [](Button& b) {
                      // "Dialog" gets its modal first, yet its object still comes after "Panel" in
                      // drawing order. Giving "Panel" a modal later does not lift it to the top.
                      AddModal(b, "Dialog");
                      b.sceneObject().parent()->AddComponent<UiModal>();
                  },
                  0},
        PressCase{"AboveTheModal",
                  [](Button& b) {
                      // Without this mark the case would equal BehindAShownModal and expect 0.
                      b.sceneObject().parent()->AddComponent<UiAboveModal>();
                      AddModal(b, "Dialog");
                  },
                  1}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers a button that vanishes between its press and the handling of that press: no listener may
// run, though the pointer press itself is still seen.
TEST_F(Ui, PressOfAButtonReleasedBeforeTheUiStepIsDropped) {
    // Turns false once the button is destroyed, which a raw pointer could not tell.
    Ref<Button> ref = *button;
    // Late work runs after OnFrame has noted the pointer, so the first frame records false and the
    // press shows up in the second.
    watcher->onLate = [this] {
        button->Press();
        button->sceneObject().Destroy();
    };
    Frames(2);
    EXPECT_FALSE(ref);
    EXPECT_EQ(clicks, 0);
    EXPECT_THAT(watcher->downs, ElementsAre(false, true));
}

TEST_F(Ui, ThrowingListenerIsLoggedAndTheOthersRun) {
    // Drops the fixture's counter so that the throwing listener is registered ahead of the
    // counting one. A count of 1 then proves that the calls went on past the exception.
    button->RemoveAllListeners();
    button->AddListener([] { throw std::runtime_error("listener broke"); });
    button->AddListener([this] { ++clicks; });
    button->Press();
    Frames(1);
    EXPECT_EQ(clicks, 1);
    // A single matcher in ElementsAre also demands that nothing else was logged.
    EXPECT_THAT(TakeLog(), ElementsAre(AllOf(HasSubstr("error: Button.click listener on \"Ok\""),
                                             HasSubstr("listener broke"))));
}

// The accepted flag is both the result wanted from Type() and the choice between the two sets of
// checks.
struct TypeCase {
    const char* name;
    std::function<void(InputField&)> change;
    bool accepted;
    friend void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }
};

class Typing : public Ui, public testing::WithParamInterface<TypeCase> {};

// Typing replaces the whole text, giving "Ada" and not "beforeAda". The list of changes holds
// "Ada" alone, so SetText from code must not report a change.
TEST_P(Typing, IsIgnoredUnlessTheFieldCanTakeInput) {
    field->SetText("before");
    if (GetParam().change) GetParam().change(*field);
    EXPECT_EQ(field->Type("Ada"), GetParam().accepted);
    if (GetParam().accepted) {
        EXPECT_EQ(field->text(), "Ada");
        EXPECT_THAT(changes, ElementsAre("Ada"));
    } else {
        EXPECT_EQ(field->text(), "before");
        EXPECT_TRUE(changes.empty());
    }
}
INSTANTIATE_TEST_SUITE_P(
    Rules, Typing,
    testing::Values(
        TypeCase{"Shown", {}, true},
        TypeCase{"ObjectHidden", [](InputField& f) { f.sceneObject().SetActive(false); }, false},
        TypeCase{"FormHidden", [](InputField& f) { f.sceneObject().parent()->SetActive(false); },
                 false},
        TypeCase{"ComponentDisabled", [](InputField& f) { f.SetEnabled(false); }, false},
        TypeCase{"NotInteractable", [](InputField& f) { f.SetInteractable(false); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Differs from the red, blue, black and white used below, so text that falls back to the base
// colour cannot be mistaken for tagged text.
constexpr Color kBase{0.25f, 0.5f, 0.75f, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

// The expected runs stand in text order; an empty list means that no run at all is produced.
struct MarkupCase {
    const char* name;
    const char* text;
    std::vector<TextRun> runs;
    friend void PrintTo(const MarkupCase& c, std::ostream* os) { *os << c.name; }
};

// Runs as "[text] r g b a" lines, readable when a case fails.
std::string Show(const std::vector<TextRun>& runs) {
    // Colours are compared as printed, with the stream's default six significant digits: 128 / 255
    // becomes 0.501961, and smaller float differences do not fail a case.
    std::ostringstream out;
    for (const auto& run : runs)
        out << "[" << run.text << "] " << run.color.r << " " << run.color.g << " " << run.color.b
            << " " << run.color.a << "\n";
    return out.str();
}

class Markup : public testing::TestWithParam<MarkupCase> {};

TEST_P(Markup, SplitsTextIntoColouredRuns) {
    EXPECT_EQ(Show(ParseColorMarkup(GetParam().text, kBase)), Show(GetParam().runs));
}
// Short colours double each digit, so #00F equals #0000FF, and a fourth pair is alpha: 80 is 128
// of 255. A closing tag returns to the enclosing colour, as "c" in Nested is red again. A tag that
// is not understood stays in the text together with its closing tag. Neighbouring text of one
// colour forms one run, as NoParse shows.
INSTANTIATE_TEST_SUITE_P(
    Texts, Markup,
    testing::Values(
        MarkupCase{"Plain", "12 coins", {{"12 coins", kBase}}}, MarkupCase{"Empty", "", {}},
        MarkupCase{"SixDigits", "<color=#FF0000>1</color> left", {{"1", kRed}, {" left", kBase}}},
        MarkupCase{"ThreeDigits", "<color=#00F>b</color>", {{"b", kBlue}}},
        MarkupCase{"EightDigits", "<color=#0000FF80>b</color>", {{"b", {0, 0, 1, 128 / 255.0f}}}},
        MarkupCase{"Named", "<color=red>r</color>", {{"r", kRed}}},
        MarkupCase{"Nested",
                   "<color=red>a<color=#0000FF>b</color>c</color>d",
                   {{"a", kRed}, {"b", kBlue}, {"c", kRed}, {"d", kBase}}},
        MarkupCase{"OtherTagsStay", "<b>bold</b>", {{"<b>bold</b>", kBase}}},
        MarkupCase{
            "BadColourStays", "<color=#GG0000>x</color>", {{"<color=#GG0000>x</color>", kBase}}},
        MarkupCase{"UnknownNameStays", "<color=nope>x</color>", {{"<color=nope>x</color>", kBase}}},
        MarkupCase{"UnclosedColour", "<color=red>to the end", {{"to the end", kRed}}},
        MarkupCase{"UnfinishedTag", "a <color=red", {{"a <color=red", kBase}}},
        MarkupCase{"StrayClose", "</color>x", {{"</color>x", kBase}}},
        MarkupCase{
            "LessThanInText", "1 < 2 <color=red>yes</color>", {{"1 < 2 ", kBase}, {"yes", kRed}}},
        MarkupCase{"NoParse",
                   "<color=red>a<noparse><color=#00F>b</color></noparse>c</color>",
                   {{"a<color=#00F>b</color>c", kRed}}},
        MarkupCase{"UnclosedNoParse", "<noparse><color=red>x", {{"<color=red>x", kBase}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Someone else's words inside mark-up draw exactly as written and never change a colour.
TEST_F(Ui, EscapedTextDrawsAsWritten) {
    // Apart from the plain name, the texts try to open a colour, close the row's colour, end a
    // noparse early, leave one open, or confuse the parser with bare brackets.
    const char* texts[] = {"Budi",        "<color=red>x",         "</color>",
                           "a</noparse>", "<noparse><color=red>", "<<>>"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Black text followed by base-coloured text shows a leak in either direction. Were an
        // inner "</color>" to take effect, it would vanish from the text and leave the row's own
        // closing tag as a stray.
        const std::string row = "<color=#000000>" + EscapeMarkup(text) + "</color> after";
        EXPECT_EQ(Show(ParseColorMarkup(row, kBase)),
                  Show({{text, {0, 0, 0, 1}}, {" after", kBase}}));
    }
    EXPECT_EQ(EscapeMarkup("Budi#12"), "Budi#12");
}

TEST_F(Ui, LabelKeepsItsRawText) {
    TextLabel label("<color=#FFFFFF>1</color>/3", kBase);
    EXPECT_EQ(label.text(), "<color=#FFFFFF>1</color>/3");
    EXPECT_EQ(label.PlainText(), "1/3");
    EXPECT_EQ(Show(label.Runs()), Show({{"1", Color::White()}, {"/3", kBase}}));
}

// The runs are parsed once and kept for the drawing of every frame, so a change must reach them.
TEST_F(Ui, LabelRunsFollowEveryChangeOfTextAndColour) {
    TextLabel label("<color=red>1</color>/3", kBase);
    // Keeps the vector's address, not a copy, so the next check proves that a second call without
    // a change returns the same object.
    const std::vector<TextRun>* kept = &label.Runs();
    EXPECT_EQ(&label.Runs(), kept);
    label.SetText("<color=red>2</color>/3");
    EXPECT_EQ(Show(label.Runs()), Show({{"2", {1, 0, 0, 1}}, {"/3", kBase}}));
    // The new base colour reaches only the untagged "/3"; the "2" keeps the red of its tag.
    label.SetColor(Color::White());
    EXPECT_EQ(Show(label.Runs()), Show({{"2", {1, 0, 0, 1}}, {"/3", Color::White()}}));
    label.SetText("plain");
    EXPECT_EQ(Show(label.Runs()), Show({{"plain", Color::White()}}));
}

// Canvas
//   Quiz (hidden)
//     Options
//       A          B
//       A/B        C          (only this path holds "A/B/C")
//       Yes/No
//   #5             (a name that looks like an index)
class FindByPath : public test::EngineTest,
                   public testing::WithParamInterface<std::pair<const char*, const char*>> {};

// Names may contain slashes, so a path alone does not say which object was meant. The tag joins
// the real names with ">", which tells A>B from A/B. Quiz is inactive, so the lookup must also
// reach below hidden objects.
TEST_P(FindByPath, FollowsNamesWithSlashesAndIndexSegments) {
    LoadScene([](Scene& s) {
        // Reads the parent's tag, so a parent must be tagged before its children are; the nested
        // calls below keep that order.
        auto tagged = [](SceneObject& o) -> SceneObject& {
            o.SetTag(o.parent() ? o.parent()->tag() + ">" + o.name() : o.name());
            return o;
        };
        auto& canvas = tagged(s.CreateObject("Canvas"));
        auto& quiz = tagged(canvas.CreateChild("Quiz"));
        quiz.SetActive(false);
        auto& options = tagged(quiz.CreateChild("Options"));
        tagged(tagged(options.CreateChild("A")).CreateChild("B"));
        // For "A/B/C" a search that goes to A and then B finds no C there, and has to try "A/B" as
        // one name as well.
        tagged(tagged(options.CreateChild("A/B")).CreateChild("C"));
        tagged(options.CreateChild("Yes/No"));
        tagged(canvas.CreateChild("#5"));
    });
    const auto [path, tag] = GetParam();
    SceneObject* found = SceneManager::ActiveScene().Find(path);
    // An empty tag in the table means that the path must find nothing.
    if (*tag) {
        ASSERT_NE(found, nullptr) << path;
        EXPECT_EQ(found->tag(), tag) << path;
    } else {
        EXPECT_EQ(found, nullptr) << path;
    }
}
// A segment "#n" picks the child at index n, counted from 0, among the roots too: "#0/Quiz/#0/#2"
// leads through Canvas, Quiz and Options to Yes/No. A real name also matches, so "Canvas/#5" finds
// the child called "#5" although Canvas has only two children.
INSTANTIATE_TEST_SUITE_P(
    Paths, FindByPath,
    testing::Values(std::pair{"Canvas", "Canvas"}, std::pair{"Canvas/Quiz", "Canvas>Quiz"},
                    std::pair{"Canvas/Quiz/Options/A/B", "Canvas>Quiz>Options>A>B"},
                    std::pair{"Canvas/Quiz/Options/A/B/C", "Canvas>Quiz>Options>A/B>C"},
                    std::pair{"Canvas/Quiz/Options/Yes/No", "Canvas>Quiz>Options>Yes/No"},
                    std::pair{"Canvas/#0/#0/#1", "Canvas>Quiz>Options>A/B"},
                    std::pair{"#0/Quiz/#0/#2", "Canvas>Quiz>Options>Yes/No"},
                    std::pair{"Canvas/#5", "Canvas>#5"}, std::pair{"Canvas/#1", "Canvas>#5"},
                    std::pair{"Canvas/#9", ""}, std::pair{"Canvas/Quiz/Options/Yes", ""},
                    std::pair{"Canvas/", ""}, std::pair{"", ""}, std::pair{"Nothing", ""}));

// A type that the fixture's scene does not use, so just the instances made in the test can be
// found.
struct Marker : Component {};

TEST_F(Ui, FindObjectOfTypeSeesOnlyShownInstances) {
    Marker* shown = nullptr;
    Marker* later = nullptr;
    LoadScene([&](Scene& s) {
        auto& hidden = s.CreateObject("hidden");
        hidden.AddComponent<Marker>();
        hidden.SetActive(false);
        auto& panel = s.CreateObject("panel");
        panel.SetActive(false);
        panel.CreateChild("under hidden panel").AddComponent<Marker>();
        shown = &s.CreateObject("shown").AddComponent<Marker>();
        s.CreateObject("dying").AddComponent<Marker>();
        later = &s.CreateObject("later").AddComponent<Marker>();
    });
    // No frame runs after this, so a destroyed object has to drop out of the lookup at once.
    SceneManager::ActiveScene().Find("dying")->Destroy();
    EXPECT_EQ(FindObjectOfType<Marker>(), shown);
    auto all = FindObjectsOfType<Marker>();
    // Stops the test on a wrong size, because the lines below index the vector.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], shown);
    EXPECT_EQ(all[1], later);
}

}  // namespace
}  // namespace qw
