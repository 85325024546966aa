#pragma once

#include <string>

#include "platform/MediaProbe.h"

// What the quiz accepts as a picture, a sound or a video, judged on the media probe's answer.
// Each returns what is wrong, naming the file as `shown`, or an empty string when it is fine.
namespace qw {

// A PNG picture.
std::string PictureProblem(const MediaInfo& info, const std::string& shown);
// A WAV file of PCM samples the mixer plays, with a length.
std::string SoundProblem(const MediaInfo& info, const std::string& shown);
// A video file of a known kind (by its name) whose pictures decode, with a length.
std::string VideoProblem(const MediaInfo& info, const std::string& shown);

}  // namespace qw
