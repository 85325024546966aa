#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Online.h"

// The game's online services on the quizworld services API (docs/services-api.md): over HTTP to
// a quizworld-services server, or embedded, running the same service library in-process over a
// SQLite file in the data directory. Both keep the device credential and the current session in
// online-device.json in the data directory (mode 0600), so a restart is the same player and,
// while the session lasts, already signed in.
namespace qw::engine {

inline constexpr std::string_view kDeviceFileName = "online-device.json";
inline constexpr std::string_view kEmbeddedServicesFile = "services.db";
// How many frames after a call the embedded service answers, like a quick network would (the
// awaiting game code resumes a frame or two later, the same number every time).
inline constexpr int kEmbeddedAnswerFrames = 2;

// A client of the server at `baseUrl` (such as "http://127.0.0.1:8787").
std::unique_ptr<OnlineServices> MakeHttpServices(std::string baseUrl,
                                                 const std::filesystem::path& dataDir);
// The service in-process over dataDir/services.db. Throws std::runtime_error naming the file
// when it cannot be opened.
std::unique_ptr<OnlineServices> MakeEmbeddedServices(const std::filesystem::path& dataDir,
                                                     int answerFrames = kEmbeddedAnswerFrames);

}  // namespace qw::engine

namespace qw::engine {

// The services a run uses: `choice` is "embedded", "fake" (the scriptable stand-in, every call
// answered a frame later from memory), a server address ("http://..." or "https://..."), or empty
// for the services.url setting (QUIZWORLD_SERVICES_URL) and, without one, the embedded service.
// Throws std::runtime_error naming what is wrong.
std::unique_ptr<OnlineServices> MakeChosenServices(const std::string& choice,
                                                   const std::filesystem::path& dataDir);

}  // namespace qw::engine
