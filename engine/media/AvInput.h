#pragma once

#include <string>

extern "C" {
#include <libavutil/avutil.h>
}

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVInputFormat;

// Opening a media file with the ffmpeg libraries, shared by the video decoder and the media
// probe so both read a file the same way.
namespace qw::engine {

// The text of an ffmpeg error code.
std::string AvError(int code);

// Collects the error lines the libraries log while it lives, so a failure can say why (an open
// that fails only reports "Invalid data found"; its log line names the bad field). Lines on
// other threads, or while no capture lives, go to stderr as before.
class AvLogCapture {
  public:
    AvLogCapture();
    ~AvLogCapture();
    AvLogCapture(const AvLogCapture&) = delete;
    AvLogCapture& operator=(const AvLogCapture&) = delete;

    // The last error line logged, without its trailing newline; empty when none was. The last
    // one names the failure; those before it are often the libraries guessing at the format.
    const std::string& last() const noexcept { return last_; }
    // `message`, followed by the last logged line in parentheses when there is one.
    std::string Explain(const std::string& message) const;

  private:
    friend void AvLogLine(void*, int, const char*, va_list);
    std::string last_;
    AvLogCapture* outer_;
};

// An opened file with its stream information read, and the best track of `type`: `stream` is
// its index, `codec` the decoder the libraries pick for it (nullptr when there is none, or no
// such track). Returns an empty string, or what went wrong; `format` must be closed by the
// caller with avformat_close_input either way. A `known` container skips guessing it again;
// `probeBytes` (when above 0) bounds what is read to learn the tracks' details.
std::string OpenAvInput(const std::string& path, AVMediaType type, AVFormatContext*& format,
                        int& stream, const AVCodec*& codec, const AVInputFormat* known = nullptr,
                        long probeBytes = 0);

// A decoder context for track `stream` of `format`, opened; nullptr with `error` set on failure.
AVCodecContext* OpenAvDecoder(AVFormatContext* format, int stream, const AVCodec* codec,
                              std::string& error);

}  // namespace qw::engine
