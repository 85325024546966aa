#include "engine/media/AvInput.h"
#include "engine/media/MediaModule.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <SDL2/SDL_audio.h>
#include <SDL2/SDL_error.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace qw {

namespace {
using engine::AvError;
using engine::AvLogCapture;

constexpr std::array<unsigned char, 8> kPngSignature = {0x89, 'P',  'N',  'G',
                                                        '\r', '\n', 0x1a, '\n'};
// No sound format goes above this; a higher rate is a broken header (such as a byte rate that
// wrapped round to 0), and the mixer refuses to convert it.
constexpr int kHighestSampleRate = 768000;
// Seconds a file may hold less than it states (a last picture's or packet's length unknown).
constexpr double kCutShort = 0.5;
// Bytes the libraries read to learn a track's details: a few video pictures, and not all of a
// sound, which they would search for other codecs hidden in its samples.
constexpr long kProbeBytes = 64 * 1024;
// Bytes read to name the container of a file the libraries refuse to open.
constexpr std::size_t kSniffBytes = 4096;

bool IsPng(const std::string& head) {
    return head.size() >= kPngSignature.size() &&
           std::memcmp(head.data(), kPngSignature.data(), kPngSignature.size()) == 0;
}

// Pictures are read by libpng, the library that decodes them for drawing.
void ProbePng(const std::string& path, MediaInfo& info) {
    info.kind = MediaKind::Picture;
    info.format = info.codec = "png";
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        info.error = std::string("broken PNG header (") + image.message + ")";
    } else if (image.width == 0 || image.height == 0 || image.width > 0x7fffffffu ||
               image.height > 0x7fffffffu) {
        info.error = "broken PNG header (picture size " + std::to_string(image.width) + "x" +
                     std::to_string(image.height) + ")";
    } else {
        info.width = static_cast<int>(image.width);
        info.height = static_cast<int>(image.height);
    }
    png_image_free(&image);
}

// The container the libraries see in the file's first bytes; nullptr when none.
const AVInputFormat* SniffFormat(const std::string& path, std::string head) {
    head.resize(head.size() + AVPROBE_PADDING_SIZE, '\0');
    AVProbeData probe{};
    probe.filename = path.c_str();
    probe.buf = reinterpret_cast<unsigned char*>(head.data());
    probe.buf_size = static_cast<int>(head.size() - AVPROBE_PADDING_SIZE);
    return av_probe_input_format(&probe, 1);
}

double Seconds(std::int64_t ticks, AVRational base) {
    return static_cast<double>(ticks) * av_q2d(base);
}

// Reads every packet of the track (without decoding, which is cheap) for where it really ends:
// a header may state more than the file holds. With a decoder, decodes the first picture too;
// returns false when none decodes.
bool ReadTrack(AVFormatContext* format, int stream, AVCodecContext* decoder, double& end,
               std::string& decodeError) {
    const AVStream* track = format->streams[stream];
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool decoded = decoder == nullptr;
    std::int64_t start = track->start_time == AV_NOPTS_VALUE ? 0 : track->start_time;
    std::int64_t last = AV_NOPTS_VALUE;
    auto receive = [&] {
        const int got = avcodec_receive_frame(decoder, frame);
        if (got == 0) decoded = true;
        return got;
    };
    while (packet && frame && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream) {
            const std::int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (at != AV_NOPTS_VALUE)
                last = std::max(last, at + std::max<std::int64_t>(0, packet->duration));
            if (!decoded) {
                const int sent = avcodec_send_packet(decoder, packet);
                if (sent < 0 && sent != AVERROR(EAGAIN)) decodeError = AvError(sent);
                receive();
            }
        }
        av_packet_unref(packet);
    }
    if (!decoded && packet && frame) {
        avcodec_send_packet(decoder, nullptr);
        receive();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    end = last == AV_NOPTS_VALUE ? 0 : Seconds(last - start, track->time_base);
    return decoded;
}

// The seconds the file states for the track, 0 when it states none.
double StatedSeconds(const AVFormatContext* format, const AVStream* track) {
    if (track->duration != AV_NOPTS_VALUE && track->duration > 0) {
        return Seconds(track->duration, track->time_base);
    }
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
        return static_cast<double>(format->duration) / AV_TIME_BASE;
    }
    return 0;
}

// A video's first picture decodes with the decoder the screen uses, and the file holds about as
// much as it states: the game plays a clip for its stated length.
void ProbeVideo(AVFormatContext* format, int stream, AvLogCapture& log, MediaInfo& info) {
    const AVStream* track = format->streams[stream];
    const AVCodec* codec = avcodec_find_decoder(track->codecpar->codec_id);
    if (!codec) {
        info.error = "no decoder for its " + info.codec + " pictures";
        return;
    }
    std::string decodeError;
    AVCodecContext* decoder = engine::OpenAvDecoder(format, stream, codec, decodeError);
    if (!decoder) {
        info.error = log.Explain("the decoder refuses it: " + decodeError);
        return;
    }
    double end = 0;
    const bool decoded = ReadTrack(format, stream, decoder, end, decodeError);
    avcodec_free_context(&decoder);
    const double stated = StatedSeconds(format, track);
    info.duration = stated > 0 ? stated : end;
    if (!decoded) {
        info.error = log.Explain("no picture decodes" +
                                 (decodeError.empty() ? std::string() : ": " + decodeError));
    } else if (end > 0 && stated > end + kCutShort) {
        char text[128];
        std::snprintf(text, sizeof text, "cut short: it ends after %.2f s of the %.2f s it states",
                      end, stated);
        info.error = text;
    }
}

// WAV files are played by the mixer's own loader, so that loader has the last word on whether
// one plays and for how long; the ffmpeg libraries may be stricter or more lenient.
void ProbeWavWithMixerLoader(const std::string& path, MediaInfo& info) {
    SDL_AudioSpec spec;
    Uint8* samples = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &samples, &bytes)) {
        info.error = std::string("the sound mixer cannot read it (") + SDL_GetError() + ")";
        return;
    }
    SDL_FreeWAV(samples);
    info.kind = MediaKind::Sound;
    info.error.clear();
    if (info.codec.empty()) {
        info.codec = std::string(SDL_AUDIO_ISFLOAT(spec.format) ? "pcm_f" : "pcm_s") +
                     std::to_string(SDL_AUDIO_BITSIZE(spec.format)) + "le";
        if (spec.format == AUDIO_U8) info.codec = "pcm_u8";
    }
    if (spec.freq <= 0 || spec.freq > kHighestSampleRate) {
        info.error = "broken header (sample rate " + std::to_string(spec.freq) + " Hz)";
        return;
    }
    const double frameBytes = spec.channels * (SDL_AUDIO_BITSIZE(spec.format) / 8.0);
    info.duration = frameBytes > 0 ? bytes / frameBytes / spec.freq : 0;
}

// Sounds and videos are read by the ffmpeg libraries, which decode the videos for the screen.
void ProbeAv(const std::string& path, const std::string& head, MediaInfo& info) {
    AvLogCapture log;
    AVFormatContext* format = nullptr;
    bool rateBroken = false;
    int video = -1;
    const AVCodec* unused = nullptr;
    // Guessed once from the first bytes; the libraries would read much more to guess again.
    const AVInputFormat* sniffed = SniffFormat(path, head);
    const std::string problem =
        engine::OpenAvInput(path, AVMEDIA_TYPE_VIDEO, format, video, unused, sniffed, kProbeBytes);
    if (!problem.empty()) {
        info.format = sniffed ? sniffed->name : "";
        info.error = log.Explain(info.format.empty() ? "not a sound, picture or video file"
                                                     : "cannot be read: " + problem);
    } else {
        info.format = format->iformat->name;
        video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const int audio = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        const int stream = video >= 0 ? video : audio;
        if (stream < 0) {
            info.error = "holds no sound or picture track";
        } else {
            const AVCodecParameters* parameters = format->streams[stream]->codecpar;
            info.codec = avcodec_get_name(parameters->codec_id);
            info.width = parameters->width;
            info.height = parameters->height;
            if (info.format.ends_with("_pipe")) {
                info.kind = MediaKind::Picture;
            } else if (video >= 0) {
                info.kind = MediaKind::Video;
                ProbeVideo(format, video, log, info);
            } else {
                info.kind = MediaKind::Sound;
                double end = 0;
                std::string unusedError;
                ReadTrack(format, audio, nullptr, end, unusedError);
                info.duration = end > 0 ? end : StatedSeconds(format, format->streams[audio]);
                rateBroken =
                    parameters->sample_rate <= 0 || parameters->sample_rate > kHighestSampleRate;
                if (rateBroken) {
                    info.error = "broken header (sample rate " +
                                 std::to_string(parameters->sample_rate) + " Hz)";
                }
            }
        }
    }
    avformat_close_input(&format);
    if (info.format == "wav" && !rateBroken) {
        ProbeWavWithMixerLoader(path, info);
    }
    if (info.ok() && info.kind != MediaKind::Picture &&
        !(std::isfinite(info.duration) && info.duration > 0)) {
        info.error = info.kind == MediaKind::Sound ? "holds no sound" : "holds no pictures";
    }
}

MediaInfo ProbeMediaFile(const std::string& path) {
    MediaInfo info;
    std::ifstream in(path, std::ios::binary);
    std::string head(kSniffBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    if (!in && !in.eof()) {
        info.error = "cannot be read";
        return info;
    }
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (head.empty()) {
        info.error = "is empty";
    } else if (IsPng(head)) {
        ProbePng(path, info);
    } else {
        ProbeAv(path, head, info);
    }
    return info;
}

}  // namespace
}  // namespace qw

void quizworld_probe_media(const char* path, qw::MediaInfo* info) {
    *info = qw::ProbeMediaFile(path);
}
