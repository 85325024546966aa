/*
 * Builds the canvas objects for choosing a player name and for reading the leaderboards, and
 * points the fields of their controllers at them. BuildNameScreen returns its TeksInput because
 * BuildNameSettings, called later with another parent, adds a second name label and the reset
 * button to that same component. The leaderboard builder works the other way round: its
 * controllers already exist, and it returns the panels, which start hidden until something else
 * shows them.
 */
#include <string>

#include "content/scenes/IslandBuilders.h"
#include "online/LeaderboardController.h"
#include "online/NameEntryGate.h"
#include "online/TeksInput.h"
#include "world/HiddenBehindModal.h"

namespace qw::island {

namespace {

// What the online builders make their objects with.
struct Kit {
    // Both members are references, so a Kit must not outlive the layout and art given to the
    // builder that made it; here each Kit is a local of its builder.
    const IslandLayout& layout;
    const Art& art;
};

}  // namespace

TeksInput& BuildNameScreen(Scene& scene, SceneObject& canvas, const Art& art,
                           const IslandLayout& layout) {
    const Kit kit{layout, art};
    const IslandLayout& l = kit.layout;
    // The component gets an object of its own, not the panel, so it stays active while the panel
    // is hidden.
    TeksInput& screen = scene.CreateObject("NameScreen").AddComponent<TeksInput>();
    // Hidden until the start routine finds no registered name.
    SceneObject& panel = MakePanel(canvas, "InputNama", false, l.namePanel, kit.art);
    MakeLabel(panel, "Title", "Choose your player name", l.nameTitle, kit.art);
    InputField& field = MakeInput(panel, "InputField", l.nameInput, kit.art);
    screen.inputField = field;
    screen.displayText = MakeLabel(panel, "DisplayText", "", l.nameMirror, kit.art);
    Button& confirm = MakeButton(panel, "ConfirmButton", "Confirm", l.nameConfirm, kit.art);
    confirm.AddListener(screen.Bind(&TeksInput::ValidateInput));
    // The gate's introduction field stays unset here; BuildIslandScene fills it once the
    // characters, and so the dialog, have been built.
    NameEntryGate& gate = panel.AddComponent<NameEntryGate>();
    gate.inputField = field;
    gate.confirmButton = confirm;
    screen.Resulttext =
        MakeLabel(panel, "ResultText", "4 to 8 letters, no spaces", l.nameResult, kit.art);
    screen.InputNama = panel;
    // No empty pill before a name is registered.
    screen.printvalid = MakeLabel(canvas, "PlayerName", "", l.playerName, kit.art);
    screen.printvalid->sceneObject().AddComponent<HiddenBehindModal>().whileTextEmpty = true;
    return screen;
}

namespace {

// One leaderboard's panel, its rows and lines wired into its controller; the close button hides
// it.
SceneObject& BuildLeaderboardPanel(SceneObject& canvas, const Kit& kit, std::string name,
                                   const std::string& title, LeaderboardController& controller) {
    const LeaderboardLayout& l = kit.layout.leaderboard;
    SceneObject& panel = MakePanel(canvas, std::move(name), false, l.panel, kit.art);
    MakeLabel(panel, "Title", title, l.title, kit.art);
    SceneObject& rows = panel.CreateChild("Rows");
    rows.AddComponent<UiRect>(UiPlacement::Fill());
    // Emptied first so that row r lands at index r; emplace_back would otherwise add the new
    // labels behind whatever the lists held.
    controller.rankNames.clear();
    controller.rankScores.clear();
    for (int r = 0; r < kLeaderboardRows; ++r) {
        // Ranks count from 1 while the layout counts from 0: r = 0 places "Row1" with l.row[0],
        // and its name starts as "1. -".
        const std::string position = std::to_string(r + 1);
        SceneObject& row = MakeUi(rows, "Row" + position, l.row[r], kit.art);
        controller.rankNames.emplace_back(
            MakeLabel(row, "Name", position + ". -", l.rowName, kit.art));
        controller.rankScores.emplace_back(MakeLabel(row, "Score", "-", l.rowScore, kit.art));
    }
    controller.playerRankText =
        MakeLabel(panel, "RankText", "Loading your rank...", l.rank, kit.art);
    controller.myScores = MakeLabel(panel, "MyScore", "-", l.myScore, kit.art);
    MakeButton(panel, "PreviousButton", "Previous", l.previous, kit.art)
        .AddListener(controller.Bind(&LeaderboardController::PreviousPage));
    MakeButton(panel, "NextButton", "Next", l.next, kit.art)
        .AddListener(controller.Bind(&LeaderboardController::NextPage));
    MakeButton(panel, "CloseButton", "Close", l.close, kit.art)
        .AddListener([panel = Ref<SceneObject>(panel)] {
            // The listener outlives this function, so it holds a Ref of its own and tests it at
            // the click.
            if (panel) panel->SetActive(false);
        });
    return panel;
}

}  // namespace

LeaderboardPanels BuildLeaderboardPanels(SceneObject& canvas, const Art& art,
                                         const IslandLayout& layout,
                                         const LevelLeaderboards& controllers) {
    const Kit kit{layout, art};
    LeaderboardPanels screens;
    // The panel of each level's times, titled after that level: level 2's times are on
    // "Leaderboard3" and level 3's on "Leaderboard2", as the quiz character's operations open them.
    const char* const panelNames[kLevelCount] = {"Leaderboard", "Leaderboard3", "Leaderboard2"};
    // Controllers must come in level order and be non-null. Index 1, for example, makes the panel
    // "Leaderboard3", titled "Level 2: fastest times", and wires it to controllers.level[1].
    for (int level = 0; level < kLevelCount; ++level)
        screens.leaderboard[level] = &BuildLeaderboardPanel(
            canvas, kit, panelNames[level],
            "Level " + std::to_string(level + 1) + ": fastest times", *controllers.level[level]);

    return screens;
}

SceneObject& BuildNameSettings(SceneObject& parent, TeksInput& nameScreen, const Art& art,
                               const IslandLayout& layout) {
    SceneObject& area = MakeUi(parent, "NameSettings", layout.nameSettings, art);
    // A second label beside printvalid, under the same rule of hiding while its text is empty.
    nameScreen.printvalid2 = MakeLabel(area, "PlayerNameText", "", layout.nameSettingsText, art);
    nameScreen.printvalid2->sceneObject().AddComponent<HiddenBehindModal>().whileTextEmpty = true;
    MakeButton(area, "ResetNameButton", "Change name", layout.resetName, art)
        .AddListener(nameScreen.Bind(&TeksInput::ResetName));
    return area;
}

}  // namespace qw::island
