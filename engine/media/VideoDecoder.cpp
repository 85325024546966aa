/*
 * Finds the picture for a moment of a clip by keeping two decoded frames: the one on show and the
 * one after it. FrameAt seeks when the moment is out of reach, then pulls pictures through
 * DecodeNext until the waiting one starts after that moment, and Convert turns just the last one
 * taken into RGBA. SecondsOf and Seek translate between clip seconds and the track's own ticks,
 * which may not start at 0.
 */
#include "engine/media/VideoDecoder.h"

#include "engine/media/AvInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <utility>

namespace qw::engine {

namespace {
// A moment further ahead than this is reached by seeking rather than decoding every picture up
// to it.
constexpr double kSeekAhead = 2.0;
}  // namespace

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& path, std::string& error) {
    // Each early return below destroys `d`, and its destructor frees whatever was opened up to
    // that point.
    std::unique_ptr<VideoDecoder> d(new VideoDecoder());
    const AVCodec* codec = nullptr;
    if (const std::string problem =
            OpenAvInput(path, AVMEDIA_TYPE_VIDEO, d->format_, d->stream_, codec);
        !problem.empty()) {
        error = "cannot read the video " + path + ": " + problem;
        return nullptr;
    }
    if (d->stream_ < 0 || !codec) {
        error = "the video " + path + " has no picture track that can be decoded";
        return nullptr;
    }
    const AVStream* stream = d->format_->streams[d->stream_];
    std::string problem;
    d->codec_ = OpenAvDecoder(d->format_, d->stream_, codec, problem);
    if (!d->codec_) {
        error = "cannot start the decoder of the video " + path + ": " + problem;
        return nullptr;
    }
    d->width_ = d->codec_->width;
    d->height_ = d->codec_->height;
    if (d->width_ <= 0 || d->height_ <= 0) {
        error = "the video " + path + " does not say how large its pictures are";
        return nullptr;
    }
    d->timeBase_ = av_q2d(stream->time_base);
    if (stream->start_time != AV_NOPTS_VALUE)
        d->startTime_ = static_cast<double>(stream->start_time) * d->timeBase_;
    // The container's length, in AV_TIME_BASE units, goes before the track's, in ticks of its time
    // base. With neither stated, duration_ stays 0.
    if (d->format_->duration != AV_NOPTS_VALUE && d->format_->duration > 0)
        d->duration_ = static_cast<double>(d->format_->duration) / AV_TIME_BASE;
    else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        d->duration_ = static_cast<double>(stream->duration) * d->timeBase_;
    d->packet_ = av_packet_alloc();
    d->shown_ = av_frame_alloc();
    d->ahead_ = av_frame_alloc();
    if (!d->packet_ || !d->shown_ || !d->ahead_) {
        error = "out of memory for the video " + path;
        return nullptr;
    }
    return d;
}

VideoDecoder::~VideoDecoder() {
    // These calls accept null pointers, which a decoder given up halfway through Open still holds.
    sws_freeContext(scaler_);
    av_frame_free(&ahead_);
    av_frame_free(&shown_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
}

bool VideoDecoder::DecodeNext(AVFrame* frame) {
    while (!ended_) {
        const int received = avcodec_receive_frame(codec_, frame);
        if (received == 0) return true;
        // Anything but a request for more input ends the track. While draining there is no more
        // input to give, so that request ends it too.
        if (received != AVERROR(EAGAIN) || draining_) break;
        // The decoder wants more: the next packet of the picture track, or the end.
        while (true) {
            if (av_read_frame(format_, packet_) < 0) {
                // A null packet makes the decoder release the pictures it still holds back, so the
                // loop goes on receiving until those are out.
                draining_ = true;
                avcodec_send_packet(codec_, nullptr);
                break;
            }
            const bool ours = packet_->stream_index == stream_;
            const int sent = ours ? avcodec_send_packet(codec_, packet_) : -1;
            // The one packet is reused for each read, so its data is released here whichever track
            // it belongs to.
            av_packet_unref(packet_);
            // A damaged packet is skipped; the decoder picks up at the next good one.
            if (ours && sent == 0) break;
        }
    }
    ended_ = true;
    return false;
}

double VideoDecoder::SecondsOf(const AVFrame* frame) const {
    std::int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) ts = frame->pts;
    if (ts == AV_NOPTS_VALUE) return 0;
    return static_cast<double>(ts) * timeBase_ - startTime_;
}

void VideoDecoder::Seek(double seconds) {
    // Adds the track's start back before dividing into ticks: with a start of 1 s and a time base
    // of 1/90000, second 2 becomes tick 270000. The backward flag lands on a key picture at or
    // before the target, and FrameAt decodes forward from there.
    const auto target =
        static_cast<std::int64_t>(std::llround((std::max(0.0, seconds) + startTime_) / timeBase_));
    if (av_seek_frame(format_, stream_, target, AVSEEK_FLAG_BACKWARD) < 0)
        avformat_seek_file(format_, stream_, INT64_MIN, target, target, 0);
    // Drops pictures from the old position and ends draining; without it the decoder would take no
    // packets after the end was reached.
    avcodec_flush_buffers(codec_);
    hasShown_ = hasAhead_ = draining_ = ended_ = false;
}

void VideoDecoder::Convert(const AVFrame* frame) {
    // Reuses the scaler while the picture's size and pixel format stay the same and makes a new
    // one when they change. The output keeps the size read in Open.
    scaler_ = sws_getCachedContext(scaler_, frame->width, frame->height,
                                   static_cast<AVPixelFormat>(frame->format), width_, height_,
                                   AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_) return;
    frame_.width = width_;
    frame_.height = height_;
    frame_.rgba.resize(static_cast<std::size_t>(width_) * height_ * 4);
    std::uint8_t* planes[4] = {frame_.rgba.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {width_ * 4, 0, 0, 0};
    sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, planes, strides);
    frame_.time = SecondsOf(frame);
    ++frame_.serial;
}

const VideoFrame* VideoDecoder::FrameAt(double seconds) {
    if (hasShown_) {
        // Nothing comes before the first picture, nor after the last one.
        const bool behind = seconds < frame_.time && !shownIsFirst_;
        // From a picture at 3 s, a moment at 4.9 s is reached by decoding and one at 5.5 s by
        // seeking. Once the track has ended with nothing waiting, the last picture is on show, and
        // a seek would merely decode the ending again.
        const bool farAhead = seconds > frame_.time + kSeekAhead && !(ended_ && !hasAhead_);
        if (behind || farAhead) Seek(seconds);
    }
    bool changed = false;
    while (true) {
        if (!hasAhead_) {
            if (!DecodeNext(ahead_)) break;
            hasAhead_ = true;
        }
        // With nothing shown yet, the first picture is taken even if it starts after the moment.
        // With pictures at 0, 0.04 and 0.08 s, asking for 0.05 s takes the first two and leaves
        // the third waiting.
        if (hasShown_ && SecondsOf(ahead_) > seconds) break;
        std::swap(shown_, ahead_);
        shownIsFirst_ = !hasShown_;
        hasShown_ = true;
        hasAhead_ = false;
        changed = true;
    }
    if (!hasShown_) return nullptr;
    if (changed) Convert(shown_);
    // Points at the decoder's own frame, which a later call overwrites. The serial is still 0 if
    // no picture could be converted.
    return frame_.serial > 0 ? &frame_ : nullptr;
}

}  // namespace qw::engine
