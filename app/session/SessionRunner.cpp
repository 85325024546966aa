#include "app/session/SessionRunner.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/runtime/EngineLog.h"
#include "engine/runtime/JoystickInput.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/ScriptedInput.h"
#include "platform/Camera.h"
#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/Input.h"
#include "platform/Joystick.h"
#include "platform/Physics2D.h"
#include "platform/Physics3D.h"
#include "platform/Scene.h"
#include "platform/Sprites.h"
#include "platform/Store.h"
#include "platform/Ui.h"

namespace qw::app {
namespace {
using nlohmann::json;

constexpr double kDefaultDelta = 1.0 / 60.0;

std::vector<SessionRunner::Describer>& Describers() {
    static std::vector<SessionRunner::Describer> describers;
    return describers;
}

std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

// Splits off the first word of `rest`.
std::string_view NextWord(std::string_view& rest) {
    const auto start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    const auto end = rest.find_first_of(" \t");
    std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    return word;
}

bool ParseNumber(std::string_view text, double& value) {
    // "1/60" is allowed for frame deltas.
    if (auto slash = text.find('/'); slash != std::string_view::npos) {
        double a = 0, b = 0;
        if (!ParseNumber(text.substr(0, slash), a) || !ParseNumber(text.substr(slash + 1), b) ||
            b == 0)
            return false;
        value = a / b;
        return true;
    }
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(value);
}

bool ParseCount(std::string_view text, long& value) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size() && value >= 0;
}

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
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return json::parse(std::string_view(buffer, static_cast<std::size_t>(r.ptr - buffer)));
}

bool DescribeUi(const Component& c, json& out) {
    if (auto* label = dynamic_cast<const TextLabel*>(&c)) {
        out["label"] = {{"text", label->text()}, {"color", Hex(label->color())}};
        return true;
    }
    if (auto* image = dynamic_cast<const Image*>(&c)) {
        json j = {{"color", Hex(image->color())}, {"fill", Number(image->fillAmount())}};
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
        json parameters = json::object();
        for (const auto& [name, value] : animator->parameters()) {
            if (const bool* b = std::get_if<bool>(&value)) {
                parameters[name] = *b;
            } else {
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
        if (const CameraFraming* framing = follow->framing())
            j["offset"] = VectorJson(framing->framingOffset());
        out["followCamera"] = j;
        return true;
    }
    return false;
}

json ValueJson(const SaveStore::Value& value) {
    if (auto* i = std::get_if<std::int32_t>(&value)) return {{"kind", "int"}, {"value", *i}};
    if (auto* f = std::get_if<float>(&value)) return {{"kind", "float"}, {"value", Number(*f)}};
    return {{"kind", "string"}, {"value", std::get<std::string>(value)}};
}

void RunFrames(long count, double dt) {
    for (long i = 0; i < count; ++i) engine::Runtime::Get().Frame(dt);
}

// Texts from the script, the scene or the save file may hold any bytes: a byte that is not UTF-8
// is written as U+FFFD, so every line stays valid JSON.
void WriteLine(std::ostream& out, const json& line) {
    out << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
}
}  // namespace

void SessionRunner::AddDescriber(Describer describe) {
    Describers().push_back(std::move(describe));
}

json SessionRunner::DumpObject(const SceneObject& object, const std::string& path) const {
    json j = {{"name", object.name()}, {"path", path}};
    for (const auto& component : object.components()) {
        if (!component->enabled() || component->destroyPending()) continue;
        if (DescribeUi(*component, j) || DescribeView(*component, j)) continue;
        for (const auto& describe : Describers())
            if (describe(*component, j)) break;
    }
    json children = json::array();
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        const SceneObject& child = object.Child(i);
        if (!child.activeSelf() || child.destroyPending()) continue;
        children.push_back(DumpObject(child, path + "/" + child.name()));
    }
    if (!children.empty()) j["children"] = std::move(children);
    return j;
}

bool SessionRunner::RunLine(std::string_view rawLine, std::string& error) {
    const std::string line = Trim(rawLine);
    if (line.empty() || line.front() == '#') return true;
    std::string_view rest = line;
    const std::string command(NextWord(rest));
    auto& runtime = engine::Runtime::Get();
    Scene& scene = SceneManager::ActiveScene();

    auto requireObject = [&](std::string_view path) -> SceneObject* {
        if (path.empty()) {
            error = command + " needs a PATH";
            return nullptr;
        }
        SceneObject* o = SceneManager::ActiveScene().Find(path);
        if (!o) error = "no object at \"" + Excerpt(path) + "\" in scene \"" + scene.name() + "\"";
        return o;
    };
    auto optionalDelta = [&](std::string_view text, double& dt) {
        dt = kDefaultDelta;
        if (text.empty()) return true;
        if (!ParseNumber(text, dt) || dt <= 0) {
            error = "DT must be a positive number of seconds, got \"" + Excerpt(text) + "\"";
            return false;
        }
        return true;
    };
    auto noMore = [&](std::string_view extra) {
        if (Trim(extra).empty()) return true;
        error = command + ": unexpected \"" + Excerpt(Trim(extra)) + "\"";
        return false;
    };

    if (command == "scene") {
        const std::string name = Trim(rest);
        if (!SceneManager::HasScene(name)) {
            error = "unknown scene \"" + Excerpt(name) + "\"";
            return false;
        }
        runtime.LoadSceneNow(name);
        return true;
    }
    if (command == "frames" || command == "run") {
        const std::string_view first = NextWord(rest);
        const std::string_view dtText = NextWord(rest);
        if (!noMore(rest)) return false;
        double dt;
        if (!optionalDelta(dtText, dt)) return false;
        double frames = 0;
        if (command == "frames") {
            long count;
            if (!ParseCount(first, count)) {
                error = "frames needs a whole number N, got \"" + Excerpt(first) + "\"";
                return false;
            }
            frames = static_cast<double>(count);
        } else {
            double seconds;
            if (!ParseNumber(first, seconds) || seconds < 0) {
                error = "run needs SECONDS, got \"" + Excerpt(first) + "\"";
                return false;
            }
            frames = std::ceil(seconds / dt - 1e-9);
        }
        // A slip of the keyboard must not run for days; the count is bounded too, as DT may be
        // tiny.
        const double mostFrames = longestRun_ * 1000;
        if (frames * dt > longestRun_ + 1e-9 || frames > mostFrames) {
            error = command + " " + Excerpt(first) + (dtText.empty() ? "" : " " + Excerpt(dtText)) +
                    " runs more than " + FormatNumber(longestRun_) + " seconds or " +
                    FormatNumber(mostFrames) + " frames; split it into several commands";
            return false;
        }
        const long count = std::lround(frames);
        RunFrames(count, dt);
        return true;
    }
    if (command == "click") {
        const std::string path = Trim(rest);
        SceneObject* o = requireObject(path);
        if (!o) return false;
        auto* button = o->GetComponent<Button>();
        if (!button) {
            error = "\"" + path + "\" is not a button";
            return false;
        }
        button->Press();
        return true;
    }
    if (command == "type") {
        const std::string path(NextWord(rest));
        SceneObject* o = requireObject(path);
        if (!o) return false;
        auto* field = o->GetComponent<InputField>();
        if (!field) {
            error = "\"" + path + "\" is not an input field";
            return false;
        }
        std::string text = Trim(rest);
        field->Type(std::move(text));
        return true;
    }
    if (command == "pointer") {
        if (!noMore(rest)) return false;
        engine::ScriptedInput::PressPointer();
        return true;
    }
    if (command == "mouse") {
        const std::string_view xText = NextWord(rest);
        const std::string_view yText = NextWord(rest);
        double x, y;
        if (!ParseNumber(xText, x) || !ParseNumber(yText, y) || !noMore(rest)) {
            if (error.empty()) error = "mouse needs DX DY";
            return false;
        }
        engine::ScriptedInput::MoveMouse({static_cast<float>(x), static_cast<float>(y)});
        return true;
    }
    if (command == "key" || command == "hold" || command == "release") {
        const std::string name = Trim(rest);
        auto key = KeyFromName(name);
        if (!key) {
            error = "unknown key \"" + Excerpt(name) + "\"";
            return false;
        }
        if (command == "key") engine::ScriptedInput::TapKey(*key);
        if (command == "hold") engine::ScriptedInput::HoldKey(*key);
        if (command == "release") engine::ScriptedInput::ReleaseKey(*key);
        return true;
    }
    if (command == "axis") {
        const std::string name(NextWord(rest));
        const std::string_view valueText = NextWord(rest);
        double value;
        if (name.empty() || !ParseNumber(valueText, value) || !noMore(rest)) {
            if (error.empty()) error = "axis needs NAME VALUE";
            return false;
        }
        engine::ScriptedInput::SetAxis(name, static_cast<float>(value));
        return true;
    }
    if (command == "joystick") {
        const std::string_view xText = NextWord(rest);
        const std::string_view yText = NextWord(rest);
        double x, y;
        if (!ParseNumber(xText, x) || !ParseNumber(yText, y) || !noMore(rest)) {
            if (error.empty()) error = "joystick needs X Y";
            return false;
        }
        Joystick* joystick = engine::FirstShownJoystick(scene);
        if (!joystick) {
            error = "no shown joystick in scene \"" + scene.name() + "\"";
            return false;
        }
        engine::HoldJoystick(*joystick, {static_cast<float>(x), static_cast<float>(y)});
        return true;
    }
    if (command == "net") {
        const std::string mode = Trim(rest);
        if (mode == "none") {
            runtime.SetReachability(NetworkReachability::NotReachable);
        } else if (mode == "carrier") {
            runtime.SetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
        } else if (mode == "local") {
            runtime.SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        } else {
            error = "net needs none, carrier or local, got \"" + Excerpt(mode) + "\"";
            return false;
        }
        return true;
    }
    if (command == "dump") {
        const std::string path = Trim(rest);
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
            SceneObject* o = requireObject(path);
            if (!o) return false;
            j["shown"] = o->activeInScene();
            j["object"] = DumpObject(*o, path);
        }
        WriteLine(out_, json{{"dump", j}});
        return true;
    }
    if (command == "store") {
        if (!noMore(rest)) return false;
        json entries = json::array();
        for (const auto& entry : Store().Entries()) {
            json e = ValueJson(entry.value);
            e["key"] = entry.key;
            entries.push_back(std::move(e));
        }
        WriteLine(out_, json{{"store", entries}});
        return true;
    }
    if (command == "log") {
        if (!noMore(rest)) return false;
        json lines = json::array();
        for (const auto& l : engine::EngineLog::TakeCaptured())
            lines.push_back({{"level", engine::LogLevelName(l.level)}, {"text", l.text}});
        WriteLine(out_, json{{"log", lines}});
        return true;
    }
    error = "unknown command \"" + Excerpt(command) + "\"";
    return false;
}

int SessionRunner::Run(std::istream& script, std::string_view scriptName) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        ++number;
        std::string error;
        if (!RunLine(line, error)) {
            WriteLine(out_, json{{"error", error}, {"line", number}});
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
