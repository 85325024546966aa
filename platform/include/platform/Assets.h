#pragma once

#include <memory>
#include <string>

// Media the scenes and the content refer to. Held as shared pointers; an empty pointer is "not
// set".
namespace qw {

struct SpriteAsset {
    std::string path;  // file the sprite is drawn from
    int width = 0, height = 0;
    // Picture pixels along every edge that keep their size when the sprite is stretched on the
    // screen (a 9-slice panel: corners kept, edges stretched one way, the middle both); 0: none.
    int border = 0;
};
struct AudioClipAsset {
    std::string path;
    float length = 0;  // seconds
};
struct VideoClipAsset {
    std::string path;
    float length = 0;  // seconds
};

using Sprite = std::shared_ptr<const SpriteAsset>;
using AudioClip = std::shared_ptr<const AudioClipAsset>;
using VideoClip = std::shared_ptr<const VideoClipAsset>;

}  // namespace qw
