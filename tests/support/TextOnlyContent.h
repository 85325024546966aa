#pragma once

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "TempDir.h"

// A content folder made of the shipped one (run from the checkout's top folder) with only its
// text questions: the game starts on it without probing a media file.
namespace qw::test {

class TextOnlyContent {
  public:
    TextOnlyContent() {
        namespace fs = std::filesystem;
        fs::create_directories(dir_.path() / "quiz");
        for (const char* folder : {"art", "audio", "sessions"})
            fs::create_directory_symlink(fs::absolute("content") / folder, dir_.path() / folder);
        for (const auto& entry : fs::directory_iterator("content/quiz")) {
            if (entry.path().extension() != ".json") continue;
            nlohmann::json level = nlohmann::json::parse(std::ifstream(entry.path()));
            nlohmann::json text = nlohmann::json::array();
            for (const auto& question : level["questions"])
                if (question["questionType"] == "TEXT") text.push_back(question);
            level["questions"] = text;
            std::ofstream(dir_.path() / "quiz" / entry.path().filename()) << level.dump();
        }
    }
    std::string path() const { return dir_.path().string(); }

  private:
    TempDir dir_;
};

}  // namespace qw::test
