/*
 * Media files are opened through FFmpeg in two steps: OpenAvInput opens the container and picks a
 * stream, then OpenAvDecoder builds a decoder from that stream and codec. Both report failure as
 * text. While an AvLogCapture lives, the log callback stores the thread's latest error line in it,
 * and Explain appends that line to a message.
 */
#include "engine/media/AvInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <mutex>

namespace qw::engine {

namespace {
// Thread-local, so lines logged on another thread do not reach this thread's capture.
thread_local AvLogCapture* tCapture = nullptr;
}  // namespace

void AvLogLine(void* context, int level, const char* format, va_list args) {
    // FFmpeg leaves level filtering to the installed callback; higher numbers are less severe.
    if (level > av_log_get_level()) return;
    AvLogCapture* capture = tCapture;
    if (!capture) {
        av_log_default_callback(context, level, format, args);
        return;
    }
    if (level > AV_LOG_ERROR) return;
    char line[512];
    int prefix = 1;
    av_log_format_line2(context, level, format, args, line, sizeof line, &prefix);
    std::string text = line;
    // The line starts with the logging part's name in brackets: the reader knows the file.
    if (text.starts_with('[')) {
        // For example, "[mov @ 0x1] moov atom not found" keeps only "moov atom not found".
        if (const auto close = text.find("] "); close != std::string::npos)
            text.erase(0, close + 2);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    capture->last_ = std::move(text);
}

AvLogCapture::AvLogCapture() : outer_(tCapture) {
    static std::once_flag once;
    std::call_once(once, [] {
        // The libraries' own chatter about recoverable stream details is not for players.
        av_log_set_level(AV_LOG_ERROR);
        // The callback is process-wide and stays installed after the capture ends; with no capture
        // it falls back to the default one.
        av_log_set_callback(AvLogLine);
    });
    tCapture = this;
}

AvLogCapture::~AvLogCapture() {
    // Restoring the outer capture lets captures nest, provided they end in reverse order on the
    // thread that made them.
    tCapture = outer_;
}

std::string AvLogCapture::Explain(const std::string& message) const {
    return last_.empty() ? message : message + " (" + last_ + ")";
}

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

std::string OpenAvInput(const std::string& path, AVMediaType type, AVFormatContext*& format,
                        int& stream, const AVCodec*& codec, const AVInputFormat* known,
                        long probeBytes) {
    stream = -1;
    codec = nullptr;
    format = avformat_alloc_context();
    if (!format) return AvError(AVERROR(ENOMEM));
    if (probeBytes > 0) {
        format->probesize = probeBytes;
        // Nor are a sound's samples searched for another codec hidden in them (S/PDIF): the
        // search reads the whole file, over and over.
        format->max_probe_packets = 0;
    }
    // On failure FFmpeg frees the context and nulls the pointer. After a later failure the context
    // is still open, and closing it falls to the caller.
    int result = avformat_open_input(&format, path.c_str(), known, nullptr);
    if (result < 0) return AvError(result);
    result = avformat_find_stream_info(format, nullptr);
    if (result < 0) return AvError(result);
    stream = av_find_best_stream(format, type, -1, -1, &codec, 0);
    // A missing stream is not reported as an error: the returned text is empty, so callers must
    // check for a negative stream.
    if (stream < 0) codec = nullptr;
    return {};
}

AVCodecContext* OpenAvDecoder(AVFormatContext* format, int stream, const AVCodec* codec,
                              std::string& error) {
    AVCodecContext* context = avcodec_alloc_context3(codec);
    int result = 0;
    // Only avcodec_open2 sets the result; a failed allocation or parameter copy leaves it at 0 and
    // gives the out-of-memory text.
    if (!context || avcodec_parameters_to_context(context, format->streams[stream]->codecpar) < 0 ||
        (result = avcodec_open2(context, codec, nullptr)) < 0) {
        error = result < 0 ? AvError(result) : "out of memory";
        avcodec_free_context(&context);
        return nullptr;
    }
    return context;
}

}  // namespace qw::engine
