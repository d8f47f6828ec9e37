// The FFmpeg decoder (and the answer of builds without FFmpeg).
#include "engine/ui/video/VideoDecoder.h"

#include "engine/base/Fail.h"
#include "engine/base/Log.h"

#if GD_HAVE_FFMPEG
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}
#include <algorithm>
#include <cstring>
#endif

namespace engine {
namespace ui {

#if GD_HAVE_FFMPEG
namespace {

// av_strerror fills the buffer even for a code it doesn't know (with a generic text), so the
// result can always be logged.
std::string avError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// Pulls one clip through demuxer, decoder and colour converter. Opening goes through open(), which
// builds the whole chain in openStreams() and tears it down with close() if a step fails;
// nextFrame() then drives it and convert() turns each picture into RGBA. After a failed rewind()
// codec_ is null, so nextFrame() keeps answering false.
class FfmpegDecoder : public VideoDecoder {
public:
    ~FfmpegDecoder() override { close(); }

    // The bytes stay in the object for its whole life: the demuxer reads them through readBytes()
    // while playing, and rewind() opens them again.
    bool openBytes(std::vector<uint8_t> bytes, std::string& error) {
        bytes_ = std::move(bytes);
        fromMemory_ = true;
        return open(error);
    }
    bool openAddress(const std::string& url, std::string& error) {
        url_ = url;
        fromMemory_ = false;
        return open(error);
    }

    int width() const override { return width_; }
    int height() const override { return height_; }
    double duration() const override { return duration_; }
    double frameDuration() const override { return frameDuration_; }

    // Asks the decoder for a picture first and feeds it a packet only when it answers EAGAIN,
    // since one packet may give no picture or several. Once ended_ is set, further calls return
    // false until rewind() succeeds.
    bool nextFrame(VideoFrame& out) override {
        if (!codec_ || ended_) return false;
        // Counts packets of every stream within this one call, so sound packets use up the
        // allowance too; a delivered picture starts it afresh.
        int packets = 0;
        for (;;) {
            int r = avcodec_receive_frame(codec_, frame_);
            if (r == 0) return convert(out);
            if (r == AVERROR_EOF) break;
            if (r != AVERROR(EAGAIN)) {
                logError("video: decoding failed: %s", avError(r).c_str());
                break;
            }
            if (flushing_) break;
            if (++packets > kMaxPacketsWithoutFrame) {
                logError("video: no picture in %d packets; the clip ends here", kMaxPacketsWithoutFrame);
                break;
            }
            r = av_read_frame(format_, packet_);
            if (r < 0) {
                // The end of the data: what the decoder still holds comes out.
                flushing_ = true;
                // A null packet puts the decoder into draining mode: the next receive calls hand
                // out the pictures it held back for reordering, then AVERROR_EOF ends the loop.
                avcodec_send_packet(codec_, nullptr);
                continue;
            }
            if (packet_->stream_index == stream_) {
                r = avcodec_send_packet(codec_, packet_);
                // A packet the decoder refuses costs only itself: the loop warns and goes on with
                // the next one.
                if (r < 0 && r != AVERROR(EAGAIN)) logWarning("video: a damaged packet: %s", avError(r).c_str());
            }
            // av_read_frame hands over a reference with each packet, also for streams that are
            // skipped, so it is released here before the packet is filled again.
            av_packet_unref(packet_);
        }
        ended_ = true;
        return false;
    }

    // Starts over by closing and reopening the source instead of seeking, which also resets the
    // decoder and the timestamps. For an address this means a new connection, so it can block just
    // as the first opening did.
    bool rewind() override {
        std::string error;
        close();
        GD_FAIL_IF(!open(error), "video: cannot read the clip again: %s", error.c_str());
        return true;
    }

private:
    // Read callback of the memory source. FFmpeg expects AVERROR_EOF at the end, not 0, and
    // accepts a count shorter than it asked for.
    static int readBytes(void* opaque, uint8_t* buf, int size) {
        auto* self = static_cast<FfmpegDecoder*>(opaque);
        if (self->readPos_ >= self->bytes_.size()) return AVERROR_EOF;
        size_t n = std::min(size_t(size), self->bytes_.size() - self->readPos_);
        std::memcpy(buf, self->bytes_.data() + self->readPos_, n);
        self->readPos_ += n;
        return int(n);
    }
    // Seek callback of the memory source: returns the new position, or -1 with readPos_ unchanged.
    static int64_t seekBytes(void* opaque, int64_t offset, int whence) {
        auto* self = static_cast<FfmpegDecoder*>(opaque);
        const int64_t size = int64_t(self->bytes_.size());
        // AVSEEK_SIZE is a question about the length, not a move, so it is answered before whence
        // is read as an origin.
        if (whence & AVSEEK_SIZE) return size;
        int64_t base = 0;
        switch (whence & ~AVSEEK_FORCE) {
            case SEEK_SET: base = 0; break;
            case SEEK_CUR: base = int64_t(self->readPos_); break;
            case SEEK_END: base = size; break;
            default: return -1;
        }
        // Bounding offset before the addition keeps base + offset from overflowing. With 100 bytes
        // and readPos_ 40, SEEK_CUR by -50 passes here but gives -10 and is refused below; a
        // position of exactly 100 is allowed and the next read reports the end.
        if (offset > size || offset < -size) return -1;
        int64_t pos = base + offset;
        if (pos < 0 || pos > size) return -1;
        self->readPos_ = size_t(pos);
        return pos;
    }

    // Opens the clip; a clip that cannot be played is closed again.
    bool open(std::string& error) {
        if (openStreams(error)) return true;
        close();
        return false;
    }

    // Builds the chain in order: input, stream choice, decoder, timing, buffers. A failing step
    // returns at once and leaves what exists in the members, where open() has close() release it.
    bool openStreams(std::string& error) {
        ended_ = flushing_ = false;
        // Allocated by hand because the custom input and its flag must be in place before
        // avformat_open_input runs.
        format_ = avformat_alloc_context();
        if (!format_) return GD_FAIL_KEEP("video", &error, "out of memory");
        AVDictionary* opts = nullptr;
        if (fromMemory_) {
            readPos_ = 0;
            const int kBuf = 32768;
            auto* buf = static_cast<uint8_t*>(av_malloc(kBuf));
            // The context keeps this as the callbacks' opaque pointer, so the decoder must stay at
            // the same address while the clip is open. The 0 makes the context read-only.
            io_ = buf ? avio_alloc_context(buf, kBuf, 0, this, &FfmpegDecoder::readBytes, nullptr,
                                           &FfmpegDecoder::seekBytes)
                      : nullptr;
            if (!io_) {
                // Without a context nobody else owns the buffer; av_free accepts null if the first
                // allocation was the one that failed.
                av_free(buf);
                return GD_FAIL_KEEP("video", &error, "out of memory");
            }
            format_->pb = io_;
            format_->flags |= AVFMT_FLAG_CUSTOM_IO;
            // Data in memory needs no other protocol: nothing a clip names is opened.
            av_dict_set(&opts, "protocol_whitelist", "none", 0);
        } else {
            // https runs over tls and tcp, so the lower protocols have to be listed as well. The
            // two timeouts are in microseconds, which makes them 5 seconds.
            av_dict_set(&opts, "protocol_whitelist", "http,https,tcp,tls", 0);
            av_dict_set(&opts, "rw_timeout", "5000000", 0);
            av_dict_set(&opts, "timeout", "5000000", 0);
        }
        // Only MP4 clips with their video codecs are read: the demuxers of playlists, subtitles, images and
        // other containers (which open further files or carry other data) are never used.
        av_dict_set(&opts, "format_whitelist", "mov,mp4", 0);
        av_dict_set(&opts, "codec_whitelist", "h264,hevc,mpeg4,vp8,vp9,av1,mjpeg,theora,mpeg1video,mpeg2video", 0);
        int r = avformat_open_input(&format_, fromMemory_ ? nullptr : url_.c_str(), nullptr, &opts);
        // avformat_open_input leaves the options it did not use in the dictionary, so it is freed
        // on success and failure alike.
        av_dict_free(&opts);
        if (r < 0) {
            format_ = nullptr;  // freed by avformat_open_input
            return GD_FAIL_KEEP("video", &error, "not a clip (%s)", avError(r).c_str());
        }
        r = avformat_find_stream_info(format_, nullptr);
        if (r < 0) return GD_FAIL_KEEP("video", &error, "no stream information (%s)", avError(r).c_str());
        const AVCodec* dec = nullptr;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &dec, 0);
        if (stream_ < 0 || !dec) return GD_FAIL_KEEP("video", &error, "no video stream this build decodes");
        AVStream* st = format_->streams[stream_];
        codec_ = avcodec_alloc_context3(dec);
        if (!codec_ || avcodec_parameters_to_context(codec_, st->codecpar) < 0)
            return GD_FAIL_KEEP("video", &error, "bad codec parameters");
        codec_->thread_count = 1;
        if (!av_match_list(dec->name, "h264,hevc,mpeg4,vp8,vp9,av1,mjpeg,theora,mpeg1video,mpeg2video", ','))
            return GD_FAIL_KEEP("video", &error, "the clip's codec (%s) is not one of a video clip's",
                                dec->name);
        if ((r = avcodec_open2(codec_, dec, nullptr)) < 0)
            return GD_FAIL_KEEP("video", &error, "cannot open the decoder (%s)", avError(r).c_str());
        width_ = codec_->width;
        height_ = codec_->height;
        // With both sides at most 4096, an RGBA picture takes at most 4096 * 4096 * 4 = 67108864
        // bytes, and the row stride in convert() fits an int easily.
        if (width_ <= 0 || height_ <= 0 || width_ > kMaxDimension || height_ > kMaxDimension)
            return GD_FAIL_KEEP("video", &error, "picture size %dx%d outside 1..%d", width_, height_,
                                kMaxDimension);
        timeBase_ = av_q2d(st->time_base);
        // The average rate is preferred; r_frame_rate steps in when the average is unset.
        AVRational fr = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate : st->r_frame_rate;
        // The frame time is the inverse of the rate: 30000/1001 frames a second gives 1001/30000,
        // about 0.0334 s.
        frameDuration_ = fr.num > 0 && fr.den > 0 ? av_q2d(av_inv_q(fr)) : 1.0 / 30.0;
        if (!(frameDuration_ > 0) || frameDuration_ > 10) frameDuration_ = 1.0 / 30.0;
        duration_ = 0;
        // The stream counts its duration in its own time base, the container in AV_TIME_BASE units
        // (microseconds), hence the two conversions.
        if (st->duration > 0 && st->duration != AV_NOPTS_VALUE) duration_ = double(st->duration) * timeBase_;
        else if (format_->duration > 0) duration_ = double(format_->duration) / AV_TIME_BASE;
        // The negated test also catches NaN. A length beyond seven days counts as unknown, which
        // is 0.
        if (!(duration_ >= 0) || duration_ > 86400.0 * 7) duration_ = 0;
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!frame_ || !packet_) return GD_FAIL_KEEP("video", &error, "out of memory");
        // Negative means no picture has been delivered yet; convert() relies on this for the first
        // timestamp.
        lastPts_ = -1;
        return true;
    }

    // Turns frame_ into RGBA and gives it a time that never runs backwards. Each way out releases
    // frame_'s data, and a failure also sets ended_, so the clip stops there.
    bool convert(VideoFrame& out) {
        // The size announced by width() and height() holds for the whole clip: a picture of
        // another size ends it instead of being scaled.
        if (frame_->width != width_ || frame_->height != height_ || frame_->format < 0) {
            logError("video: a frame of %dx%d in a %dx%d clip", frame_->width, frame_->height, width_, height_);
            av_frame_unref(frame_);
            ended_ = true;
            return false;
        }
        // The context is reused while the parameters stay the same and rebuilt when the pixel
        // format changes mid-clip. Source and target sizes are equal, so only the format is
        // converted.
        sws_ = sws_getCachedContext(sws_, width_, height_, AVPixelFormat(frame_->format), width_, height_,
                                    AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!sws_) {
            logError("video: no conversion from the clip's pixel format");
            av_frame_unref(frame_);
            ended_ = true;
            return false;
        }
        out.width = width_;
        out.height = height_;
        out.rgba.resize(size_t(width_) * size_t(height_) * 4);
        // RGBA is a packed format, so only the first plane and stride are used.
        uint8_t* dst[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
        int stride[4] = {width_ * 4, 0, 0, 0};
        sws_scale(sws_, frame_->data, frame_->linesize, 0, height_, dst, stride);
        int64_t ts = frame_->best_effort_timestamp;
        double pts = ts == AV_NOPTS_VALUE ? lastPts_ + frameDuration_ : double(ts) * timeBase_;
        if (format_->streams[stream_]->start_time != AV_NOPTS_VALUE)
            pts -= double(format_->streams[stream_]->start_time) * timeBase_;
        // Catches NaN as well as negative times: the first picture then gets 0, a later one
        // follows its predecessor by one frame time.
        if (!(pts >= 0)) pts = lastPts_ < 0 ? 0 : lastPts_ + frameDuration_;
        if (pts < lastPts_) pts = lastPts_;  // never backwards
        lastPts_ = pts;
        out.pts = pts;
        av_frame_unref(frame_);
        return true;
    }

    // Can be called on a half-built or already closed chain, since each pointer is tested and then
    // nulled. The source (bytes_ or url_) is kept for rewind().
    void close() {
        if (sws_) sws_freeContext(sws_);
        sws_ = nullptr;
        if (frame_) av_frame_free(&frame_);
        if (packet_) av_packet_free(&packet_);
        if (codec_) avcodec_free_context(&codec_);
        if (format_) avformat_close_input(&format_);
        if (io_) {
            // The custom input is not freed by avformat_close_input, so it goes after the demuxer
            // that reads from it. FFmpeg may have replaced the buffer since it was allocated, so
            // the context's current pointer is freed, not the original one.
            av_freep(&io_->buffer);
            avio_context_free(&io_);
        }
        codec_ = nullptr;
        format_ = nullptr;
    }

    std::vector<uint8_t> bytes_;
    std::string url_;
    bool fromMemory_ = true;
    size_t readPos_ = 0;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* sws_ = nullptr;
    int stream_ = -1;
    int width_ = 0, height_ = 0;
    double timeBase_ = 0, duration_ = 0, frameDuration_ = 1.0 / 30.0, lastPts_ = -1;
    // flushing_: the input is used up and the decoder is draining. ended_: no more pictures will
    // come. openStreams() clears both.
    bool ended_ = false, flushing_ = false;
};

}  // namespace

bool VideoDecoder::available() { return true; }

// Checks the size before any FFmpeg call, then moves the bytes into the decoder, so no second copy
// of the clip is made.
std::unique_ptr<VideoDecoder> VideoDecoder::openMemory(std::vector<uint8_t> bytes, std::string& error) {
    if (bytes.empty()) {
        error = "empty clip";
        return nullptr;
    }
    if (bytes.size() > kMaxClipBytes) {
        error = "clip larger than " + std::to_string(kMaxClipBytes) + " bytes";
        return nullptr;
    }
    // The level applies to FFmpeg as a whole, not to this decoder; failures are reported through
    // error and the engine's log instead.
    av_log_set_level(AV_LOG_QUIET);
    auto d = std::make_unique<FfmpegDecoder>();
    if (!d->openBytes(std::move(bytes), error)) return nullptr;
    return d;
}

std::unique_ptr<VideoDecoder> VideoDecoder::openUrl(const std::string& url, std::string& error) {
    // rfind with position 0 can match only at the start, so it works as a prefix test.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        error = "only http and https addresses are played";
        return nullptr;
    }
    av_log_set_level(AV_LOG_QUIET);
    auto d = std::make_unique<FfmpegDecoder>();
    if (!d->openAddress(url, error)) return nullptr;
    return d;
}

#else

bool VideoDecoder::available() { return false; }

std::unique_ptr<VideoDecoder> VideoDecoder::openMemory(std::vector<uint8_t>, std::string& error) {
    error = "this build decodes no video";
    return nullptr;
}

std::unique_ptr<VideoDecoder> VideoDecoder::openUrl(const std::string&, std::string& error) {
    error = "this build decodes no video";
    return nullptr;
}

#endif

}  // namespace ui
}  // namespace engine
