#pragma once

#include "platform/MediaProbe.h"

// The door of the media module (quizworld-media.so, engine/runtime/Modules.h): the program looks
// this function up by name when it first probes a file, so the ffmpeg libraries and libpng load
// only then. The window links the module directly for its video decoder.
extern "C" void quizworld_probe_media(const char* path, qw::MediaInfo* info);
