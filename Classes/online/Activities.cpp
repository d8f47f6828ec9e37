/*
 * Fetches a list of activities over the network, keeps one per location, and loads the pictures of
 * each within a bounded number of tries. The manager turns every object of the list into an
 * Activity, which runs its own one-second countdown and downloads its own textures. One repeating
 * check drives both retries: first of the list, then of the pictures, and it unschedules itself
 * once nothing is left to wait for. Answers arrive through callbacks, so getters and registrations
 * for a location find something only after the list has come in.
 */
#include "online/Activities.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/image/Image.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "online/Network.h"
#include "qelCore/tools/UrlEncode.h"

namespace {

// One function shared by all activities, built on first use. While it is set, fetch() calls it
// instead of Network.
Activity::Fetcher& fetcher() {
    static Activity::Fetcher f;
    return f;
}

// A missing key, a string such as "5", a fraction or a number too big for int all read as 0, so
// callers can't tell these from a real 0.
int intOf(const rapidjson::Value& o, const char* key) {
    auto it = o.FindMember(key);
    return it != o.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
}

std::string textOf(const rapidjson::Value& o, const char* key) {
    auto it = o.FindMember(key);
    if (it == o.MemberEnd() || !it->value.IsString()) return std::string();
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

engine::Scheduler* scheduler() { return engine::Director::getInstance().getScheduler(); }

}  // namespace

void Activity::setFetcher(Fetcher f) { fetcher() = std::move(f); }

// Text that does not parse leaves the object without keys or a timer; download() drops it through
// isValid(). A valid one starts counting down here, before any picture is asked for.
Activity::Activity(const std::string& json) {
    if (!praseJson(json)) return;
    valid_ = true;
    // Location 3 gives "iconactivity_3" and "picactivity_3". The keys differ only by location,
    // which fits the manager's rule of one activity per location.
    iconKey_ = "iconactivity_" + std::to_string(location_);
    picKey_ = "picactivity_" + std::to_string(location_);
    running_ = true;
    if (timeBegin_) timeBegin_();
    scheduler()->schedule([this](float) { tick(); }, this, 1.f, false, "Activity");
}

Activity::~Activity() {
    // The timer's function holds a bare this, so it must not outlive the object. This also covers
    // a duplicate that download() builds and discards at once.
    if (auto* s = scheduler()) s->unscheduleAllForTarget(this);
}

// Fails only when the text is not a JSON object. Missing fields become 0 or empty text, and goods
// entries that are not objects are skipped.
bool Activity::praseJson(const std::string& json) {
    rapidjson::Document d;
    d.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (d.HasParseError() || !d.IsObject()) return false;
    location_ = intOf(d, "location");
    countDown_ = intOf(d, "countDown");
    payId_ = intOf(d, "payid");
    iconUrl_ = textOf(d, "iconurl");
    picUrl_ = textOf(d, "picurl");
    goods_.clear();
    auto goods = d.FindMember("goods");
    if (goods != d.MemberEnd() && goods->value.IsArray()) {
        for (const auto& g : goods->value.GetArray()) {
            if (g.IsObject()) goods_.push_back({intOf(g, "id"), intOf(g, "count")});
        }
    }
    return true;
}

void Activity::setTimeBeginCallback(std::function<void()> fn) {
    timeBegin_ = std::move(fn);
    // The countdown started with the activity; a function set later still hears of the begin.
    if (running_ && timeBegin_) timeBegin_();
}

// Runs once a second. From a countDown_ of 3 the update function gets 2, then 1, and the third
// tick ends the countdown. A start value of 0 ends on the first tick, without an update.
void Activity::tick() {
    --countDown_;
    if (countDown_ > 0) {
        if (timeUpdate_) timeUpdate_(countDown_);
        return;
    }
    running_ = false;
    scheduler()->unschedule("Activity", this);
    // Called last, when running_ is already false and the timer is gone, so the function sees a
    // finished activity.
    if (timeOver_) timeOver_();
}

// Location 1 needs both icon and picture; any other location is done with the picture alone, even
// if its icon never loads.
bool Activity::isDone() const { return pic_ != nullptr && (location_ != 1 || icon_ != nullptr); }

// check is the manager's running count of checks, compared with the absolute number in nextCheck_.
bool Activity::retryDue(int check) {
    if (isDone() || retriesSpent() || check < nextCheck_) return false;
    return true;
}

void Activity::start() {
    // The try is counted before anything is fetched, so an empty or refused address uses one up
    // too.
    ++attempts_;
    // The gap before the next try doubles: 1, 2, then 4 checks.
    nextCheck_ += 1 << (attempts_ - 1);
    // Only what is still missing is asked for again; a texture that has arrived is kept.
    if (!pic_) fetch(picUrl_, picKey_, false);
    if (!icon_) fetch(iconUrl_, iconKey_, true);
}

void Activity::fetch(const std::string& url, const std::string& key, bool icon) {
    if (url.empty()) return;
    const std::string hosts = engine::UserDefault::getInstance().getStringForKey(kPictureHostsKey, "");
    if (!fw::isHttpsHostAllowed(url, hosts)) {
        engine::logWarning("Activity: the picture of location %d is not on an allowed https host; not fetched",
                           location_);
        return;
    }
    engine::HttpResponseCallback done = [this, life = std::weak_ptr<int>(life_), key, icon](engine::HttpClient*,
                                                                                           engine::HttpResponse* r) {
        // The answer may come after the activity is destroyed. life must be tested before any
        // member is touched, including location_ in the warnings below.
        if (life.expired() || !r || !r->isSucceed()) return;
        const auto& body = r->getResponseData();
        // The size is checked before decoding, so an oversized body never reaches the image
        // decoder. Each refusal leaves the texture null, and a later check may try again.
        if (body.empty() || body.size() > kMaxPictureBytes) {
            engine::logWarning("Activity: a picture of %zu bytes is refused", body.size());
            return;
        }
        engine::Image image;
        if (!image.initWithImageData(reinterpret_cast<const uint8_t*>(body.data()), body.size())) {
            engine::logWarning("Activity: the picture of location %d is not a picture", location_);
            return;
        }
        engine::Texture2D* t = engine::TextureCache::getInstance().addImage(image, key);
        (icon ? icon_ : pic_) = t;
    };
    if (fetcher()) {
        fetcher()(url, std::move(done));
    } else {
        Network::getInstance().downloadImage(url, std::move(done), life_);
    }
}

ActivityManager::ActivityManager() = default;

ActivityManager::~ActivityManager() {
    if (auto* s = scheduler()) s->unscheduleAllForTarget(this);
}

void ActivityManager::start() {
    download();
    polling_ = true;
    scheduler()->schedule([this](float) { check(); }, this, kCheckSeconds, false, "ActivityManager");
}

void ActivityManager::download() {
    Network::getInstance().synActivityInfo(
        [this](engine::HttpClient*, engine::HttpResponse* r) {
            // A failed or unreadable answer leaves listArrived_ false, which makes check() ask for
            // the list again.
            if (!r || !r->isSucceed() || !praseJson(r->getResponseDataString())) return;
            listArrived_ = true;
            for (const std::string& json : pendingList_) {
                auto a = std::make_unique<Activity>(json);
                // The first activity of a location wins. A later one with the same location is
                // destroyed here, and the one already held keeps its callbacks and textures.
                if (!a->isValid() || activities_.count(a->getLocation())) continue;
                const int location = a->getLocation();
                activities_[location] = std::move(a);
            }
            pendingList_.clear();
            // The first try starts as soon as the list is in, without waiting for the next check.
            for (auto& [location, a] : activities_) {
                if (!a->isDone() && a->retryDue(checks_)) a->start();
            }
        },
        life_);
}

// Returns whether the answer counts as a list. An object without "erron" is accepted and adds no
// activities, while one with it is refused.
bool ActivityManager::praseJson(const std::string& text) {
    rapidjson::Document d;
    d.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (d.HasParseError()) return false;
    if (d.IsObject()) return !d.HasMember("erron");
    if (!d.IsArray()) return false;
    pendingList_.clear();
    for (const auto& e : d.GetArray()) {
        if (!e.IsObject()) continue;
        // Each entry is written back to text because Activity parses its own string; the text also
        // outlives the local document d.
        rapidjson::StringBuffer sb;
        rapidjson::Writer<rapidjson::StringBuffer> w(sb);
        e.Accept(w);
        pendingList_.emplace_back(sb.GetString(), sb.GetSize());
    }
    return true;
}

// waiting stays false when each activity is done or out of tries, or when the list never came and
// its retries are used up. Polling then stops.
void ActivityManager::check() {
    ++checks_;
    bool waiting = false;
    if (!listArrived_) {
        // Only the list itself is asked again, a bounded number of times.
        if (listRetries_ < kMaxListRetries) {
            ++listRetries_;
            waiting = true;
            download();
        }
    } else {
        for (auto& [location, a] : activities_) {
            if (a->isDone() || a->retriesSpent()) continue;
            // Set even if the next try is not due yet, so that the timer survives the gaps between
            // tries.
            waiting = true;
            if (a->retryDue(checks_)) a->start();
        }
    }
    if (!waiting) {
        polling_ = false;
        scheduler()->unschedule("ActivityManager", this);
    }
}

// The map keeps ownership; callers get a plain pointer, or null for an unknown location.
Activity* ActivityManager::find(int location) const {
    auto it = activities_.find(location);
    return it == activities_.end() ? nullptr : it->second.get();
}

// With no activities held the result is true, also before the list has arrived. The overload with
// a location returns false for an unknown one.
bool ActivityManager::isDone() const {
    for (const auto& [location, a] : activities_)
        if (!a->isDone()) return false;
    return true;
}

bool ActivityManager::isDone(int location) const {
    const Activity* a = find(location);
    return a && a->isDone();
}

engine::Texture2D* ActivityManager::getIconTexture(int location) const {
    const Activity* a = find(location);
    return a ? a->getIconTexture() : nullptr;
}

engine::Texture2D* ActivityManager::getPicTexture(int location) const {
    const Activity* a = find(location);
    return a ? a->getPicTexture() : nullptr;
}

int ActivityManager::getPayId(int location) const {
    const Activity* a = find(location);
    return a ? a->getPayId() : 0;
}

std::vector<Activity::Goods> ActivityManager::getGoodsList(int location) const {
    const Activity* a = find(location);
    return a ? a->getGoods() : std::vector<Activity::Goods>();
}

// As with the two registrations below, a function for a location not yet held is dropped, not
// stored for later, so register after the list has arrived.
void ActivityManager::registerTimeBeginCallBack(int location, std::function<void()> fn) {
    if (Activity* a = find(location)) a->setTimeBeginCallback(std::move(fn));
}

void ActivityManager::registerTimeOverCallBack(int location, std::function<void()> fn) {
    if (Activity* a = find(location)) a->setTimeOverCallback(std::move(fn));
}

void ActivityManager::registerTimeUpdateCallBack(int location, std::function<void(int)> fn) {
    if (Activity* a = find(location)) a->setTimeUpdateCallback(std::move(fn));
}
