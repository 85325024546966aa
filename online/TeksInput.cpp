/*
 * Runs the name screen as two coroutines around one input field. Start-up brings up the services,
 * signs in, then either restores the saved name and hides the panel or shows the panel.
 * Confirmation checks the name locally, then against a leaderboard, and stores it before passing
 * it to the service. Meanwhile the frame hook strips spaces from the field and mirrors it in
 * displayText.
 */
#include "online/TeksInput.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "data/SaveData.h"
#include "online/PlayerNames.h"
#include "platform/Log.h"
#include "platform/Online.h"

namespace qw {
namespace {
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
// Both bounds are inclusive and count UTF-16 units, so two emoji make 4 and pass. ShortenedName
// leaves up to 8 units whole, so an accepted name is not cut in a leaderboard row.
constexpr std::size_t kShortestName = 4, kLongestName = 8;
constexpr const char* kNameLeaderboard = "Highlevel";

std::string WithoutSpaces(std::string text) {
    std::erase(text, ' ');
    return text;
}
}  // namespace

void TeksInput::OnFirstFrame() {
    static_cast<void>(Start());
}

Task<> TeksInput::Start() {
    try {
        co_await Online().Initialize();
    } catch (...) {
        // Without the services there is nothing to sign in to; the screen stays as it was built.
        co_return;
    }
    AuthenticationService& authentication = Online().Authentication();
    if (!authentication.IsSignedIn() && !isLoggingIn_) {
        isLoggingIn_ = true;
        // Delays the exit until isLoggingIn_ is cleared. An AuthenticationError is only logged and
        // the saved name is still restored; any other exception ends start-up before the panel is
        // touched.
        bool stop = false;
        try {
            co_await authentication.SignInAnonymously();
            Log::Info("Berhasil login anonim! PlayerID: " + authentication.PlayerId());
        } catch (const AuthenticationError& e) {
            Log::Error(std::string("Gagal login anonim: ") + e.what());
        } catch (...) {
            stop = true;
        }
        isLoggingIn_ = false;
        if (stop) co_return;
    }
    if (SaveData::Has(keys::SavedName)) {
        const std::string name = SaveData::Read(keys::SavedName);
        // The field needs the name too, because OnFrame copies the field into displayText and
        // would otherwise replace the restored name.
        if (InputField* field = inputField.get()) field->SetText(name);
        if (TextLabel* label = displayText.get()) label->SetText(name);
        ShowName(name);
        if (SceneObject* panel = InputNama.get()) panel->SetActive(false);
    } else if (SceneObject* panel = InputNama.get()) {
        panel->SetActive(true);
    }
}

void TeksInput::OnFrame() {
    InputField* field = inputField.get();
    if (!field) return;
    const std::string text = WithoutSpaces(field->text());
    if (TextLabel* label = displayText.get()) label->SetText(text);
    // Written back only when a space went: rewriting unchanged text would disturb the typing.
    if (text != field->text()) field->SetText(text);
}

void TeksInput::ValidateInput() {
    static_cast<void>(ValidateInputAsync());
}

Task<> TeksInput::ValidateInputAsync() {
    // Trimming keeps inner spaces, so " abcd" passes the next test and "ab cd" does not. Without
    // an input field the text is empty and fails the length test.
    const std::string input = TrimWhiteSpace(inputField ? inputField->text() : std::string());
    if (input.find(' ') != std::string::npos) {
        ShowResult("Input cannot contain spaces!", kRed);
        co_return;
    }
    const std::size_t length = Utf16Length(input);
    if (length < kShortestName || length > kLongestName) {
        ShowResult("Invalid Input, Please enter between 4 and 8 characters", kRed);
        co_return;
    }
    if (co_await IsNameTaken(input)) {
        ShowResult("Name already taken, choose another!", kRed);
        co_return;
    }
    ShowResult("Login Successful", kGreen);
    if (SceneObject* panel = InputNama.get()) panel->SetActive(false);
    ShowName(input);
    // Saved before the service is told, so a failed update there, which is only logged, leaves the
    // name in place for the next run.
    SaveData::Write(keys::SavedName, input);
    SaveData::Save();
    co_await UpdateKelvoPlayerName(input);
}

Task<bool> TeksInput::IsNameTaken(std::string playerName) {
    bool taken = false;
    std::exception_ptr failure;
    try {
        const std::vector<LeaderboardEntry> entries = co_await Online().Leaderboards().GetScores(
            kNameLeaderboard, std::nullopt, std::nullopt);
        taken = std::any_of(entries.begin(), entries.end(), [&](const LeaderboardEntry& entry) {
            // Compared byte for byte: "Budi" matches an entry named "Budi#1234" but not
            // "budi#1234".
            return NameBeforeHash(entry.playerName) == playerName;
        });
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        Log::Error("Gagal mengecek nama: " + ErrorMessage(failure));
        // A failed lookup counts as a free name, so confirmation goes on when the list can't be
        // read.
        co_return false;
    }
    co_return taken;
}

Task<> TeksInput::UpdateKelvoPlayerName(std::string playerName) {
    std::exception_ptr failure;
    try {
        co_await Online().Authentication().UpdatePlayerName(playerName);
        Log::Info("Nama pemain di Kelvo diperbarui: " + playerName);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) Log::Error("Gagal memperbarui nama pemain di Kelvo: " + ErrorMessage(failure));
}

// Changes local state only; the name held by the service stays as it is.
void TeksInput::ResetName() {
    SaveData::Delete(keys::SavedName);
    if (InputField* field = inputField.get()) field->SetText({});
    if (TextLabel* label = displayText.get()) label->SetText({});
    ShowName({});
    if (SceneObject* panel = InputNama.get()) panel->SetActive(true);
}

void TeksInput::ShowResult(const char* message, Color color) {
    if (TextLabel* label = Resulttext.get()) {
        label->SetText(message);
        label->SetColor(color);
    }
}

void TeksInput::ShowName(const std::string& name) {
    if (TextLabel* label = printvalid.get()) label->SetText(name);
    if (TextLabel* label = printvalid2.get()) label->SetText(name);
}

}  // namespace qw
