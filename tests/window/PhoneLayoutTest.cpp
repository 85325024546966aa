#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "WindowTest.h"
#include "content/scenes/IslandScene.h"
#include "content/scenes/MainMenuScene.h"
#include "content/scenes/UiDefs.h"
#include "economy/BadgeToast.h"
#include "economy/ShopButton.h"
#include "engine/window/TextLayout.h"
#include "engine/window/UiTree.h"
#include "online/ChatGPT.h"
#include "online/ChatView.h"
#include "platform/ChatCompletion.h"
#include "platform/Joystick.h"
#include "platform/UiMetrics.h"
#include "quiz/GameSummary.h"
#include "quiz/Health.h"
#include "quiz/Healthbar.h"
#include "quiz/QuizContent.h"
#include "quiz/QuizGameUI.h"
#include "quiz/QuizManager.h"
#include "world/HiddenBehindModal.h"

// The island's and the menu's UI in the real window on the screens of phones held either way and
// of desktops, switched at run time: every control a player can press lies on the screen clear of
// its edges, none covers another, each is large enough for a finger, and the quiz's text is large
// enough to read; also with the text drawn half as large again (ui.text_scale), where every text
// must still fit its box.
namespace qw::test {
namespace {

struct ScreenSize {
    int width, height;
};
const ScreenSize kSizes[] = {{720, 1280}, {1080, 2400}, {1280, 720}, {2400, 1080}, {1920, 1080}};

// A phone's 16-pixel text and 48-pixel touch target on a screen 360 pixels across its short side,
// in window pixels of a `width` × `height` screen.
float PhonePixels(float pixels, float width, float height) {
    return pixels * std::min(width, height) / 360.0f;
}

std::string PathOf(const SceneObject& object) {
    std::string path = object.name();
    for (const SceneObject* p = object.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

std::string Describe(const ScreenRect& r) {
    std::ostringstream out;
    out << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
    return out.str();
}

bool IsAncestor(const SceneObject& a, const SceneObject& b) {
    for (const SceneObject* p = b.parent(); p; p = p->parent())
        if (p == &a) return true;
    return false;
}

// What of a laid-out node shows: a scroll view's viewport cuts off what lies outside it.
ScreenRect ShownPart(const engine::UiNode& node) {
    return engine::Intersect(node.rect, node.clip);
}
bool Visible(const ScreenRect& r) {
    return r.width > 0.5f && r.height > 0.5f;
}

// What a player can press or drag now.
bool Interactive(const SceneObject& object) {
    if (const Button* b = engine::EnabledComponentOf<Button>(object)) return b->CanBePressed();
    if (const InputField* f = engine::EnabledComponentOf<InputField>(object))
        return f->interactable() && !BehindModal(object);
    return engine::EnabledComponentOf<Joystick>(object) && !BehindModal(object);
}

class PhoneLayoutTest : public WindowTest {
  protected:
    // The fonts go before the window closes the font library.
    void TearDown() override {
        fonts_.reset();
        WindowTest::TearDown();
    }
    void Resize(ScreenSize size) {
        SDL_SetWindowSize(window_->handle(), size.width, size.height);
        Step(2);
        ASSERT_EQ(window_->DrawableWidth(), size.width);
        ASSERT_EQ(window_->DrawableHeight(), size.height);
    }
    SceneObject& Object(const std::string& path) {
        SceneObject* object = SceneManager::ActiveScene().Find(path);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }
    void Show(const std::string& path, bool shown) {
        if (SceneObject* object = SceneManager::ActiveScene().Find(path)) object->SetActive(shown);
    }

    // The laid-out tree of the frame as the window has it now.
    engine::UiTree Layout() {
        engine::UiTree tree;
        tree.Build(SceneManager::ActiveScene(), window_->DrawableWidth(),
                   window_->DrawableHeight());
        return tree;
    }
    ScreenRect RectOf(const engine::UiTree& tree, const SceneObject& object) {
        for (const engine::UiNode& node : tree.nodes())
            if (node.object == &object) return node.rect;
        ADD_FAILURE() << PathOf(object) << " is not laid out";
        return {};
    }

    // The controls a player can use now: what shows of them on the screen, `margin` reference
    // pixels clear of its edges, each at least a finger's size, and none over another. A control
    // that a scroll view has scrolled wholly out of sight does not count.
    void ExpectControlsFit(const engine::UiTree& tree, float margin) {
        const float w = static_cast<float>(window_->DrawableWidth());
        const float h = static_cast<float>(window_->DrawableHeight());
        const float finger = PhonePixels(48, w, h) - 0.5f;
        const std::vector<const engine::UiNode*> controls = ShownControls(tree);
        for (const engine::UiNode* c : controls) {
            const ScreenRect r = ShownPart(*c);
            const float edge = margin * c->scale - 0.5f;
            EXPECT_TRUE(r.x >= edge && r.y >= edge && r.Right() <= w - edge &&
                        r.Bottom() <= h - edge)
                << PathOf(*c->object) << " at " << Describe(r) << " is not clear of the edges";
            // Scrolled in, all of it shows.
            EXPECT_GE(std::min(c->rect.width, c->rect.height), finger)
                << PathOf(*c->object) << " at " << Describe(c->rect) << " is too small to press";
        }
        for (std::size_t i = 0; i < controls.size(); ++i)
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                const engine::UiNode &a = *controls[i], &b = *controls[j];
                if (IsAncestor(*a.object, *b.object) || IsAncestor(*b.object, *a.object)) continue;
                EXPECT_FALSE(Visible(engine::Intersect(ShownPart(a), ShownPart(b))))
                    << PathOf(*a.object) << " at " << Describe(ShownPart(a)) << " overlaps "
                    << PathOf(*b.object) << " at " << Describe(ShownPart(b));
            }
    }
    std::vector<const engine::UiNode*> ShownControls(const engine::UiTree& tree) {
        std::vector<const engine::UiNode*> controls;
        for (const engine::UiNode& node : tree.nodes())
            if (node.parent >= 0 && Interactive(*node.object) && Visible(ShownPart(node)))
                controls.push_back(&node);
        return controls;
    }

    // Every text shown under `root` with something to say, and every input field, is at least a
    // phone's 16 pixels.
    void ExpectTextReadable(const engine::UiTree& tree, const SceneObject& root,
                            bool mustHaveText = true) {
        const float w = static_cast<float>(window_->DrawableWidth());
        const float h = static_cast<float>(window_->DrawableHeight());
        const float floor = PhonePixels(16, w, h) - 0.5f;
        int checked = 0;
        for (const engine::UiNode& node : tree.nodes()) {
            if (node.object != &root && !IsAncestor(root, *node.object)) continue;
            const TextLabel* label = engine::EnabledComponentOf<TextLabel>(*node.object);
            const InputField* field = engine::EnabledComponentOf<InputField>(*node.object);
            if (!field && (!label || label->PlainText().empty())) continue;
            const TextStyle* style = engine::EnabledComponentOf<TextStyle>(*node.object);
            const float size =
                (style ? style->FontSizeFor(node.portrait) : TextStyle::kDefaultFontSize) *
                node.scale;
            EXPECT_GE(size, floor)
                << PathOf(*node.object) << " \"" << (label ? label->PlainText() : field->text())
                << "\" is drawn " << size << " pixels high";
            ++checked;
        }
        if (mustHaveText) {
            EXPECT_GT(checked, 0) << "no text under " << PathOf(root);
        }
    }

    // The text of a laid-out label as the window sets it, and the font it is set in.
    std::pair<engine::TextLayoutResult, engine::Font*> SetText(const engine::UiNode& node) {
        const TextLabel& label = *engine::EnabledComponentOf<TextLabel>(*node.object);
        const TextStyle* style = engine::EnabledComponentOf<TextStyle>(*node.object);
        const float size = style ? style->FontSizeFor(node.portrait) : TextStyle::kDefaultFontSize;
        const int pixels = static_cast<int>(std::lround(size * node.scale));
        // Made once the window has started the font library.
        if (!fonts_) fonts_ = std::make_unique<engine::FontSet>();
        engine::Font& font = fonts_->Get(pixels, style && style->bold);
        return {engine::LayOutText(label.Runs(), font, engine::LabelTextBox(node),
                                   style ? style->align : TextAlign::Center, !style || style->wrap),
                &font};
    }

    // Where the text of a laid-out label is drawn, as the window lays it out: its lines' extent;
    // and how many lines it takes.
    ScreenRect DrawnText(const engine::UiNode& node, int* lines = nullptr) {
        const auto [text, fontOf] = SetText(node);
        engine::Font& font = *fontOf;
        if (lines) *lines = text.lines;
        if (text.glyphs.empty()) return {node.rect.x, node.rect.y, 0, 0};
        float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
        for (const engine::PlacedGlyph& g : text.glyphs) {
            const engine::Font::Glyph& glyph = font.GlyphOf(g.codepoint);
            // From the pen: a glyph whose ink reaches back over its start (a "W" at a line's
            // start) is set where the line begins.
            const float pen = g.x - static_cast<float>(std::min(0, glyph.minX));
            left = std::min(left, pen);
            right = std::max(right, pen + static_cast<float>(glyph.advance));
            top = std::min(top, g.y);
            bottom = std::max(bottom, g.y + text.lineHeight);
        }
        return {left, top, right - left, bottom - top};
    }

    // Each word of the label's text stands whole on one line as the window sets it: the glyphs
    // of one word, taken in the order of the text, all share a line.
    void ExpectWordsWhole(const engine::UiNode& node) {
        const std::string plain = engine::EnabledComponentOf<TextLabel>(*node.object)->PlainText();
        const engine::TextLayoutResult text = SetText(node).first;
        std::size_t glyph = 0;
        bool inWord = false;
        float wordLine = 0;
        for (std::size_t at = 0; at < plain.size();) {
            const char32_t c = engine::NextCodepoint(plain, at);
            if (c == U' ' || c == U'\n') {
                inWord = false;
                continue;
            }
            while (glyph < text.glyphs.size() && text.glyphs[glyph].codepoint == U' ') ++glyph;
            ASSERT_LT(glyph, text.glyphs.size()) << plain;
            ASSERT_EQ(text.glyphs[glyph].codepoint, c) << plain;
            const float line = text.glyphs[glyph++].y;
            EXPECT_TRUE(!inWord || wordLine == line)
                << PathOf(*node.object) << " \"" << plain << "\" has a word broken over two lines";
            if (inWord && wordLine != line) return;
            inWord = true;
            wordLine = line;
        }
    }

    // Every text shown under `root` is drawn inside its own box and, on a box of its own (a
    // button, a pill), its padding clear of the box's edges (also where a scroll view has
    // scrolled it out of sight); and what shows of it lies over none of the shown controls beside
    // it (a text behind a modal panel lies under the panel).
    void ExpectTextInside(const engine::UiTree& tree, const SceneObject& root) {
        const std::vector<const engine::UiNode*> controls = ShownControls(tree);
        for (const engine::UiNode& node : tree.nodes()) {
            if (node.object != &root && !IsAncestor(root, *node.object)) continue;
            const TextLabel* label = engine::EnabledComponentOf<TextLabel>(*node.object);
            if (!label || label->PlainText().empty() || BehindModal(*node.object)) continue;
            const TextStyle* style = engine::EnabledComponentOf<TextStyle>(*node.object);
            const bool onBox = engine::EnabledComponentOf<Image>(*node.object) ||
                               (node.object->parent() &&
                                engine::EnabledComponentOf<Button>(*node.object->parent()));
            if (onBox) {
                EXPECT_TRUE(style && style->padding.x > 0 && style->padding.y > 0)
                    << PathOf(*node.object) << " is drawn on a box without a padding";
            }
            int lines = 0;
            const ScreenRect drawn = DrawnText(node, &lines);
            const ScreenRect box = engine::LabelTextBox(node);
            // Game code finds the same box and lines (platform/UiMetrics.h).
            const std::optional<UiBox> laidOut = LaidOutBox(*node.object);
            ASSERT_TRUE(laidOut) << PathOf(*node.object);
            const ScreenRect& t = laidOut->text;
            const float s = laidOut->scale;
            EXPECT_TRUE(std::abs(t.x * s - box.x) < 0.05f && std::abs(t.y * s - box.y) < 0.05f &&
                        std::abs(t.width * s - box.width) < 0.05f &&
                        std::abs(t.height * s - box.height) < 0.05f)
                << PathOf(*node.object) << ": game code finds its text's box at "
                << Describe({t.x * s, t.y * s, t.width * s, t.height * s}) << ", the window at "
                << Describe(box);
            const std::optional<TextFit> fit = MeasureText(*node.object, label->text());
            ASSERT_TRUE(fit) << PathOf(*node.object);
            EXPECT_EQ(fit->lines, lines)
                << PathOf(*node.object) << " \"" << label->PlainText() << "\": measured lines";
            EXPECT_TRUE(drawn.x >= box.x - 1 && drawn.y >= box.y - 1 &&
                        drawn.Right() <= box.Right() + 1 && drawn.Bottom() <= box.Bottom() + 1)
                << PathOf(*node.object) << " \"" << label->PlainText() << "\" is drawn at "
                << Describe(drawn) << ", out of its box " << Describe(node.rect)
                << " less its padding " << Describe(box);
            const ScreenRect seen = engine::Intersect(drawn, node.clip);
            for (const engine::UiNode* c : controls) {
                if (c->object == node.object || IsAncestor(*c->object, *node.object)) continue;
                EXPECT_FALSE(Visible(engine::Intersect(seen, ShownPart(*c))))
                    << PathOf(*node.object) << " drawn at " << Describe(seen) << " runs onto "
                    << PathOf(*c->object) << " at " << Describe(ShownPart(*c));
            }
        }
    }

    // Nothing drawn under `root` lies over `other`'s rectangle.
    void ExpectClearOf(const engine::UiTree& tree, const SceneObject& root,
                       const SceneObject& other) {
        const ScreenRect away = RectOf(tree, other);
        for (const engine::UiNode& node : tree.nodes()) {
            if (node.object != &root && !IsAncestor(root, *node.object)) continue;
            if (!engine::EnabledComponentOf<Image>(*node.object)) continue;
            const ScreenRect& r = node.rect;
            const float overlapX = std::min(r.Right(), away.Right()) - std::max(r.x, away.x);
            const float overlapY = std::min(r.Bottom(), away.Bottom()) - std::max(r.y, away.y);
            EXPECT_FALSE(overlapX > 0.5f && overlapY > 0.5f)
                << PathOf(*node.object) << " at " << Describe(r) << " lies over " << PathOf(other)
                << " at " << Describe(away);
        }
    }

    // The island scene with the content's quiz, as it opens or with every panel closed.
    void LoadIsland();
    void LoadIslandWithPanelsClosed();
    void ExpectQuestionViewFits(float pictureShare);
    // The island with a level of the quiz started, its question view open.
    QuizGameUI& OpenQuestionView() {
        LoadIslandWithPanelsClosed();
        Object("Canvas/QuizPanel").SetActive(true);
        Object("Canvas/QuizPanel/Levels/Level1Button").GetComponent<Button>()->Press();
        Step(2);
        return *SceneManager::ActiveScene().FindObjectOfType<QuizGameUI>();
    }

    std::unique_ptr<engine::FontSet> fonts_;
};

// The island's and the menu's layouts at text scales a player may set: as laid out, a quarter
// larger and half as large again.
class ScaledLayoutTest : public PhoneLayoutTest, public testing::WithParamInterface<float> {
  protected:
    void SetUp() override {
        setenv("QUIZWORLD_UI_TEXT_SCALE", std::to_string(GetParam()).c_str(), 1);
        PhoneLayoutTest::SetUp();
    }
    void TearDown() override {
        PhoneLayoutTest::TearDown();
        unsetenv("QUIZWORLD_UI_TEXT_SCALE");
    }
};
INSTANTIATE_TEST_SUITE_P(TextScales, ScaledLayoutTest, testing::Values(1.0f, 1.25f, 1.5f),
                         [](const testing::TestParamInfo<float>& info) {
                             return info.param == 1.0f   ? std::string("AsLaidOut")
                                    : info.param == 1.5f ? std::string("HalfAsLargeAgain")
                                                         : std::string("AQuarterLarger");
                         });

// A window taller than wide lays its canvas out on the portrait reference with the portrait
// places and text sizes; turning it back gives the landscape ones again.
TEST_F(PhoneLayoutTest, TurningTheWindowSwitchesPlacesAndTextSizes) {
    const UiPlacement landscape = UiPlacement::At({1, 0}, {-20, 20}, {200, 100});
    const UiPlacement portrait = UiPlacement::Row(1, -40, 120, 24);
    SceneObject* box = nullptr;
    LoadUi([&](SceneObject& canvas) {
        box = &AddBox(canvas, "Box", landscape, Color{1, 0, 0, 1});
        box->GetComponent<UiRect>()->portraitPlacement = portrait;
        box->AddComponent<TextLabel>("text");
        box->AddComponent<TextStyle>(30).portraitFontSize = 36;
    });
    for (const ScreenSize size : {ScreenSize{1280, 720}, ScreenSize{1080, 2400},
                                  ScreenSize{720, 1280}, ScreenSize{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Resize(size);
        const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
        const bool upright = h > w;
        const float scale = upright ? std::min(w / 720, h / 1280) : std::min(w / 1280, h / 720);
        const engine::UiTree tree = Layout();
        EXPECT_EQ(RectOf(tree, *box),
                  (upright ? portrait : landscape).Resolve({0, 0, w, h}, scale));
        const auto node = std::find_if(tree.nodes().begin(), tree.nodes().end(),
                                       [&](const engine::UiNode& n) { return n.object == box; });
        ASSERT_NE(node, tree.nodes().end());
        EXPECT_EQ(node->portrait, upright);
        EXPECT_FLOAT_EQ(box->GetComponent<TextStyle>()->FontSizeFor(node->portrait),
                        upright ? 36 : 30);
        // Drawn where it is laid out.
        const ScreenRect r = RectOf(tree, *box);
        EXPECT_TRUE(Near(Capture().At(static_cast<int>(r.x + 4), static_cast<int>(r.y + 4)),
                         Color{1, 0, 0, 1}, 0.05f));
    }
}

// The island's panels and controls, each as the game shows it: only the panels named are open.
struct IslandState {
    const char* name;
    std::vector<const char*> shown;
};
const char* const kIslandPanels[] = {"Canvas/UIDialog",
                                     "Canvas/GuidePrompt",
                                     "Canvas/TeacherPrompt",
                                     "Canvas/TeacherPrompt/QuizButton",
                                     "Canvas/TeacherPrompt/Leaderboards",
                                     "Canvas/ShopZone",
                                     "Canvas/LevelGate",
                                     "Canvas/QuizPanel",
                                     "Canvas/ShopCanvas",
                                     "Canvas/ResetConfirm",
                                     "Canvas/ChatShopCanvas",
                                     "Canvas/GaleryCanvas",
                                     "Canvas/Leaderboard",
                                     "Canvas/Leaderboard2",
                                     "Canvas/Leaderboard3",
                                     "Canvas/InputNama",
                                     "Canvas/PausePanel",
                                     "Canvas/JoystickPanel",
                                     "Canvas/NotEnoughCoins",
                                     "Canvas/QuizPanel/GameOverPanel",
                                     "Canvas/QuizPanel/GameCompletePanel"};
const QuizContent& Content() {
    static const QuizContent content = LoadQuizContent("content/quiz");
    return content;
}

// Every question of the content, in the order it is written.
std::vector<Question> ContentQuestions() {
    std::vector<Question> questions;
    for (const auto& category : Content().categories)
        for (const Question& q : category->questions) questions.push_back(q);
    return questions;
}

void PhoneLayoutTest::LoadIsland() {
    const std::filesystem::path art = std::filesystem::absolute("content/art");
    LoadScene([art](Scene& s) { BuildIslandScene(s, Content().categories, art); },
              kIslandSceneName);
    Step(2);
}

void PhoneLayoutTest::LoadIslandWithPanelsClosed() {
    LoadIsland();
    for (const char* panel : kIslandPanels) Show(panel, false);
}

const IslandState kIslandStates[] = {
    {"introduction", {"Canvas/UIDialog", "Canvas/GuidePrompt"}},
    {"walking", {"Canvas/JoystickPanel"}},
    {"at the guide", {"Canvas/JoystickPanel", "Canvas/GuidePrompt"}},
    {"at the teacher",
     {"Canvas/JoystickPanel", "Canvas/TeacherPrompt", "Canvas/TeacherPrompt/QuizButton",
      "Canvas/TeacherPrompt/Leaderboards"}},
    {"in the shop's zone",
     {"Canvas/JoystickPanel", "Canvas/ShopZone", "Canvas/ShopZone/ShopText",
      "Canvas/ShopZone/ShopButton", "Canvas/ShopZone/ChatShopButton"}},
    {"at the gate",
     {"Canvas/JoystickPanel", "Canvas/LevelGate", "Canvas/LevelGate/ButtonText",
      "Canvas/LevelGate/Level1Text", "Canvas/LevelGate/Level2Text", "Canvas/LevelGate/Level3Text",
      "Canvas/LevelGate/BuyLevel1Button", "Canvas/LevelGate/BuyLevel2Button",
      "Canvas/LevelGate/BuyLevel3Button", "Canvas/LevelGate/NotEnoughCoinsText"}},
    {"choosing a level", {"Canvas/QuizPanel", "Canvas/TeacherPrompt"}},
    {"choosing a level at the gate", {"Canvas/QuizPanel", "Canvas/LevelGate"}},
    {"shop", {"Canvas/ShopCanvas", "Canvas/ShopZone"}},
    {"reset question", {"Canvas/ShopCanvas", "Canvas/ResetConfirm"}},
    {"chat", {"Canvas/ChatShopCanvas", "Canvas/ShopZone"}},
    {"gallery", {"Canvas/GaleryCanvas", "Canvas/ShopZone"}},
    {"leaderboard", {"Canvas/Leaderboard", "Canvas/TeacherPrompt", "Canvas/JoystickPanel"}},
    {"name screen", {"Canvas/InputNama"}},
    {"paused", {"Canvas/PausePanel", "Canvas/JoystickPanel"}},
    {"game over", {"Canvas/QuizPanel", "Canvas/QuizPanel/GameOverPanel"}},
    {"quiz complete", {"Canvas/QuizPanel", "Canvas/QuizPanel/GameCompletePanel"}},
};

TEST_P(ScaledLayoutTest, IslandFitsEveryScreenAsItTurns) {
    LoadIsland();
    // The end panels' texts at their longest: a summary with the player's own time, and the
    // review's first page of the content's longest questions, as the game pages it.
    const GameSummary& summary = *SceneManager::ActiveScene().FindObjectOfType<GameSummary>();
    std::vector<Question> missed = ContentQuestions();
    std::sort(missed.begin(), missed.end(), [](const Question& a, const Question& b) {
        return a.questionInfo.size() + a.correctAns.size() >
               b.questionInfo.size() + b.correctAns.size();
    });
    const std::size_t page = GameSummary::PageLength(missed, 0, summary.reviewLength,
                                                     summary.reviewColumns, summary.reviewLines);
    ASSERT_GE(page, 1u);
    const std::string review =
        GameSummary::ReviewText(missed, 0, page, summary.reviewColumns, summary.reviewLines);
    const std::string figures =
        "Out of health!\nScore: 1250    Correct: 25 of 26\n"
        "Time: 10:42    Coins earned: 2500\n"
        "Your best time: 10:42, rank #128 on the leaderboard";
    for (const char* panel :
         {"Canvas/QuizPanel/GameOverPanel", "Canvas/QuizPanel/GameCompletePanel"}) {
        Object(std::string(panel) + "/Summary").GetComponent<TextLabel>()->SetText(figures);
        Object(std::string(panel) + "/Review").GetComponent<TextLabel>()->SetText(review);
    }
    Object("Canvas/PlayerName").GetComponent<TextLabel>()->SetText("Andi#4821");
    for (const ScreenSize size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Resize(size);
        for (const IslandState& state : kIslandStates) {
            SCOPED_TRACE(state.name);
            for (const char* panel : kIslandPanels) Show(panel, false);
            for (const char* panel : state.shown) Show(panel, true);
            const engine::UiTree tree = Layout();
            ExpectControlsFit(tree, 12);
            // What a player reads: the open panels and the status on the screen's edges (the
            // frame rate is for the developer and stays small).
            for (const std::string panel : state.shown) {
                if (panel == "Canvas/JoystickPanel") continue;  // no text
                ExpectTextReadable(tree, Object(panel));
                ExpectTextInside(tree, Object(panel));
            }
            // (The registered name is not drawn while a modal panel is open.)
            for (const char* hud : {"Canvas/CoinText", "Canvas/PlayerName"})
                ExpectTextReadable(tree, Object(hud), false);
            // The zones' controls and the prompts keep clear of the joystick beside them.
            if (Object("Canvas/JoystickPanel").activeInScene())
                for (const char* zone : {"Canvas/LevelGate", "Canvas/ShopZone",
                                         "Canvas/TeacherPrompt", "Canvas/GuidePrompt"})
                    if (Object(zone).activeInScene())
                        ExpectClearOf(tree, Object(zone), Object("Canvas/JoystickPanel"));
            if (Object("Canvas/QuizPanel").activeInScene()) {
                // The level row's locks and the end panels' figures and review.
                ExpectTextInside(tree, Object("Canvas/QuizPanel/Levels"));
                for (const char* panel :
                     {"Canvas/QuizPanel/GameOverPanel", "Canvas/QuizPanel/GameCompletePanel"})
                    if (Object(panel).activeInScene()) ExpectTextInside(tree, Object(panel));
            }
        }
    }
}

// The shop's and the gallery's texts are drawn as large as the text scale asks, and their lists
// scroll where the screen cannot hold them: each purchase, skin and badge, scrolled into sight,
// shows whole inside the list's viewport, clear of the panel's own buttons. As laid out, the lists
// fit and nothing scrolls.
TEST_P(ScaledLayoutTest, ShopAndGalleryListsReachTheFullTextScale) {
    LoadIslandWithPanelsClosed();
    for (const ScreenSize size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Resize(size);
        for (const char* name : {"Canvas/ShopCanvas", "Canvas/GaleryCanvas"}) {
            SCOPED_TRACE(name);
            SceneObject& panel = Object(name);
            panel.SetActive(true);
            ScrollView* view = panel.GetComponent<ScrollView>();
            ASSERT_NE(view, nullptr);
            const engine::UiTree tree = Layout();
            for (const engine::UiNode& node : tree.nodes()) {
                if (!IsAncestor(panel, *node.object) || !node.object->GetComponent<TextLabel>())
                    continue;
                const TextStyle* style = node.object->GetComponent<TextStyle>();
                ASSERT_NE(style, nullptr) << PathOf(*node.object);
                EXPECT_FLOAT_EQ(style->FontSizeFor(node.portrait), 32 * GetParam())
                    << PathOf(*node.object);
            }
            if (GetParam() == 1.0f) {
                EXPECT_FALSE(view->CanScroll());
            }
            for (std::size_t i = 0; i < panel.ChildCount(); ++i) {
                SceneObject& item = panel.Child(i);
                if (item.GetComponent<UiPinned>()) continue;
                SCOPED_TRACE(item.name());
                view->Reveal(item);
                const engine::UiTree scrolled = Layout();
                const auto node =
                    std::find_if(scrolled.nodes().begin(), scrolled.nodes().end(),
                                 [&](const engine::UiNode& n) { return n.object == &item; });
                ASSERT_NE(node, scrolled.nodes().end());
                EXPECT_EQ(ShownPart(*node), node->rect) << Describe(node->rect);
                ExpectControlsFit(scrolled, 12);
                ExpectTextInside(scrolled, panel);
            }
            panel.SetActive(false);
        }
    }
}

// With the text half as large again, a drag scrolls the shop's list and buys nothing, and a tap
// on the purchase it brought into sight buys it.
class LargeTextTest : public PhoneLayoutTest {
  protected:
    void SetUp() override {
        setenv("QUIZWORLD_UI_TEXT_SCALE", "1.5", 1);
        PhoneLayoutTest::SetUp();
    }
    void TearDown() override {
        PhoneLayoutTest::TearDown();
        unsetenv("QUIZWORLD_UI_TEXT_SCALE");
    }
};

TEST_F(LargeTextTest, ADragScrollsTheShopAndATapStillBuys) {
    LoadIslandWithPanelsClosed();
    QuizManager& quiz = *SceneManager::ActiveScene().FindObjectOfType<QuizManager>();
    // (On a portrait screen the four purchases are in sight at once.)
    for (const ScreenSize size : {ScreenSize{1280, 720}, ScreenSize{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Resize(size);
        quiz.coins = 1000;
        const float time = quiz.timeInSeconds;
        const std::int32_t health = quiz.currentHealthBarLevel;
        Object("Canvas/ShopCanvas").SetActive(true);
        Step();
        SceneObject& timer = Object("Canvas/ShopCanvas/TimerButton");
        const auto shown = [&] {
            const engine::UiTree tree = Layout();
            for (const engine::UiNode& node : tree.nodes())
                if (node.object == &timer) return std::pair{ShownPart(node), node.rect};
            return std::pair{ScreenRect{}, ScreenRect{}};
        };
        const auto [before, rect] = shown();
        ASSERT_NE(before, rect) << "the timer's purchase is in sight already";
        // From the middle of the first purchase, up by as much as the timer's lies out of
        // sight, and a little more, a frame a step.
        const engine::UiTree tree = Layout();
        ASSERT_EQ(tree.scrollAreas().size(), 1u);
        const Vector2 from = RectOf(tree, Object("Canvas/ShopCanvas/HealthButton")).Center();
        const float up = rect.Bottom() - tree.scrollAreas()[0].viewport.Bottom() + 20;
        PushMouse(SDL_MOUSEMOTION, from);
        PushMouse(SDL_MOUSEBUTTONDOWN, from);
        for (int i = 1; i <= 5; ++i) {
            PushMouse(SDL_MOUSEMOTION, from - Vector2{0, up * static_cast<float>(i) / 5});
            Step();
        }
        PushMouse(SDL_MOUSEBUTTONUP, from - Vector2{0, up});
        Step(2);
        EXPECT_EQ(quiz.currentHealthBarLevel, health);
        EXPECT_EQ(quiz.coins, 1000);
        const auto [after, moved] = shown();
        EXPECT_EQ(after, moved) << "the timer's purchase is still out of sight";

        Click(moved.Center());
        Step(2);
        EXPECT_FLOAT_EQ(quiz.timeInSeconds, time + 10);
        EXPECT_EQ(quiz.coins, 800);
        // The open shop is the front modal panel: Home and End take its list to its ends.
        const ScrollView& list = *Object("Canvas/ShopCanvas").GetComponent<ScrollView>();
        for (const auto& [key, offset] : {std::pair{SDL_SCANCODE_HOME, 0.0f},
                                          std::pair{SDL_SCANCODE_END, list.maxOffset().y}}) {
            PushKey(key, true);
            PushKey(key, false);
            Step();
            EXPECT_FLOAT_EQ(list.offset().y, offset) << SDL_GetScancodeName(key);
        }
        Object("Canvas/ShopCanvas").SetActive(false);
    }
}

// Every page of a review of all the content's questions, missed in the order they are written,
// is drawn inside the review's box and clear of the panel's buttons on every screen.
TEST_F(PhoneLayoutTest, EveryPageOfTheReviewFitsItsBox) {
    LoadIsland();
    const GameSummary& summary = *SceneManager::ActiveScene().FindObjectOfType<GameSummary>();
    std::vector<Question> missed = ContentQuestions();
    for (const char* panel : kIslandPanels) Show(panel, false);
    Show("Canvas/QuizPanel", true);
    Show("Canvas/QuizPanel/GameOverPanel", true);
    SceneObject& panel = Object("Canvas/QuizPanel/GameOverPanel");
    TextLabel& review = *Object("Canvas/QuizPanel/GameOverPanel/Review").GetComponent<TextLabel>();
    for (const ScreenSize size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Resize(size);
        // The box as the panel has it on this screen: the game pages by what it holds.
        const GameSummary::ReviewBox& box = summary.reviewBox();
        ASSERT_GT(box.lines, 0);
        for (std::size_t first = 0; first < missed.size();) {
            const std::size_t length =
                GameSummary::PageLength(missed, first, summary.reviewLength, box);
            SCOPED_TRACE("from question " + std::to_string(first + 1));
            review.SetText(GameSummary::ReviewText(missed, first, length, box));
            ExpectTextInside(Layout(), panel);
            first += length;
        }
    }
}

// What takes no input behind a modal panel, or would peek out from under it dimmed, is not drawn
// there: the joystick (not through the dimmed layer, nor between the quiz panel's rows in
// portrait), the registered name, the characters' prompts (in landscape the teacher's name tag
// would show between the question view and the quiz's column) and the zones' controls. Beside
// what is not modal (a leaderboard) they stay, and they are back once the modal panel closes.
TEST_F(PhoneLayoutTest, WhatLiesBehindAModalPanelIsNotDrawn) {
    LoadIsland();
    Object("Canvas/PlayerName").GetComponent<TextLabel>()->SetText("Andi");
    const char* const behind[] = {"Canvas/JoystickPanel", "Canvas/PlayerName",
                                  "Canvas/TeacherPrompt", "Canvas/GuidePrompt",
                                  "Canvas/ShopZone",      "Canvas/LevelGate"};
    // The pictures and texts drawn of `root` and of what lies under it.
    const auto drawn = [&](const std::string& root) {
        const SceneObject& object = Object(root);
        int parts = 0;
        const engine::UiTree tree = Layout();
        for (const engine::UiNode& node : tree.nodes())
            if ((node.object == &object || IsAncestor(object, *node.object)) &&
                (engine::EnabledComponentOf<Image>(*node.object) ||
                 engine::EnabledComponentOf<TextLabel>(*node.object)))
                ++parts;
        return parts;
    };
    for (const ScreenSize size : {ScreenSize{720, 1280}, ScreenSize{1280, 720}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Resize(size);
        for (const char* panel : kIslandPanels) Show(panel, false);
        for (const char* object : behind) Show(object, true);
        for (const char* part : {"Canvas/ShopZone/ShopText", "Canvas/ShopZone/ShopButton",
                                 "Canvas/LevelGate/ButtonText"})
            Show(part, true);
        Step(1);
        std::vector<int> alone;
        for (const char* object : behind) {
            alone.push_back(drawn(object));
            EXPECT_GT(alone.back(), 0) << object;
        }
        for (const auto& [panel, modal] :
             {std::pair{"Canvas/QuizPanel", true}, std::pair{"Canvas/PausePanel", true},
              std::pair{"Canvas/GaleryCanvas", true}, std::pair{"Canvas/ShopCanvas", true},
              std::pair{"Canvas/Leaderboard", false}}) {
            SCOPED_TRACE(panel);
            Show(panel, true);
            Step(1);
            for (std::size_t i = 0; i < std::size(behind); ++i)
                EXPECT_EQ(drawn(behind[i]), modal ? 0 : alone[i]) << behind[i];
            EXPECT_EQ(Object("Canvas/JoystickPanel").GetComponent<HiddenBehindModal>()->hidden(),
                      modal);
            Show(panel, false);
            Step(1);
            for (std::size_t i = 0; i < std::size(behind); ++i)
                EXPECT_EQ(drawn(behind[i]), alone[i]) << behind[i] << " after " << panel;
        }
    }
}

// A badge's toast, with the longest badge name, lies over none of the controls shown with the
// panels a badge may be earned under (the shop's purchases and buttons, the gallery's, the end
// panels', the pause button) and above the panel's top edge, so over no title either; its text
// fits it.
TEST_P(ScaledLayoutTest, TheBadgeToastCoversNoTitleOrButtonOfAnOpenPanel) {
    LoadIslandWithPanelsClosed();
    Object("Canvas/BadgeToast/Text")
        .GetComponent<TextLabel>()
        ->SetText(BadgeToast::Text("A quiz completed within 10 seconds"));
    const std::pair<std::vector<const char*>, const char*> states[] = {
        {{"Canvas/ShopCanvas"}, "Canvas/ShopCanvas"},
        {{"Canvas/GaleryCanvas"}, "Canvas/GaleryCanvas"},
        {{"Canvas/QuizPanel", "Canvas/QuizPanel/GameOverPanel"}, "Canvas/QuizPanel/GameOverPanel"},
        {{"Canvas/QuizPanel", "Canvas/QuizPanel/GameCompletePanel"},
         "Canvas/QuizPanel/GameCompletePanel"},
    };
    for (const ScreenSize size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Resize(size);
        for (const auto& [shown, panel] : states) {
            SCOPED_TRACE(panel);
            for (const char* p : kIslandPanels) Show(p, false);
            for (const char* p : shown) Show(p, true);
            Show("Canvas/BadgeToast", true);
            const engine::UiTree tree = Layout();
            const SceneObject& toast = Object("Canvas/BadgeToast");
            const ScreenRect at = RectOf(tree, toast);
            EXPECT_LE(at.Bottom(), RectOf(tree, Object(panel)).y + 0.5f);
            for (const engine::UiNode* c : ShownControls(tree))
                EXPECT_FALSE(Visible(engine::Intersect(at, ShownPart(*c))))
                    << "the toast at " << Describe(at) << " covers " << PathOf(*c->object) << " at "
                    << Describe(ShownPart(*c));
            ExpectTextInside(tree, toast);
            ExpectTextReadable(tree, toast);
        }
    }
}

// The registered name's pill: nothing of it is drawn before there is a name (nor after the name
// is reset), and with a long name it stays clear of the health bar at the most health the shop
// sells, on every screen.
TEST_P(ScaledLayoutTest, TheNamePillShowsOnlyANameClearOfAFullHealthBar) {
    LoadIslandWithPanelsClosed();
    Show("Canvas/JoystickPanel", true);
    SceneObject& pill = Object("Canvas/PlayerName");
    TextLabel& name = *pill.GetComponent<TextLabel>();
    const auto pillDrawn = [&] {
        return engine::EnabledComponentOf<Image>(pill) ||
               engine::EnabledComponentOf<TextLabel>(pill);
    };
    Step(1);
    EXPECT_FALSE(pillDrawn());
    name.SetText("Muhammad");
    Step(1);
    EXPECT_TRUE(pillDrawn());
    name.SetText("");
    Step(1);
    EXPECT_FALSE(pillDrawn());
    name.SetText("Muhammad");

    // Health level 4's six points, filled into both bars as the total's first frame does after
    // the shop's load.
    Health& health = *Object("Player").GetComponent<Health>();
    health.StartingHealth(ShopButton::kBaseMaxHealth + ShopButton::kLastBuyableHealthLevel);
    health.ResetHealth();
    Object("Canvas/HealthBar/Total")
        .GetComponent<Image>()
        ->SetFillAmount(health.currentHealth() / Healthbar::kBarScale);
    Step(1);
    for (const ScreenSize size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Resize(size);
        const engine::UiTree tree = Layout();
        ExpectTextInside(tree, pill);
        const ScreenRect named = RectOf(tree, pill);
        for (const char* part : {"Canvas/HealthBar/Total", "Canvas/HealthBar/Current"}) {
            SceneObject& bar = Object(part);
            const float fill = bar.GetComponent<Image>()->fillAmount();
            EXPECT_FLOAT_EQ(fill, 0.6f) << part;
            ScreenRect shown = RectOf(tree, bar);
            shown.width *= fill;
            const float overlapX =
                std::min(shown.Right(), named.Right()) - std::max(shown.x, named.x);
            const float overlapY =
                std::min(shown.Bottom(), named.Bottom()) - std::max(shown.y, named.y);
            EXPECT_FALSE(overlapX > -4 && overlapY > 0)
                << part << " drawn at " << Describe(shown) << " runs onto the name at "
                << Describe(named);
        }
    }
}

// A question on every screen: readable, its options where a thumb reaches them, one column in
// portrait across the full width (two with larger text), and a wrong answer's colour drawn on the
// option pressed.
TEST_P(ScaledLayoutTest, QuizQuestionReadsAndAnswersOnEveryScreen) {
    LoadIslandWithPanelsClosed();
    SceneObject& quiz = Object("Canvas/QuizPanel");
    quiz.SetActive(true);
    QuizManager& manager = *SceneManager::ActiveScene().FindObjectOfType<QuizManager>();
    SceneObject& options = Object("Canvas/QuizPanel/GamePanel/Options");
    for (const ScreenSize size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Resize(size);
        // A wrong answer a screen: the game must not run out of health meanwhile.
        Object("Player").GetComponent<Health>()->ResetHealth();
        quiz.SetActive(true);
        Object("Canvas/QuizPanel/Levels/Level1Button").GetComponent<Button>()->Press();
        Step(2);
        ASSERT_EQ(manager.GameStatus(), GameStatus::PLAYING);
        engine::UiTree tree = Layout();
        ExpectControlsFit(tree, 12);
        ExpectTextReadable(tree, quiz);
        ExpectTextInside(tree, quiz);

        const float w = static_cast<float>(size.width);
        const ScreenRect panel = RectOf(tree, Object("Canvas/QuizPanel/GamePanel"));
        std::vector<ScreenRect> rects;
        // The option buttons, not the coins that rise from one.
        for (std::size_t i = 0; i < options.ChildCount(); ++i)
            if (options.Child(i).GetComponent<Button>())
                rects.push_back(RectOf(tree, options.Child(i)));
        ASSERT_EQ(rects.size(), 4u);
        if (size.height > size.width) {
            EXPECT_GE(panel.width, 0.9f * w);
            if (GetParam() == 1.0f) {
                for (const ScreenRect& r : rects) {
                    EXPECT_FLOAT_EQ(r.x, rects[0].x);
                    EXPECT_GE(r.width, 0.8f * w);
                }
            } else {
                // With larger text, two columns of two across the width, so the picture keeps
                // its room.
                for (const int i : {0, 1}) {
                    EXPECT_FLOAT_EQ(rects[i + 2].x, rects[i].x);
                    EXPECT_GE(rects[i].width, 0.4f * w);
                }
                EXPECT_GE(rects[1].Right() - rects[0].x, 0.8f * w);
            }
        } else {
            EXPECT_LE(panel.width, 0.7f * w);
        }

        // A wrong option, pressed, turns red on the screen within its laid-out rectangle.
        const Question& question = manager.selectedQuestion();
        std::size_t wrong = 0;
        while (wrong < options.ChildCount() && options.Child(wrong).name() == question.correctAns)
            ++wrong;
        ASSERT_LT(wrong, options.ChildCount());
        const ScreenRect r = rects[wrong];
        const Vector2 face{r.x + 0.12f * r.width, r.Center().y};
        const Color before = Capture().At(static_cast<int>(face.x), static_cast<int>(face.y));
        EXPECT_FALSE(before.r > before.g + 0.25f) << "already red";
        options.Child(wrong).GetComponent<Button>()->Press();
        Step(1);
        const Color after = Capture().At(static_cast<int>(face.x), static_cast<int>(face.y));
        EXPECT_TRUE(after.r > after.g + 0.25f && after.r > after.b + 0.25f)
            << "(" << after.r << ", " << after.g << ", " << after.b << ")";
        Object("Canvas/QuizPanel/StopButton").GetComponent<Button>()->Press();
        Step(2);
    }
}

// A picture question and a sound question on every screen: the picture keeps a share of the
// question view that shows it, and the speaker, the replay button and the caption lie between
// the question and the options, however large the text.
TEST_P(ScaledLayoutTest, PictureAndSoundQuestionsKeepTheirRoom) {
    LoadIslandWithPanelsClosed();
    SceneObject& quiz = Object("Canvas/QuizPanel");
    QuizManager& manager = *SceneManager::ActiveScene().FindObjectOfType<QuizManager>();
    SceneObject& options = Object("Canvas/QuizPanel/GamePanel/Options");
    const auto bottom = [](const ScreenRect& r) { return r.Bottom(); };
    for (const ScreenSize size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Resize(size);
        quiz.SetActive(true);
        Object("Canvas/QuizPanel/Levels/Level1Button").GetComponent<Button>()->Press();
        Step(2);
        bool sawPicture = false, sawSound = false;
        // Right answers until the level has shown a question of either kind.
        while (manager.GameStatus() == GameStatus::PLAYING && !(sawPicture && sawSound)) {
            const Question question = manager.selectedQuestion();
            const engine::UiTree tree = Layout();
            const ScreenRect view = RectOf(tree, Object("Canvas/QuizPanel/GamePanel"));
            float optionsTop = INFINITY;
            for (std::size_t i = 0; i < options.ChildCount(); ++i)
                if (options.Child(i).GetComponent<Button>())
                    optionsTop = std::min(optionsTop, RectOf(tree, options.Child(i)).y);
            const float questionBottom =
                bottom(RectOf(tree, Object("Canvas/QuizPanel/GamePanel/QuestionText")));
            if (question.questionType == QuestionType::IMAGE) {
                SCOPED_TRACE("picture: " + question.questionInfo);
                sawPicture = true;
                const ScreenRect picture =
                    RectOf(tree, Object("Canvas/QuizPanel/GamePanel/Media/QuestionImage"));
                // A good quarter of the view, or, on a portrait screen as laid out, the 200
                // reference pixels it keeps however tall the screen.
                const float w = static_cast<float>(size.width);
                const float h = static_cast<float>(size.height);
                const float reference =
                    GetParam() == 1.0f && h > w ? 200 * std::min(w / 720, h / 1280) : INFINITY;
                EXPECT_GE(picture.height, std::min(0.28f * view.height, reference) - 0.5f)
                    << Describe(picture) << " in a view " << view.height << " high";
                EXPECT_GE(picture.y, questionBottom - 0.5f) << Describe(picture);
                EXPECT_LE(picture.Bottom(), optionsTop + 0.5f) << Describe(picture);
                // (Not the coins still rising from the last right answer.)
                ExpectTextInside(tree, Object("Canvas/QuizPanel/GamePanel/QuestionText"));
                for (std::size_t i = 0; i < options.ChildCount(); ++i)
                    if (options.Child(i).GetComponent<Button>())
                        ExpectTextInside(tree, options.Child(i));
            } else if (question.questionType == QuestionType::AUDIO) {
                SCOPED_TRACE("sound: " + question.questionInfo);
                sawSound = true;
                for (const char* part : {"Speaker", "ReplayButton", "Caption"}) {
                    const ScreenRect r = RectOf(
                        tree,
                        Object(std::string("Canvas/QuizPanel/GamePanel/Media/QuestionAudio/") +
                               part));
                    EXPECT_GE(r.y, questionBottom - 0.5f) << part << " at " << Describe(r);
                    EXPECT_LE(r.Bottom(), optionsTop + 0.5f) << part << " at " << Describe(r);
                }
            }
            std::size_t right = 0;
            while (right < options.ChildCount() &&
                   options.Child(right).name() != question.correctAns)
                ++right;
            ASSERT_LT(right, options.ChildCount()) << question.questionInfo;
            options.Child(right).GetComponent<Button>()->Press();
            Step(30);
        }
        EXPECT_TRUE(sawPicture && sawSound);
        if (manager.GameStatus() == GameStatus::PLAYING)
            Object("Canvas/QuizPanel/StopButton").GetComponent<Button>()->Press();
        Step(2);
    }
}

// The question view as the frame shows it now: the question's lines, a sound question's caption
// and replay button and every option's caption are drawn inside their boxes, never smaller than
// the text floor, and clear of the options (no option's word broken over two lines, no option over
// another); a picture lies between the question and the options, and keeps at least
// `pictureShare` of the view (on a portrait screen as laid out, the 200 reference pixels it keeps
// however tall the screen).
void PhoneLayoutTest::ExpectQuestionViewFits(float pictureShare) {
    SceneObject& view = Object("Canvas/QuizPanel/GamePanel");
    SceneObject& text = Object("Canvas/QuizPanel/GamePanel/QuestionText");
    SceneObject& caption = Object("Canvas/QuizPanel/GamePanel/Media/QuestionAudio/Caption");
    SceneObject& replay = Object("Canvas/QuizPanel/GamePanel/Media/QuestionAudio/ReplayButton");
    SceneObject& picture = Object("Canvas/QuizPanel/GamePanel/Media/QuestionImage");
    SceneObject& options = Object("Canvas/QuizPanel/GamePanel/Options");
    const engine::UiTree tree = Layout();
    const auto node = [&](const SceneObject& object) {
        return *std::find_if(tree.nodes().begin(), tree.nodes().end(),
                             [&](const engine::UiNode& n) { return n.object == &object; });
    };
    std::vector<const SceneObject*> buttons;
    float optionsTop = INFINITY;
    for (std::size_t i = 0; i < options.ChildCount(); ++i)
        if (options.Child(i).GetComponent<Button>()) {
            buttons.push_back(&options.Child(i));
            optionsTop = std::min(optionsTop, RectOf(tree, options.Child(i)).y);
        }
    ASSERT_EQ(buttons.size(), 4u);
    std::vector<SceneObject*> texts{&text};
    if (caption.activeInScene()) texts.push_back(&caption);
    for (SceneObject* t : texts) {
        ExpectTextInside(tree, *t);
        ExpectTextReadable(tree, *t);
        EXPECT_LE(DrawnText(node(*t)).Bottom(), optionsTop + 0.5f) << t->name();
    }
    if (replay.activeInScene()) ExpectTextInside(tree, replay);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const SceneObject& caption = *buttons[i]->FindChild("Text");
        ExpectTextInside(tree, *buttons[i]);
        ExpectTextReadable(tree, caption);
        ExpectWordsWhole(node(caption));
        for (std::size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(
                Visible(engine::Intersect(RectOf(tree, *buttons[i]), RectOf(tree, *buttons[j]))))
                << buttons[i]->name() << " at " << Describe(RectOf(tree, *buttons[i]))
                << " overlaps " << buttons[j]->name() << " at "
                << Describe(RectOf(tree, *buttons[j]));
    }
    if (picture.activeInScene()) {
        const ScreenRect r = RectOf(tree, picture);
        const float w = static_cast<float>(window_->DrawableWidth());
        const float h = static_cast<float>(window_->DrawableHeight());
        const float reference =
            island::TextScale() == 1.0f && h > w ? 200 * std::min(w / 720, h / 1280) : INFINITY;
        EXPECT_GE(r.height, std::min(pictureShare * RectOf(tree, view).height, reference) - 0.5f)
            << Describe(r) << " in a view " << RectOf(tree, view).height << " high";
        EXPECT_GE(r.y, DrawnText(node(text)).Bottom() - 0.5f) << Describe(r);
        EXPECT_LE(r.Bottom(), optionsTop + 0.5f) << Describe(r);
    }
}

// Every question of the content in the question view on every screen fits it; a picture under a
// question of four lines or more has less than its usual room, but on a landscape screen it keeps
// the share the view gives it, however large the text.
TEST_P(ScaledLayoutTest, EveryQuestionOfTheContentFitsTheQuestionView) {
    QuizGameUI& ui = OpenQuestionView();
    for (const ScreenSize size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Resize(size);
        for (const Question& question : ContentQuestions()) {
            SCOPED_TRACE(question.questionInfo);
            ui.SetQuestion(question);
            Step(1);
            ExpectQuestionViewFits(size.width > size.height ? 0.3f : 0.2f);
        }
    }
}

// An answer far longer than the content's (72 characters) under a picture, a sound with its
// caption and a text question: its caption is drawn smaller or takes more lines, whole and
// inside its button, and the options make room for it without overlapping the question.
TEST_P(ScaledLayoutTest, AVeryLongOptionStaysInsideItsButton) {
    QuizGameUI& ui = OpenQuestionView();
    const std::string kLong =
        "The rain that falls from the clouds and flows back to the sea once again";
    std::vector<Question> fixtures;
    for (const QuestionType type : {QuestionType::IMAGE, QuestionType::AUDIO, QuestionType::TEXT})
        for (const Question& q : ContentQuestions())
            if (q.questionType == type && (type != QuestionType::AUDIO || !q.caption.empty())) {
                // In a wrong option's place, so the right answer stays.
                Question longer = q;
                longer.options[q.options[0] == q.correctAns ? 1 : 0] = kLong;
                fixtures.push_back(longer);
                break;
            }
    ASSERT_EQ(fixtures.size(), 3u);
    for (const ScreenSize size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Resize(size);
        for (const Question& question : fixtures) {
            SCOPED_TRACE(question.questionInfo);
            ui.SetQuestion(question);
            Step(1);
            ExpectQuestionViewFits(0);
            // Clear of the question's lines.
            const engine::UiTree tree = Layout();
            SceneObject& options = Object("Canvas/QuizPanel/GamePanel/Options");
            const ScreenRect drawn = DrawnText(*std::find_if(
                tree.nodes().begin(), tree.nodes().end(), [&](const engine::UiNode& n) {
                    return n.object == &Object("Canvas/QuizPanel/GamePanel/QuestionText");
                }));
            for (std::size_t i = 0; i < options.ChildCount(); ++i)
                if (options.Child(i).GetComponent<Button>()) {
                    EXPECT_FALSE(Visible(engine::Intersect(drawn, RectOf(tree, options.Child(i)))))
                        << options.Child(i).name();
                }
        }
    }
}

// A chat client that answers every request at once, with the same reply.
class AnsweringChatClient final : public ChatCompletionClient {
  public:
    explicit AnsweringChatClient(std::string reply) : reply_(std::move(reply)) {}
    Task<ChatCompletionResponse> CreateChatCompletion(ChatCompletionRequest) override {
        TaskSource<ChatCompletionResponse> answer;
        ChatCompletionResponse response;
        response.choices.emplace();
        response.choices->push_back({{"assistant", reply_}});
        answer.SetResult(std::move(response));
        return answer.GetTask();
    }

  private:
    std::string reply_;
};

// The chat's reply on every screen, the screen turned under it: a reply longer than its box shows
// as many lines as the box holds in the window's font, each inside the box, and scrolls to its
// last line a page at a time.
TEST_P(ScaledLayoutTest, AChatReplyPagesByWhatItsBoxHolds) {
    LoadIslandWithPanelsClosed();
    std::string reply;
    for (int i = 1; i <= 12; ++i)
        reply += "Sentence " + std::to_string(i) +
                 " of a long answer about the sea, its tides and the animals that live in it. ";
    SceneManager::ActiveScene().FindObjectOfType<ChatGPT>()->openAI =
        std::make_shared<AnsweringChatClient>(reply);
    Object("Canvas/ChatShopCanvas").SetActive(true);
    ChatView& view = *Object("Canvas/ChatShopCanvas").GetComponent<ChatView>();
    SceneObject& text = Object("Canvas/ChatShopCanvas/Conversation/ReplyText");
    Button& down =
        *Object("Canvas/ChatShopCanvas/Conversation/ScrollDownButton").GetComponent<Button>();
    view.input->SetText("Tell me about the sea");
    view.Send();
    for (const ScreenSize size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Resize(size);
        Step(1);
        for (int page = 0;; ++page) {
            SCOPED_TRACE("page " + std::to_string(page + 1));
            const engine::UiTree tree = Layout();
            const engine::UiNode& node =
                *std::find_if(tree.nodes().begin(), tree.nodes().end(),
                              [&](const engine::UiNode& n) { return n.object == &text; });
            ExpectTextInside(tree, text);
            const auto [set, font] = SetText(node);
            const int holds = 1 + static_cast<int>((node.rect.height - font->height()) /
                                                   static_cast<float>(font->lineSkip()));
            EXPECT_EQ(view.ShownReplyLines(), holds);
            EXPECT_GT(view.ReplyLineCount(), static_cast<std::size_t>(holds));
            EXPECT_EQ(set.lines, std::min<int>(holds, static_cast<int>(view.ReplyLineCount() -
                                                                       view.FirstReplyLine())));
            if (!down.interactable()) break;
            ASSERT_LT(page, 20);
            down.Press();
            Step(1);
        }
        EXPECT_EQ(view.FirstReplyLine() + static_cast<std::size_t>(view.ShownReplyLines()),
                  view.ReplyLineCount());
        view.ScrollUp();
        for (int i = 0; i < 20 && view.FirstReplyLine() > 0; ++i) view.ScrollUp();
    }
}

// The main menu and its panels in each orientation, after the disclaimer.
TEST_P(ScaledLayoutTest, MainMenuFitsEveryScreen) {
    LoadScene([](Scene& s) { BuildMainMenuScene(s, std::filesystem::absolute("content/art")); },
              kMainMenuSceneName);
    Step(1);
    Show("Canvas/Disclaimer", false);
    Show("Canvas/Menu", true);
    for (const ScreenSize size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Resize(size);
        for (const char* panel : {"", "Canvas/Menu/Credit", "Canvas/Menu/Explore"}) {
            SCOPED_TRACE(panel);
            const std::string name = *panel ? panel : "";
            if (!name.empty())
                Object(name == "Canvas/Menu/Credit" ? "Canvas/Menu/CreditButton"
                                                    : "Canvas/Menu/ExploreButton")
                    .GetComponent<Button>()
                    ->Press();
            Step(1);
            const engine::UiTree tree = Layout();
            ExpectControlsFit(tree, 12);
            ExpectTextInside(tree, Object("Canvas"));
            if (!name.empty()) {
                Object(name + "/BackButton").GetComponent<Button>()->Press();
                Step(1);
            }
        }
    }
}

}  // namespace
}  // namespace qw::test
