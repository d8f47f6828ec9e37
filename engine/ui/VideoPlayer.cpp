/*
 * Plays a clip by turning elapsed frame time into decoded pictures on a sprite that is a part of
 * the widget. play() opens the source, directly for a file or on a worker thread for an address,
 * and both ways meet in startWhenOpen(). From then on update() moves time_ forward and advance()
 * decodes up to it, keeping one frame of look-ahead in next_ with haveNext_ telling whether it is
 * filled. ended_ means that the decoder has run dry, which can come before the clip's time is up.
 */
#include "engine/ui/VideoPlayer.h"

#include <algorithm>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace ui {

VideoPlayer* VideoPlayer::create() { return createNode<VideoPlayer>(); }

// Only the lifetime of this object matters, not its number: the worker's answer holds a weak
// pointer to it and can tell that the player is gone.
VideoPlayer::VideoPlayer() : life_(std::make_shared<int>(0)) {}
VideoPlayer::~VideoPlayer() = default;

bool VideoPlayer::init() {
    if (!Widget::init()) return false;
    frameSprite_ = Sprite::create();
    frameSprite_->setAnchorPoint(Vec2(0.5f, 0.5f));
    frameSprite_->setVisible(false);
    addProtectedChild(frameSprite_, 0);
    // Ticks run from the start, not just during play, because update() also delivers the completed
    // event of a clip that could not be opened.
    scheduleUpdate();
    return true;
}

void VideoPlayer::setFileName(const std::string& file) {
    stop();
    file_ = file;
    url_.clear();
    fromUrl_ = false;
    decoder_.reset();
    reportedFailure_ = false;
}

void VideoPlayer::setURL(const std::string& url) {
    stop();
    url_ = url;
    file_.clear();
    fromUrl_ = true;
    decoder_.reset();
    reportedFailure_ = false;
}

void VideoPlayer::fire(EventType type) {
    if (!callback_) return;
    // The listener may release the player or install another listener, so both the player and the
    // running callback are held until the call returns.
    RefPtr<VideoPlayer> keep(this);
    auto cb = callback_;
    cb(this, type);
}

void VideoPlayer::failed(const std::string& why) {
    // Told once per source; every play still ends with its completed event.
    if (!reportedFailure_) logError("VideoPlayer: cannot play \"%s\": %s", fromUrl_ ? url_.c_str() : file_.c_str(), why.c_str());
    reportedFailure_ = true;
    playing_ = false;
    paused_ = false;
    // Left for the next update() to report, so the listener is not called from inside play() or
    // seekTo(). A play() or stop() before that tick withdraws it.
    pendingComplete_ = true;
}

bool VideoPlayer::openSource() {
    std::string error;
    if (file_.empty()) {
        failed("no clip was given");
        return false;
    }
    Bytes bytes;
    if (!FileUtils::getInstance().isFileExist(file_) || !FileUtils::getInstance().getDataFromFile(file_, bytes)) {
        failed("no such file");
        return false;
    }
    decoder_ = VideoDecoder::openMemory(std::move(bytes), error);
    if (!decoder_) {
        failed(error);
        return false;
    }
    return true;
}

void VideoPlayer::play() {
    if (opening_) return;
    if (playing_ && paused_) {
        paused_ = false;
        fire(EventType::PLAYING);
        return;
    }
    if (playing_) return;
    pendingComplete_ = false;
    if (fromUrl_ && !decoder_) {
        // The address is opened off the main thread; the clip starts when it answers.
        opening_ = true;
        std::weak_ptr<int> alive = life_;
        std::string url = url_;
        std::thread([this, alive, url] {
            std::string error;
            std::shared_ptr<VideoDecoder> d(VideoDecoder::openUrl(url, error).release());
            runOnMainThread([this, alive, url, d, error] {
                if (alive.expired() || url != url_) return;
                opening_ = false;
                if (!d) {
                    failed(error);
                    return;
                }
                decoder_ = d;
                startWhenOpen();
            });
        }).detach();
        return;
    }
    // A file's decoder is kept after the first open, so later plays skip reading the file until
    // setFileName() or setURL() drops it.
    if (!decoder_ && !openSource()) return;
    startWhenOpen();
}

void VideoPlayer::startWhenOpen() {
    if (!decoder_) return;
    if (ended_ || time_ <= 0) {
        // From the start.
        if (ended_ && !decoder_->rewind()) {
            failed("the clip cannot be read again");
            return;
        }
        time_ = 0;
        ended_ = false;
        haveNext_ = decoder_->nextFrame(next_);
        if (!haveNext_) ended_ = true;
    }
    playing_ = true;
    paused_ = false;
    advance();
    fire(EventType::PLAYING);
}

void VideoPlayer::onEnter() {
    // While the flag is set, a resume() made by the base call leaves paused_ alone, so a clip the
    // caller paused is still paused when the widget enters the scene again.
    inNodeLife_ = true;
    Widget::onEnter();
    inNodeLife_ = false;
}

void VideoPlayer::onExit() {
    inNodeLife_ = true;
    Widget::onExit();
    inNodeLife_ = false;
}

void VideoPlayer::pause() {
    // Entering and leaving the scene pause and resume the node only; a caller's pause holds the clip too.
    Node::pause();
    if (inNodeLife_ || !playing_ || paused_) return;
    paused_ = true;
    fire(EventType::PAUSED);
}

void VideoPlayer::resume() {
    Node::resume();
    if (inNodeLife_ || !playing_ || !paused_) return;
    paused_ = false;
    fire(EventType::PLAYING);
}

void VideoPlayer::stop() {
    const bool was = playing_;
    playing_ = false;
    paused_ = false;
    pendingComplete_ = false;
    time_ = 0;
    if (decoder_ && (ended_ || haveNext_ || was)) {
        // A failed rewind is recorded as ended_ with no frame waiting, so the next play() tries to
        // rewind again and reports the failure there. The sprite keeps its last picture.
        ended_ = !decoder_->rewind();
        haveNext_ = !ended_ && decoder_->nextFrame(next_);
    }
    if (was) fire(EventType::STOPPED);
}

void VideoPlayer::seekTo(float seconds) {
    if (!decoder_) return;
    // Seeking always restarts the decoder and decodes forward, so a later target costs more. The
    // play state is untouched, and a target past the end leaves the last frame showing.
    if (!decoder_->rewind()) {
        failed("the clip cannot be read again");
        return;
    }
    time_ = std::max(0.f, seconds);
    ended_ = false;
    haveNext_ = decoder_->nextFrame(next_);
    if (!haveNext_) ended_ = true;
    advance();
}

float VideoPlayer::getDuration() const { return decoder_ ? float(decoder_->duration()) : 0.f; }

void VideoPlayer::advance() {
    bool show = false;
    VideoFrame shown;
    // Passes over every frame that is due and shows only the newest. With frames at 0, 0.04 and
    // 0.08 and time_ at 0.05, the first two are taken, 0.04 is shown and 0.08 waits in next_. The
    // small margin absorbs rounding in the summed frame times.
    while (haveNext_ && next_.pts <= time_ + 1e-6) {
        shown = std::move(next_);
        show = true;
        haveNext_ = decoder_->nextFrame(next_);
        if (!haveNext_) ended_ = true;
    }
    if (show) showFrame(shown);
}

void VideoPlayer::showFrame(const VideoFrame& f) {
    if (f.rgba.empty()) return;
    if (!texture_) {
        texture_ = Texture2D::createWithRawRGBA(f.rgba.data(), f.width, f.height, true);
        if (!texture_) return;
        frameSprite_->setTexture(texture_.get());
    } else if (!texture_->initWithRawRGBA(f.rgba.data(), f.width, f.height, true)) {
        return;
    }
    frameSprite_->setTextureRect(Rect(0, 0, float(f.width), float(f.height)));
    frameSprite_->setVisible(true);
    ++shownFrames_;
    // The fit depends on the picture's size, which setTextureRect may just have changed.
    adaptRenderers();
}

void VideoPlayer::adaptRenderers() {
    if (!frameSprite_) return;
    Size box = contentSize_;
    Vec2 centre(box.width / 2, box.height / 2);
    if (fullScreen_) {
        const Rect vis = Director::getInstance().getVisibleRect();
        box = vis.size;
        centre = convertToNodeSpace(Vec2(vis.getMidX(), vis.getMidY()));
    }
    const Size pic = frameSprite_->getContentSize();
    float sx = pic.width > 0 ? box.width / pic.width : 1.f;
    float sy = pic.height > 0 ? box.height / pic.height : 1.f;
    // The smaller factor fits the whole picture inside the box. A 1600x900 frame in a 400x300 box
    // gives 0.25 and 0.33, so 0.25 is used and the picture covers 400x225 around the centre.
    if (keepAspect_) sx = sy = std::min(sx, sy);
    frameSprite_->setScaleX(sx);
    frameSprite_->setScaleY(sy);
    frameSprite_->setPosition(centre);
}

void VideoPlayer::setKeepAspectRatioEnabled(bool keep) {
    keepAspect_ = keep;
    adaptRenderers();
}

void VideoPlayer::setFullScreenEnabled(bool full) {
    fullScreen_ = full;
    adaptRenderers();
}

void VideoPlayer::update(float dt) {
    if (pendingComplete_) {
        // Cleared before the event, so a listener that calls play() and fails again gets its own
        // completed event on the following tick.
        pendingComplete_ = false;
        fire(EventType::COMPLETED);
        return;
    }
    if (!playing_ || paused_ || !decoder_) return;
    time_ += dt;
    advance();
    const double end = std::max(decoder_->duration(), 0.0);
    // Running out of frames is not enough: with a last frame at 1.96 and a duration of 2.0, that
    // frame stays up until time_ reaches 2.0. A duration of zero or less ends the clip as soon as
    // the frames run out.
    if (ended_ && time_ + 1e-6 >= end) {
        // The end: once per play, or per loop.
        if (looping_) {
            if (!decoder_->rewind()) {
                failed("the clip cannot be read again");
                return;
            }
            ended_ = false;
            time_ = 0;
            haveNext_ = decoder_->nextFrame(next_);
            if (!haveNext_) ended_ = true;
            fire(EventType::COMPLETED);
            // A clip with no frame at all would end on every tick: it stops instead.
            if (!haveNext_) playing_ = false;
            return;
        }
        playing_ = false;
        fire(EventType::COMPLETED);
    }
}

Widget* VideoPlayer::createCloneInstance() { return VideoPlayer::create(); }

void VideoPlayer::copySpecialProperties(Widget* model) {
    auto* m = dynamic_cast<VideoPlayer*>(model);
    if (!m) return;
    // Going through the setters leaves the clone without a decoder, so it opens the source itself
    // on its first play(). Position and play state are not copied.
    if (m->fromUrl_) setURL(m->url_);
    else setFileName(m->file_);
    looping_ = m->looping_;
    keepAspect_ = m->keepAspect_;
    fullScreen_ = m->fullScreen_;
    callback_ = m->callback_;
}

}  // namespace ui
}  // namespace engine
