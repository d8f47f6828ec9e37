#pragma once
// VideoPlayer: a widget that shows a clip (a file found through the file layer, or an http(s) address)
// fitted into its content size (keeping the picture's aspect ratio when asked).
//
// Time: the clip advances by the director's frame time in update(dt), so a fixed-step run shows the
// same frame on the same tick every time. Frames are decoded as their time comes.
// Events: PLAYING when play() starts or resumes it, PAUSED, STOPPED, and COMPLETED once each time the
// clip reaches its end (with looping on, once per loop, and it starts over). A missing or undecodable
// clip is a logged error and a COMPLETED on the next tick (once per play), never a wait. An address is
// opened on a worker thread; the clip starts when it answers.
#include <functional>
#include <memory>
#include <string>

#include "engine/ui/Widget.h"
#include "engine/ui/video/VideoDecoder.h"

namespace engine {
class Sprite;
class Texture2D;
namespace ui {

class VideoPlayer : public Widget {
public:
    enum class EventType { PLAYING, PAUSED, STOPPED, COMPLETED, ERROR };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;

    static VideoPlayer* create();
    VideoPlayer();
    ~VideoPlayer() override;
    bool init() override;

    void setFileName(const std::string& file);
    const std::string& getFileName() const { return file_; }
    void setURL(const std::string& url);
    const std::string& getURL() const { return url_; }

    void play();
    // Also pause / resume the node (its schedules, actions and listeners).
    void pause() override;
    void resume() override;
    void stop();
    // Shows the frame at the time (the start for 0) and goes on from there when playing.
    void seekTo(float seconds);
    bool isPlaying() const { return playing_ && !paused_; }
    void setLooping(bool loop) { looping_ = loop; }
    bool isLooping() const { return looping_; }
    void setKeepAspectRatioEnabled(bool keep);
    bool isKeepAspectRatioEnabled() const { return keepAspect_; }
    // Fills the visible screen instead of the content size.
    void setFullScreenEnabled(bool full);
    bool isFullScreenEnabled() const { return fullScreen_; }

    // One listener; a second call replaces it.
    void addEventListener(EventCallback callback) { callback_ = std::move(callback); }

    float getPlaybackTime() const { return float(time_); }
    float getDuration() const;
    // How many frames have been shown since the clip was opened (tests).
    long getShownFrameCount() const { return shownFrames_; }
    Sprite* getFrameRenderer() const { return frameSprite_; }

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

protected:
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void adaptRenderers() override;

private:
    bool openSource();
    void failed(const std::string& why);
    void showFrame(const VideoFrame& f);
    void fire(EventType type);
    void startWhenOpen();
    // Decodes until the next frame to show lies after time_.
    void advance();

    std::string file_, url_;
    bool fromUrl_ = false;
    std::shared_ptr<VideoDecoder> decoder_;
    VideoFrame next_;
    bool haveNext_ = false;
    bool ended_ = false;
    bool playing_ = false, paused_ = false, looping_ = false;
    bool keepAspect_ = false, fullScreen_ = false;
    bool pendingComplete_ = false;
    bool opening_ = false;
    bool reportedFailure_ = false;
    bool inNodeLife_ = false;
    double time_ = 0;
    long shownFrames_ = 0;
    Sprite* frameSprite_ = nullptr;  // a part
    RefPtr<Texture2D> texture_;
    EventCallback callback_;
    std::shared_ptr<int> life_;
};

}  // namespace ui
}  // namespace engine
