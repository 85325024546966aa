#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// Decodes a video file's picture track with the ffmpeg libraries into RGBA frames at the clip's
// own size, for the picture that belongs to a moment of the clip.
namespace qw::engine {

// One picture, rows from the top, 4 bytes (R, G, B, A) a pixel.
struct VideoFrame {
    int width = 0, height = 0;
    double time = 0;  // seconds into the clip at which it is shown
    std::vector<std::uint8_t> rgba;
    // Grows with every new picture, so a texture knows when to take it up.
    std::uint64_t serial = 0;
};

class VideoDecoder {
  public:
    // nullptr with `error` saying why when the file cannot be opened or has no picture track.
    static std::unique_ptr<VideoDecoder> Open(const std::string& path, std::string& error);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }
    // Seconds, as the file states it; 0 when it does not.
    double duration() const noexcept { return duration_; }

    // The picture shown `seconds` into the clip: the last one that starts at or before it (the
    // first one before the clip starts, the last one after it ends). Decodes forward from the
    // picture shown before, and seeks for a moment behind it or far ahead. nullptr when the file
    // yields no picture at all.
    const VideoFrame* FrameAt(double seconds);

  private:
    VideoDecoder() = default;
    // Decodes the next picture into `frame`; false at the end of the track or on a broken one.
    bool DecodeNext(AVFrame* frame);
    void Seek(double seconds);
    double SecondsOf(const AVFrame* frame) const;
    void Convert(const AVFrame* frame);

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* shown_ = nullptr;  // the picture of the last FrameAt
    AVFrame* ahead_ = nullptr;  // the one after it, decoded but not yet due
    SwsContext* scaler_ = nullptr;
    int stream_ = -1;
    int width_ = 0, height_ = 0;
    double duration_ = 0, timeBase_ = 0, startTime_ = 0;
    bool hasShown_ = false, hasAhead_ = false, draining_ = false, ended_ = false;
    bool shownIsFirst_ = false;  // the shown picture is the first since opening or seeking
    VideoFrame frame_;
};

}  // namespace qw::engine
