#pragma once

// The door of the text module (quizworld-text.so, engine/runtime/Modules.h): it sets text with
// the window's own fonts and line breaking (engine/window/Font, TextLayout), so a headless run
// counts the lines of a text exactly as a window draws them. The program looks the function up
// by name when it first measures a text, so the font libraries load only then.
struct QuizworldTextMeasure {
    int lines;     // the lines the text takes
    int height;    // pixels of one line
    int lineSkip;  // pixels from one line's top to the next one's
};

// Sets the UTF-8 `text` (no mark-up) in DejaVu Sans (bold when `bold`) at `pixelSize`, wrapped
// at spaces to `width` pixels when `wrap`. 0 on success; otherwise -1 with a message in `error`
// (at most `errorSize` bytes, ending in 0).
extern "C" int quizworld_measure_text(const char* text, int pixelSize, int bold, float width,
                                      int wrap, QuizworldTextMeasure* out, char* error,
                                      unsigned long errorSize);
