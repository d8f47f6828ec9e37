#pragma once
// What the reward pop-ups ask of the payments and ads (which are a screen floor of their own): the
// rewarded-video event of a form, the video button, the video itself. app/ installs the payments' one
// (VideoOffers::install); the default offers nothing: no button, no video, no result.
#include <functional>
#include <string>

namespace engine {
class Node;
}

namespace qel {

class VideoOffers {
public:
    virtual ~VideoOffers() = default;

    // The one in use (never null) and the one to use (not owned; null restores the default).
    static VideoOffers& get();
    static void install(VideoOffers* offers);

    // Files fn under the ad event for the owner; the entry goes when the owner leaves the scene.
    virtual void registerVideoReward(const std::string& event, engine::Node* owner, std::function<void()> fn) {}
    // While an ad event runs: whether it answers a watched video of that placement.
    virtual bool isVideoResultFor(int placement) { return false; }
    // The rewarded-video button (it waits for a video and runs action on a tap while one is ready); null
    // when it cannot be made.
    virtual engine::Node* createVideoButton(std::function<void()> action) { return nullptr; }
    // Starts a rewarded video without the waiting form.
    virtual void showRewardVideo(const std::string& tag, int placement) {}
};

}  // namespace qel
