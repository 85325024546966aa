#include "engine/text/TextModule.h"

#include <SDL_ttf.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "engine/window/Font.h"
#include "engine/window/TextLayout.h"

namespace {

std::mutex gMutex;
std::unique_ptr<qw::engine::FontSet> gFonts;
std::string gFailure;  // why the fonts cannot be used; set once

qw::engine::FontSet* Fonts() {
    if (gFonts || !gFailure.empty()) return gFonts.get();
    // The font library counts its users: a window's start and end leave this one open.
    if (TTF_Init() != 0) {
        gFailure = std::string("cannot start the font library: ") + TTF_GetError();
        return nullptr;
    }
    try {
        gFonts = std::make_unique<qw::engine::FontSet>();
    } catch (const std::exception& e) {
        gFailure = e.what();
    }
    return gFonts.get();
}

}  // namespace

extern "C" int quizworld_measure_text(const char* text, int pixelSize, int bold, float width,
                                      int wrap, QuizworldTextMeasure* out, char* error,
                                      unsigned long errorSize) {
    std::lock_guard lock(gMutex);
    qw::engine::FontSet* fonts = Fonts();
    if (!fonts) {
        if (error && errorSize > 0) std::snprintf(error, errorSize, "%s", gFailure.c_str());
        return -1;
    }
    // Sizes a run no longer uses would pile up otherwise.
    if (fonts->size() > 32) fonts->Clear();
    qw::engine::Font& font = fonts->Get(pixelSize, bold != 0);
    const std::vector<qw::TextRun> runs{{text ? text : "", qw::Color::White()}};
    const qw::engine::TextLayoutResult layout =
        qw::engine::LayOutText(runs, font, {0, 0, width, 0}, qw::TextAlign::TopLeft, wrap != 0);
    out->lines = layout.lines;
    out->height = font.height();
    out->lineSkip = font.lineSkip();
    return 0;
}
