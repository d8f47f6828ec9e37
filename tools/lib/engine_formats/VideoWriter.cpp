/*
 * Generates test clips as RGBA frames in memory and encodes such clips to a file. writeVideoFile
 * converts each frame to YUV 4:2:0, passes it through the MPEG-4 encoder and hands the packets to
 * a container chosen from the path. Without GD_HAVE_FFMPEG the pattern generator still works,
 * while the writer just reports an error.
 */
#include "VideoWriter.h"

#include <algorithm>

#if GD_HAVE_FFMPEG
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}
#endif

namespace tools {

VideoClipSpec makePatternClip(int width, int height, int fps, int frameCount, int step) {
    VideoClipSpec c;
    c.width = width;
    c.height = height;
    c.fps = fps;
    static const uint8_t bars[6][3] = {{230, 60, 60}, {240, 200, 40}, {60, 200, 90},
                                       {50, 180, 230}, {70, 80, 220}, {200, 70, 200}};
    // A quarter of the height, but at least 4 pixels: a height of 48 gives a square of 12.
    const int sq = std::max(4, height / 4);
    for (int f = 0; f < frameCount; ++f) {
        std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
        // Spreads the travel so that the last frame touches the right edge: width 64, square 12
        // and 5 frames give 0, 13, 26, 39, 52. A single frame would divide by zero, hence the
        // test.
        const int sx = frameCount > 1 ? (width - sq) * f / (frameCount - 1) : 0;
        const int sy = (height - sq) / 2;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
                // The second remainder keeps the index in 0 to 5 for a negative step too: width
                // 60, step -2, frame 10, x 0 gives -2, which becomes 4.
                const int bar = (((x + f * step) * 6 / std::max(1, width)) % 6 + 6) % 6;
                const bool inSquare = x >= sx && x < sx + sq && y >= sy && y < sy + sq;
                p[0] = inSquare ? 255 : bars[bar][0];
                p[1] = inSquare ? 255 : bars[bar][1];
                p[2] = inSquare ? 255 : bars[bar][2];
                p[3] = 255;
            }
        c.frames.push_back(std::move(px));
    }
    return c;
}

#if GD_HAVE_FFMPEG

namespace {
std::string avErr(int r) {
    char b[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(r, b, sizeof b);
    return b;
}
}  // namespace

bool writeVideoFile(const std::string& path, const VideoClipSpec& clip, std::string& error) {
    // 4:2:0 shares one colour sample among 2 x 2 pixels, hence the even sizes; the frame rate
    // becomes a denominator below.
    if (clip.width <= 0 || clip.height <= 0 || clip.width % 2 || clip.height % 2 || clip.fps <= 0) {
        error = "the clip needs even positive sizes and a frame rate";
        return false;
    }
    const size_t frameBytes = size_t(clip.width) * size_t(clip.height) * 4;
    // The scaler reads through a raw pointer and cannot see a short buffer, so sizes are checked
    // before anything is allocated or opened.
    for (const auto& f : clip.frames)
        if (f.size() != frameBytes) {
            error = "a frame of the wrong size";
            return false;
        }
    // This level applies to the whole process, not just to this call.
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext* fmt = nullptr;
    int r = avformat_alloc_output_context2(&fmt, nullptr, nullptr, path.c_str());
    if (r < 0 || !fmt) {
        error = "no container for " + path + ": " + avErr(r);
        return false;
    }
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    // Without a codec these stay null, and the combined check below reports it.
    AVStream* st = codec ? avformat_new_stream(fmt, nullptr) : nullptr;
    AVCodecContext* enc = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame* yuv = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    SwsContext* sws = nullptr;
    bool ok = false;
    // Runs after every way out of the block below, so it must cope with a half-finished setup. The
    // output is closed before the format context goes, because freeing the context does not close
    // it.
    auto cleanup = [&] {
        if (sws) sws_freeContext(sws);
        av_packet_free(&pkt);
        av_frame_free(&yuv);
        avcodec_free_context(&enc);
        if (fmt && fmt->pb && !(fmt->oformat->flags & AVFMT_NOFILE)) avio_closep(&fmt->pb);
        avformat_free_context(fmt);
    };
    // Runs once; break serves as the jump to the cleanup.
    do {
        if (!codec || !st || !enc || !yuv || !pkt) {
            error = "no MPEG-4 encoder";
            break;
        }
        enc->width = clip.width;
        enc->height = clip.height;
        // One tick per frame, so a frame's index is its timestamp.
        enc->time_base = AVRational{1, clip.fps};
        enc->framerate = AVRational{clip.fps, 1};
        enc->pix_fmt = AV_PIX_FMT_YUV420P;
        enc->gop_size = 12;
        enc->bit_rate = 400000;
        enc->thread_count = 1;
        // Containers such as MP4 keep the codec headers in the file header instead of the packets.
        // The encoder must know this before it is opened.
        if (fmt->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if ((r = avcodec_open2(enc, codec, nullptr)) < 0) {
            error = "cannot open the encoder: " + avErr(r);
            break;
        }
        // Copied after opening, when the encoder has produced its header data, and before the
        // container header that needs it.
        avcodec_parameters_from_context(st->codecpar, enc);
        // Only a request: writing the header may replace it, which is why packets are rescaled
        // later.
        st->time_base = enc->time_base;
        st->avg_frame_rate = enc->framerate;
        if (!(fmt->oformat->flags & AVFMT_NOFILE) && (r = avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) {
            error = "cannot write " + path + ": " + avErr(r);
            break;
        }
        if ((r = avformat_write_header(fmt, nullptr)) < 0) {
            error = "cannot write the header: " + avErr(r);
            break;
        }
        yuv->format = enc->pix_fmt;
        yuv->width = clip.width;
        yuv->height = clip.height;
        if (av_frame_get_buffer(yuv, 0) < 0) {
            error = "out of memory";
            break;
        }
        sws = sws_getContext(clip.width, clip.height, AV_PIX_FMT_RGBA, clip.width, clip.height, AV_PIX_FMT_YUV420P,
                             SWS_BILINEAR, nullptr, nullptr, nullptr);
        bool failed = false;
        // Sends one frame, then takes packets until the encoder wants more input (EAGAIN) or is
        // fully flushed (EOF). One frame may yield no packet at all; a null frame starts the
        // flush.
        auto drain = [&](AVFrame* in) {
            if (avcodec_send_frame(enc, in) < 0) return false;
            for (;;) {
                int rr = avcodec_receive_packet(enc, pkt);
                if (rr == AVERROR(EAGAIN) || rr == AVERROR_EOF) return true;
                if (rr < 0) return false;
                // If the muxer settled on 1/15360 at 30 fps, frame 3 moves from tick 3 to 1536.
                av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
                pkt->stream_index = st->index;
                // Takes over the packet's data and leaves it blank, so the same packet can be
                // filled again.
                if (av_interleaved_write_frame(fmt, pkt) < 0) return false;
            }
        };
        for (size_t i = 0; i < clip.frames.size() && !failed; ++i) {
            // The encoder may still hold the previous picture; this gives the frame its own buffer
            // before it is overwritten.
            av_frame_make_writable(yuv);
            const uint8_t* src[4] = {clip.frames[i].data(), nullptr, nullptr, nullptr};
            int stride[4] = {clip.width * 4, 0, 0, 0};
            sws_scale(sws, src, stride, 0, clip.height, yuv->data, yuv->linesize);
            yuv->pts = int64_t(i);
            failed = !drain(yuv);
        }
        // The flush fetches packets the encoder has held back, and must come before the trailer.
        if (failed || !drain(nullptr)) {
            error = "encoding failed";
            break;
        }
        if ((r = av_write_trailer(fmt)) < 0) {
            error = "cannot finish the file: " + avErr(r);
            break;
        }
        ok = true;
    } while (false);
    cleanup();
    return ok;
}

#else

bool writeVideoFile(const std::string&, const VideoClipSpec&, std::string& error) {
    error = "this build has no video encoder";
    return false;
}

#endif

}  // namespace tools
