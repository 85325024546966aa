/*
 * Plays a script of one-line commands against the running engine and writes what they print as one
 * JSON object a line. Run reads the lines, and RunLine looks the first word up in kCommands and
 * hands the rest to that entry's handler in a Line, which also carries the output and the error.
 * Game time moves on just in `frames` and `run`, so scripted input needs one of them after it
 * before it shows in a dump. The scene, store, log and input belong to the engine and are shared
 * by all runners, as is the list of describers. The first line that fails ends the script.
 */
#include "app/session/SessionRunner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>

#include "app/CommandTable.h"
#include "engine/runtime/EngineLog.h"
#include "engine/runtime/FakeOnlineServices.h"
#include "engine/runtime/JoystickInput.h"
#include "engine/runtime/NetworkSettings.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/ScriptedInput.h"
#include "platform/Camera.h"
#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/Input.h"
#include "platform/Joystick.h"
#include "platform/Parse.h"
#include "platform/Physics2D.h"
#include "platform/Physics3D.h"
#include "platform/Scene.h"
#include "platform/Sprites.h"
#include "platform/Store.h"
#include "platform/Ui.h"

namespace qw::app {
namespace {
using nlohmann::json;

// The frame length of `frames` and `run` when the script gives no DT.
constexpr double kDefaultDelta = 1.0 / 60.0;

// A local static is built at the first call, so a describer can be added even while other globals
// are still being initialised, whatever their order.
std::vector<SessionRunner::Describer>& Describers() {
    static std::vector<SessionRunner::Describer> describers;
    return describers;
}

// Writes "#RRGGBBAA". The clamp keeps a channel to two digits, since a colour may lie outside 0 to
// 1. A channel of 0.5 becomes 127.5, is rounded to 128 and is written as 80.
std::string Hex(Color c) {
    auto channel = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", channel(c.r), channel(c.g),
                  channel(c.b), channel(c.a));
    return buffer;
}

json Number(float v) {
    // Shortest form, so 0.1 prints as 0.1 and not 0.10000000149.
    char buffer[32];
    // to_chars writes no terminating zero, so the text's length comes from r.ptr. Parsing the text
    // makes a whole value a JSON integer: 2.0f prints as 2, not 2.0.
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return json::parse(std::string_view(buffer, static_cast<std::size_t>(r.ptr - buffer)));
}

// Adds what it knows of a component to the object's JSON under a key for its kind, and returns
// true once the component is dealt with, so DumpObject asks no one else. Components of different
// kinds on one object fill different keys of the same `out`; two of the same kind would leave the
// later one's values.
bool DescribeUi(const Component& c, json& out) {
    if (auto* label = dynamic_cast<const TextLabel*>(&c)) {
        out["label"] = {{"text", label->text()}, {"color", Hex(label->color())}};
        return true;
    }
    if (auto* image = dynamic_cast<const Image*>(&c)) {
        json j = {{"color", Hex(image->color())}, {"fill", Number(image->fillAmount())}};
        // The key is left out when there is no sprite, so a script's reader can tell "none" from
        // an empty path.
        if (image->sprite()) j["sprite"] = image->sprite()->path;
        out["image"] = j;
        return true;
    }
    if (auto* button = dynamic_cast<const Button*>(&c)) {
        out["button"] = {{"interactable", button->interactable()}};
        return true;
    }
    if (auto* field = dynamic_cast<const InputField*>(&c)) {
        out["input"] = {{"text", field->text()}};
        return true;
    }
    return false;
}

json VectorJson(Vector3 v) {
    return json::array({Number(v.x), Number(v.y), Number(v.z)});
}

json VectorJson(Vector2 v) {
    return json::array({Number(v.x), Number(v.y)});
}

// Sprites, animators, the joystick, cameras and 2D and 3D bodies.
bool DescribeView(const Component& c, json& out) {
    // Same contract as DescribeUi: the first type that matches fills its key and returns true, and
    // false leaves the component to the added describers.
    if (auto* body = dynamic_cast<const Body3D*>(&c)) {
        out["body"] = {{"position", VectorJson(body->transform().position())},
                       {"velocity", VectorJson(body->velocity())}};
        return true;
    }
    if (auto* body = dynamic_cast<const Body2D*>(&c)) {
        out["body2d"] = {{"position", VectorJson(body->position())},
                         {"velocity", VectorJson(body->velocity())}};
        return true;
    }
    if (auto* renderer = dynamic_cast<const SpriteRenderer*>(&c)) {
        json j = {{"flipX", renderer->flipX()}};
        if (renderer->sprite()) j["path"] = renderer->sprite()->path;
        out["sprite"] = j;
        return true;
    }
    if (auto* animator = dynamic_cast<const Animator*>(&c)) {
        // Starts as an empty object, so an animator without parameters prints {} and not null.
        json parameters = json::object();
        for (const auto& [name, value] : animator->parameters()) {
            if (const bool* b = std::get_if<bool>(&value)) {
                parameters[name] = *b;
            } else {
                // A parameter that is not a bool has to be a float: std::get throws on any other
                // kind, so a new kind of parameter needs its own branch here.
                parameters[name] = Number(std::get<float>(value));
            }
        }
        json j = {{"state", animator->currentStateName()},
                  {"time", Number(animator->normalisedTime())},
                  {"parameters", parameters}};
        if (animator->controller()) j["controller"] = animator->controller()->name();
        out["animator"] = j;
        return true;
    }
    if (auto* joystick = dynamic_cast<const Joystick*>(&c)) {
        out["joystick"] = {{"horizontal", Number(joystick->Horizontal())},
                           {"vertical", Number(joystick->Vertical())},
                           {"held", joystick->held()}};
        return true;
    }
    if (auto* camera = dynamic_cast<const Camera*>(&c)) {
        out["camera"] = {{"orthographicSize", Number(camera->orthographicSize())},
                         {"fieldOfView", Number(camera->fieldOfView())},
                         {"position", VectorJson(camera->transform().position())}};
        return true;
    }
    if (auto* follow = dynamic_cast<const FollowCamera*>(&c)) {
        json j = {{"orthographicSize", Number(follow->orthographicSize())}};
        // The offset is there just for a camera that has a framing; otherwise the key is left out.
        if (const CameraFraming* framing = follow->framing())
            j["offset"] = VectorJson(framing->framingOffset());
        out["followCamera"] = j;
        return true;
    }
    return false;
}

// The kind is written beside the value because the value alone does not show it: the int 3 and the
// float 3.0 both print as 3.
json ValueJson(const SaveStore::Value& value) {
    if (auto* i = std::get_if<std::int32_t>(&value)) return {{"kind", "int"}, {"value", *i}};
    if (auto* f = std::get_if<float>(&value)) return {{"kind", "float"}, {"value", Number(*f)}};
    return {{"kind", "string"}, {"value", std::get<std::string>(value)}};
}

// Texts from the script, the scene or the save file may hold any bytes: a byte that is not UTF-8
// is written as U+FFFD, so every line stays valid JSON.
void WriteLine(std::ostream& out, const json& line) {
    out << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
}
// Describes an object and, by recursion, its shown children. Whether the object itself is active
// is not checked here: Dump filters the roots, the loop below filters the children, and an object
// asked for by path is described even when hidden. The caller gives the path, so the names are
// joined on the way down: child "Start" of "Menu" gets "Menu/Start".
json DumpObject(const SceneObject& object, const std::string& path) {
    json j = {{"name", object.name()}, {"path", path}};
    for (const auto& component : object.components()) {
        if (!component->enabled() || component->destroyPending()) continue;
        // The built-in descriptions come first, so an added describer is not asked about a
        // component they handle. Among the added ones, the first to return true ends the search.
        if (DescribeUi(*component, j) || DescribeView(*component, j)) continue;
        for (const auto& describe : Describers())
            if (describe(*component, j)) break;
    }
    json children = json::array();
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        const SceneObject& child = object.Child(i);
        // An object's own flag is enough here, as a hidden parent has already stopped the walk
        // above it.
        if (!child.activeSelf() || child.destroyPending()) continue;
        children.push_back(DumpObject(child, path + "/" + child.name()));
    }
    // Objects with no shown child get no "children" key, which keeps the lines short.
    if (!children.empty()) j["children"] = std::move(children);
    return j;
}

// Declared ahead because the two types need each other: a Command's handler takes a Line, and a
// Line refers to its Command.
struct Line;
using Command = CommandEntry<bool (*)(Line&)>;

// A line being run: the words after its command, where its output goes, and its error.
struct Line {
    // The members are references and a view into the script's line, so a Line is good for one
    // RunLine call and must not be kept by a handler.
    const Command& command;
    std::string_view rest;
    std::ostream& out;
    double longestRun;
    std::string& error;

    // Takes the next word off `rest`, so handlers must ask for their arguments in the order they
    // are written. They treat an empty word as a missing argument.
    std::string_view Word() { return NextWord(rest); }
    // The rest of the line, as one text.
    std::string Text() const { return std::string(TrimSpace(rest)); }
    bool Fail(std::string message) {
        // Returns false so that a handler can fail in one statement, `return line.Fail(...)`.
        // RunLine's caller sees the message through the reference.
        error = std::move(message);
        return false;
    }
    // "mouse needs DX DY"
    bool NeedsUsage() {
        return Fail(std::string(command.name) + " needs " + std::string(command.usage));
    }
    // True when nothing is left of the line.
    bool End() {
        // To be called after the handler has taken its words: with `frames 10 0.02 x`, two words
        // are gone and the error names "x". It sets the error itself, so a caller just returns
        // false.
        if (TrimSpace(rest).empty()) return true;
        return Fail(std::string(command.name) + ": unexpected \"" + Excerpt(TrimSpace(rest)) +
                    "\"");
    }
    // The object at `path` in the active scene.
    SceneObject* Object(std::string_view path) {
        // A null result comes with the error already set, either for a missing path or for a path
        // that finds nothing, so callers return false without a message of their own.
        if (path.empty()) {
            Fail(std::string(command.name) + " needs a PATH");
            return nullptr;
        }
        Scene& scene = SceneManager::ActiveScene();
        SceneObject* o = scene.Find(path);
        if (!o) Fail("no object at \"" + Excerpt(path) + "\" in scene \"" + scene.name() + "\"");
        return o;
    }
    // Two numbers and nothing after them, or the usage as the error.
    std::optional<Vector2> Pair() {
        // Two statements, and not two arguments of one call, because C++ leaves the order of
        // evaluating arguments open and X must be read before Y.
        const auto x = ParseQuotient(Word());
        const auto y = ParseQuotient(Word());
        if (!x || !y) {
            NeedsUsage();
            return std::nullopt;
        }
        if (!End()) return std::nullopt;
        return Vector2{static_cast<float>(*x), static_cast<float>(*y)};
    }
};

// `frames N [DT]` and `run SECONDS [DT]`: the frames to run at DT, bounded, so a slip of the
// keyboard does not run for days (the count is bounded too, as DT may be tiny).
bool RunFrames(Line& line, bool bySeconds) {
    // Both words are taken and the end is checked before either is parsed, so a surplus word is
    // reported first. No frame runs unless the whole line is good.
    const std::string_view first = line.Word();
    const std::string_view dtText = line.Word();
    if (!line.End()) return false;
    double dt = kDefaultDelta;
    if (!dtText.empty()) {
        const auto parsed = ParseQuotient(dtText);
        if (!parsed || *parsed <= 0)
            return line.Fail("DT must be a positive number of seconds, got \"" + Excerpt(dtText) +
                             "\"");
        dt = *parsed;
    }
    // Held as a double until the limits are checked, since seconds divided by a tiny DT may be
    // more than a long can hold.
    double frames = 0;
    if (bySeconds) {
        const auto seconds = ParseQuotient(first);
        if (!seconds || *seconds < 0)
            return line.Fail("run needs SECONDS, got \"" + Excerpt(first) + "\"");
        // Rounds up, so at least SECONDS pass: `run 0.5 0.2` gives 2.5 and runs 3 frames. The
        // small subtraction absorbs division error: 0.07 / 0.01 comes out just above 7 and would
        // otherwise run 8 frames. `run 0` runs none.
        frames = std::ceil(*seconds / dt - 1e-9);
    } else {
        const auto count = ParseWhole<long>(first);
        if (!count || *count < 0)
            return line.Fail("frames needs a whole number N, got \"" + Excerpt(first) + "\"");
        frames = static_cast<double>(*count);
    }
    // A thousand frames for each second allowed. This is the limit that bites when DT is below
    // 0.001; above that, the limit on seconds is reached first.
    const double mostFrames = line.longestRun * 1000;
    // The 1e-9 lets a run of exactly the longest length through when frames * dt comes out a hair
    // above it.
    if (frames * dt > line.longestRun + 1e-9 || frames > mostFrames)
        return line.Fail(std::string(line.command.name) + " " + Excerpt(first) +
                         (dtText.empty() ? "" : " " + Excerpt(dtText)) + " runs more than " +
                         FormatNumber(line.longestRun) + " seconds or " + FormatNumber(mostFrames) +
                         " frames; split it into several commands");
    for (long i = 0, count = std::lround(frames); i < count; ++i) engine::Runtime::Get().Frame(dt);
    return true;
}

// `key`, `hold` and `release`: `act` on the key named by the rest of the line.
template <void (*act)(Key)>
bool KeyCommand(Line& line) {
    // The whole rest of the line is the key's name, so surplus words make the name unknown and no
    // End check is needed. Having the action as a template argument yields a plain function for
    // each key command, which is what a table entry holds.
    const std::string name = line.Text();
    const auto key = KeyFromName(name);
    if (!key) return line.Fail("unknown key \"" + Excerpt(name) + "\"");
    act(*key);
    return true;
}

// Without a path, prints the roots a player could see, with their shown children. With a path,
// prints that object even when it is hidden and says so in "shown".
bool Dump(Line& line) {
    Scene& scene = SceneManager::ActiveScene();
    const std::string path = line.Text();
    json j = {{"scene", scene.name()}, {"time", Number(Clock::Time())}};
    if (path.empty()) {
        json objects = json::array();
        for (std::size_t i = 0; i < scene.RootCount(); ++i) {
            const SceneObject& root = scene.Root(i);
            if (root.activeSelf() && !root.destroyPending())
                objects.push_back(DumpObject(root, root.name()));
        }
        j["objects"] = std::move(objects);
    } else {
        SceneObject* o = line.Object(path);
        if (!o) return false;
        // Takes the parents into account, unlike the activeSelf test used for roots and children:
        // an active object under a hidden parent is not shown.
        j["shown"] = o->activeInScene();
        j["object"] = DumpObject(*o, path);
    }
    // A braced pair whose first part is a string becomes an object in this JSON library, so this
    // is {"dump": ...} and not an array.
    WriteLine(line.out, json{{"dump", j}});
    return true;
}

bool DumpStore(Line& line) {
    if (!line.End()) return false;
    json entries = json::array();
    for (const auto& entry : Store().Entries()) {
        // ValueJson gives the kind and value, and the key is added to the same object.
        json e = ValueJson(entry.value);
        e["key"] = entry.key;
        entries.push_back(std::move(e));
    }
    WriteLine(line.out, json{{"store", entries}});
    return true;
}

bool DumpLog(Line& line) {
    // Checked before the lines are taken, so that `log x` fails without using up the captured
    // lines.
    if (!line.End()) return false;
    json lines = json::array();
    for (const auto& l : engine::EngineLog::TakeCaptured())
        lines.push_back({{"level", engine::LogLevelName(l.level)}, {"text", l.text}});
    WriteLine(line.out, json{{"log", lines}});
    return true;
}

// The online services when they are the scriptable fake (`--services fake`), else an error.
engine::FakeOnlineServices* Fake(Line& line) {
    // The cast is on a pointer, so another kind of service gives null instead of an exception. The
    // error is set here, and callers just return false.
    auto* fake =
        dynamic_cast<engine::FakeOnlineServices*>(&engine::Runtime::Get().services().online());
    if (!fake)
        line.Fail(std::string(line.command.name) +
                  " scripts the fake online services: run the session with --services fake");
    return fake;
}

bool OnlineLatency(Line& line) {
    engine::FakeOnlineServices* fake = Fake(line);
    if (!fake) return false;
    const std::string_view word = line.Word();
    const auto frames = ParseWhole<int>(word);
    if (!frames || *frames < 1 || *frames > 36000)
        return line.Fail("online-latency needs FRAMES, a whole number from 1 to 36000, got \"" +
                         Excerpt(word) + "\"");
    if (!line.End()) return false;
    // Set after the whole line has been checked, so a line that fails leaves the latency as it
    // was.
    fake->latencyFrames = *frames;
    return true;
}

// `online-fail` and `online-refuse`: the next TIMES calls of OPERATION fail with MESSAGE, as a
// plain error or as an authentication error.
template <bool refuse>
bool OnlineFailure(Line& line) {
    // One body for two commands: `refuse` picks the kind of error at compile time, and
    // line.command supplies the right name for the messages.
    engine::FakeOnlineServices* fake = Fake(line);
    if (!fake) return false;
    const std::string operation(line.Word());
    const auto& known = engine::FakeOnlineServices::kOperations;
    // A misspelt operation is refused here with the list of known ones; accepted, it would script
    // a failure that no call ever meets and the session would pass for the wrong reason.
    if (std::find(known.begin(), known.end(), operation) == known.end()) {
        std::string names;
        for (std::string_view name : known)
            names += (names.empty() ? "" : ", ") + std::string(name);
        return line.Fail(operation.empty() ? std::string(line.command.name) + " needs " +
                                                 std::string(line.command.usage)
                                           : "unknown online operation \"" + Excerpt(operation) +
                                                 "\"; the operations are " + names);
    }
    const std::string_view timesText = line.Word();
    // Stays empty for "always", and is otherwise the number of calls to fail. Zero is accepted, as
    // it is how a script ends earlier failures.
    std::optional<int> times;
    if (timesText != "always") {
        times = ParseWhole<int>(timesText);
        if (!times || *times < 0)
            return line.Fail(std::string(line.command.name) +
                             " needs TIMES, a whole number (0 or more) or \"always\", got \"" +
                             Excerpt(timesText) + "\"");
    }
    std::string message = line.Text();
    // The message is optional. Without one, `online-fail UpdatePlayerName 1` fails with
    // "UpdatePlayerName failed".
    if (message.empty()) message = operation + " failed";
    if (refuse)
        fake->Refuse(operation, message, times);
    else
        fake->Fail(operation, message, times);
    return true;
}

bool OnlineCalls(Line& line) {
    engine::FakeOnlineServices* fake = Fake(line);
    // The end of the line is checked before NewCalls, so a malformed line does not use up the
    // calls it would have printed.
    if (!fake || !line.End()) return false;
    json calls = json::array();
    for (const auto& call : fake->NewCalls()) {
        json c = {{"operation", call.operation}, {"frame", call.frame}};
        if (!call.leaderboardId.empty()) c["leaderboardId"] = call.leaderboardId;
        // Chosen by the operation and not by the value, so a score of 0 is still printed. The name
        // below works the same way and is printed even when empty.
        if (call.operation == "AddPlayerScore") c["score"] = call.score;
        if (call.operation == "UpdatePlayerName") c["name"] = call.text;
        // Offset and limit are optional in the call itself, so they are printed when the game
        // passed them, zero included.
        if (call.offset) c["offset"] = *call.offset;
        if (call.limit) c["limit"] = *call.limit;
        calls.push_back(std::move(c));
    }
    WriteLine(line.out, json{{"calls", calls}});
    return true;
}

// Every session command. A new command is one entry here (its name, its arguments as the help
// and the "needs" error name them, one sentence of help, its handler); `quizworld session
// --help` lists it, and a test checks that docs/sessions.md describes it too.
constexpr Command kCommands[] = {
    {"scene", "NAME", "load a scene by name (at once)",
     [](Line& line) {
         const std::string name = line.Text();
         if (!SceneManager::HasScene(name))
             return line.Fail("unknown scene \"" + Excerpt(name) + "\"");
         // The load is done when this returns, so the next line of the script can address the new
         // scene's objects without running a frame first.
         engine::Runtime::Get().LoadSceneNow(name);
         return true;
     }},
    {"frames", "N [DT]", "run N frames of DT seconds (default 1/60; 1/30 or 0.02 are fine)",
     [](Line& line) { return RunFrames(line, false); }},
    {"run", "SECONDS [DT]", "run frames of DT until SECONDS of unscaled time have passed",
     [](Line& line) { return RunFrames(line, true); }},
    {"click", "PATH", "press the button at PATH as a player would (in the next frame)",
     [](Line& line) {
         // The path is the whole rest of the line, so a name with spaces in it can be clicked.
         const std::string path = line.Text();
         SceneObject* o = line.Object(path);
         if (!o) return false;
         auto* button = o->GetComponent<Button>();
         if (!button) return line.Fail("\"" + path + "\" is not a button");
         button->Press();
         return true;
     }},
    {"type", "PATH TEXT...", "set the text of the input field at PATH as the player typed it",
     [](Line& line) {
         // The path is one word here, unlike in `click`, because what follows it is the text.
         // `type PATH` with nothing after it hands the field an empty text.
         const std::string path(line.Word());
         SceneObject* o = line.Object(path);
         if (!o) return false;
         auto* field = o->GetComponent<InputField>();
         if (!field) return line.Fail("\"" + path + "\" is not an input field");
         field->Type(line.Text());
         return true;
     }},
    {"pointer", "", "a primary-pointer press in the next frame",
     [](Line& line) {
         if (!line.End()) return false;
         engine::ScriptedInput::PressPointer();
         return true;
     }},
    {"key", "NAME", "a key that goes down in the next frame and is released after it",
     KeyCommand<engine::ScriptedInput::TapKey>},
    {"hold", "NAME", "hold a key down from the next frame on",
     KeyCommand<engine::ScriptedInput::HoldKey>},
    {"release", "NAME", "let a held key go", KeyCommand<engine::ScriptedInput::ReleaseKey>},
    {"mouse", "DX DY", "the mouse moves by (DX, DY) window pixels (y up) before the next frame",
     [](Line& line) {
         const auto delta = line.Pair();
         // When Pair returns nothing it has set the error already, so the result is simply whether
         // there was a pair.
         if (delta) engine::ScriptedInput::MoveMouse(*delta);
         return delta.has_value();
     }},
    {"axis", "NAME VALUE", "hold a named input axis (\"Horizontal\", \"Vertical\") at VALUE",
     [](Line& line) {
         const std::string name(line.Word());
         const auto value = ParseQuotient(line.Word());
         if (name.empty() || !value) return line.NeedsUsage();
         // Checked before the axis is set, so a surplus word fails without moving it.
         if (!line.End()) return false;
         engine::ScriptedInput::SetAxis(name, static_cast<float>(*value));
         return true;
     }},
    {"joystick", "X Y",
     "hold the first shown on-screen joystick at deflection (X, Y)\n"
     "until the next joystick; joystick 0 0 lets it go",
     [](Line& line) {
         const auto deflection = line.Pair();
         if (!deflection) return false;
         Scene& scene = SceneManager::ActiveScene();
         // Looked for when the command runs, so the scene holding the joystick must be loaded and
         // showing it by then.
         Joystick* joystick = engine::FirstShownJoystick(scene);
         if (!joystick) return line.Fail("no shown joystick in scene \"" + scene.name() + "\"");
         engine::HoldJoystick(*joystick, *deflection);
         return true;
     }},
    {"net", "none|carrier|local", "the platform's network reachability from now on",
     [](Line& line) {
         const std::string mode = line.Text();
         const auto reachability = engine::ReachabilityNamed(mode);
         if (!reachability)
             return line.Fail("net needs none, carrier or local, got \"" + Excerpt(mode) + "\"");
         // Set on the runtime and not on the scene.
         engine::Runtime::Get().SetReachability(*reachability);
         return true;
     }},
    {"dump", "[PATH]", "print what a player would see of the scene or a subtree", Dump},
    {"store", "", "print every key of the save-data store with kind and value", DumpStore},
    {"log", "", "print the engine log lines since the last log", DumpLog},
    {"online-latency", "FRAMES",
     "the fake online services answer each call FRAMES frames after it (--services fake)",
     OnlineLatency},
    {"online-fail", "OPERATION TIMES|always [MESSAGE...]",
     "the next TIMES calls of OPERATION fail with MESSAGE (0: none from now on)",
     OnlineFailure<false>},
    {"online-refuse", "OPERATION TIMES|always [MESSAGE...]",
     "the same as an authentication error, as a refused sign-in", OnlineFailure<true>},
    {"online-calls", "", "print the calls made to the fake online services since the last one",
     OnlineCalls},
};
}  // namespace

void SessionRunner::AddDescriber(Describer describe) {
    // Describers are asked in the order they were added, after the built-in descriptions, and
    // serve all runners. Add one before running the script whose dumps need it.
    Describers().push_back(std::move(describe));
}

// The 26 is the column where the summaries start. With the indent of 2 and a space before the
// summary, a synopsis of up to 23 characters shares its line; a longer one, such as that of
// `online-fail`, gets a line of its own.
std::string SessionRunner::Help() {
    return "usage: quizworld session FILE|- [OPTIONS]   (the OPTIONS are in quizworld --help)\n"
           "runs a script headless and prints one JSON object per output line "
           "(docs/sessions.md);\n"
           "one command a line, blank lines and lines starting with # are skipped:\n" +
           HelpList(std::span(kCommands), 26);
}

// The same texts as in the help, in table order, so a test can compare them with the
// documentation.
std::vector<std::string> SessionRunner::CommandSynopses() {
    std::vector<std::string> synopses;
    for (const Command& c : kCommands) synopses.push_back(c.Synopsis());
    return synopses;
}

// Runs one line and returns false with `error` set when it fails. Blank lines and comments count
// as success and leave `error` alone. A # begins a comment just at the start of a line; after a
// command it belongs to the arguments.
bool SessionRunner::RunLine(std::string_view rawLine, std::string& error) {
    std::string_view rest = TrimSpace(rawLine);
    if (rest.empty() || rest.front() == '#') return true;
    // Takes the command's name off `rest`, so what goes into the Line below is the arguments
    // alone.
    const std::string_view name = NextWord(rest);
    const Command* command = FindEntry(std::span(kCommands), name);
    if (!command) {
        error = "unknown command \"" + Excerpt(name) + "\"";
        return false;
    }
    // Filled by position, so the values must keep the order of Line's members. The entry comes
    // from a constant table and stays valid for the whole run.
    Line line{*command, rest, out_, longestRun_, error};
    return command->run(line);
}

// Returns 0 when the script reaches its end and 2 at the first line that fails. Later lines are
// not run, since they would act on a state the script did not expect. An empty script succeeds.
int SessionRunner::Run(std::istream& script, std::string_view scriptName) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        // Counts blank lines and comments too, so the number matches what an editor shows.
        ++number;
        std::string error;
        if (!RunLine(line, error)) {
            // The failure goes to both outputs: as JSON for a program reading the results, and on
            // stderr as "script:line: message" for a person.
            WriteLine(out_, json{{"error", error}, {"line", number}});
            // The name is a view that need not end in a zero, so its length is passed along with
            // it.
            std::fprintf(stderr, "%.*s:%d: %s\n", static_cast<int>(scriptName.size()),
                         scriptName.data(), number, error.c_str());
            out_.flush();
            return 2;
        }
    }
    out_.flush();
    return 0;
}

}  // namespace qw::app
