/*
 * Saves rendered frames as PNG files, at a fixed interval, at named moments, or both. Screenshots
 * parses the wishes, builds file names and writes; the extension decides when a picture is due. A
 * capture has to be requested before the frame is drawn and is collected in afterFrame, so the
 * reason for each request is kept in members between the two. Scene changes arrive through a
 * Director observer, while form changes are noticed by comparing the top form after each frame.
 */
#include "Screenshots.h"

#include "FormTrace.h"

#include "Host.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/gles2/Gles2Renderer.h"

#include <cstdio>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/image/Image.h"

namespace host {

// Works byte by byte, so "a/b c" becomes "a_b_c" and a character of several bytes becomes several
// underscores. A leading dot is replaced too, which rules out hidden files and names like "..".
std::string safeFileName(const std::string& name) {
    std::string out;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || c == '.';
        out += ok ? c : '_';
    }
    while (!out.empty() && out[0] == '.') out[0] = '_';
    if (out.empty()) out = "shot";
    if (out.size() > 100) out.resize(100);
    return out;
}

// "every=30" and plain "30" both set the interval, from 1 to 1000000; "at=first,last" adds names.
// Calls add up, so an interval and moments can be combined, and a later interval replaces an
// earlier one.
bool Screenshots::addSpec(const std::string& spec) {
    auto number = [](const std::string& s, int& out) {
        long v = 0;
        if (!gdhost::parseWholeNumber(s, 1, 1000000, v)) return false;
        out = int(v);
        return true;
    };
    if (spec.rfind("every=", 0) == 0) return number(spec.substr(6), every_);
    if (spec.rfind("at=", 0) == 0) {
        std::string list = spec.substr(3);
        size_t start = 0;
        // The last piece ends at the string's size, which puts start one past it and ends the
        // loop. "first,,last" gives pieces at 0, 6 and 7, and the empty one is skipped.
        while (start <= list.size()) {
            size_t comma = list.find(',', start);
            if (comma == std::string::npos) comma = list.size();
            std::string name = list.substr(start, comma - start);
            if (!name.empty()) moments_.insert(name);
            start = comma + 1;
        }
        return !moments_.empty();
    }
    return number(spec, every_);
}

bool Screenshots::write(const std::string& file, const engine::Image& img) {
    auto& fu = engine::FileUtils::getInstance();
    // The folder is made when the first picture is written, so a run that takes none leaves no new
    // folder through this path.
    if (!fu.isDirectoryExist(outDir_) && !fu.createDirectory(outDir_)) {
        engine::logError("screenshots: cannot make the folder \"%s\"", outDir_.c_str());
        return false;
    }
    std::string path = outDir_ + "/" + file;
    if (!img.saveToPNG(path, false)) {
        engine::logError("screenshots: cannot write \"%s\"", path.c_str());
        return false;
    }
    // Counts saved files only; tearDown reports this number.
    ++written_;
    engine::log("screenshot %s", path.c_str());
    return true;
}

bool Screenshots::writeFrame(uint64_t frame, const engine::Image& img) {
    char name[48];
    // Zero padding keeps the files in frame order when sorted by name: frame 42 is
    // frame_000042.png.
    std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(frame));
    return write(name, img);
}

bool Screenshots::writeMoment(const std::string& name, const engine::Image& img) {
    return write(safeFileName(name) + ".png", img);
}

}  // namespace host

namespace gdhost {
namespace {

class ScreenshotExtension : public HostExtension {
public:
    const char* name() const override { return "screenshots"; }
    std::vector<OptionSpec> options() const override {
        return {{"screenshot", "SPEC", "screenshots: every=N (or N) frames, or at=first,last,forms,SCENE,..."},
                {"screenshot-at", "NAMES", "more named moments to shoot (first, last, scene names, all)"},
                {"screenshot-dir", "DIR", "where screenshots go (default: screenshots)"}};
    }
    bool setUp(HostContext& ctx) override {
        for (const char* opt : {"screenshot", "screenshot-at"}) {
            if (!ctx.options.has(opt)) continue;
            std::string v = ctx.options.get(opt);
            // The prefix lets addSpec parse both options; the error message below prints the value
            // as the user typed it.
            if (std::string(opt) == "screenshot-at") v = "at=" + v;
            if (!shots_.addSpec(v)) {
                std::fprintf(stderr, "glimmerdeep: bad --%s %s\n", opt, ctx.options.get(opt).c_str());
                ctx.exitCode = 2;
                return false;
            }
        }
        // A folder given without any wish for pictures is treated as a usage error instead of
        // being ignored.
        if (!shots_.enabled()) {
            if (!ctx.options.has("screenshot-dir")) return true;
            std::fprintf(stderr, "glimmerdeep: --screenshot-dir needs --screenshot or --screenshot-at\n");
            ctx.exitCode = 2;
            return false;
        }
        const std::string dir = ctx.options.get("screenshot-dir", "screenshots");
        std::string why;
        // Checked before launch, so an unusable folder ends the run at once and not at the first
        // picture.
        if (!gdhost::usableFolder(dir, why)) {
            std::fprintf(stderr, "glimmerdeep: --screenshot-dir %s: %s\n", dir.c_str(), why.c_str());
            ctx.exitCode = 2;
            return false;
        }
        shots_.setOutputFolder(dir);
        frames_ = ctx.options.frames;
        auto& d = engine::Director::getInstance();
        observer_ = d.addSceneObserver([this](engine::Scene*, engine::Scene* now) {
            if (!now) return;
            // Named scenes are counted as well, so an unnamed scene that comes third is called
            // "scene-3".
            ++scenes_;
            std::string name = now->getName().empty() ? "scene-" + std::to_string(scenes_) : now->getName();
            if (!shots_.wantsMoment(name)) return;
            pendingMoment_ = name;
            if (auto* r = renderer()) r->captureNextFrame();  // the scene is drawn later in this tick
        });
        return true;
    }
    void beforeFrame(HostContext& ctx) override {
        if (!shots_.enabled()) return;
        auto* r = renderer();
        if (!r) return;
        // Both flags are set anew each frame and read in afterFrame. "last" can be foreseen only
        // with a frame limit: with 600 frames it is frame 600.
        first_ = ctx.frame == 1 && shots_.wantsMoment("first");
        last_ = frames_ > 0 && ctx.frame == frames_ && shots_.wantsMoment("last");
        if (shots_.wantsFrame(uint64_t(ctx.frame)) || first_ || last_) r->captureNextFrame();
    }
    void afterFrame(HostContext& ctx) override {
        if (!shots_.enabled()) return;
        auto* r = renderer();
        engine::Image img;
        // One picture can be saved under several names; frame 1 with every=1 and "first" gives two
        // files.
        if (r && r->takeCapturedFrame(img)) {
            if (shots_.wantsFrame(uint64_t(ctx.frame))) shots_.writeFrame(uint64_t(ctx.frame), img);
            if (first_) shots_.writeMoment("first", img);
            if (!pendingMoment_.empty()) shots_.writeMoment(pendingMoment_, img);
            if (!pendingForm_.empty()) shots_.writeMoment(pendingForm_, img);
            if (last_) lastWritten_ = shots_.writeMoment("last", img);
        }
        // Cleared even when no picture came, so that a name cannot be attached to a later frame.
        // This must come before the form check, which sets pendingForm_ for the next frame.
        pendingMoment_.clear();
        pendingForm_.clear();
        // "forms": the frame after each change of the form on top (drawn with the new form).
        if (r && shots_.wantsMoment("forms")) {
            const std::string now = topFormName();
            // lastForm_ starts empty, so nothing is shot until a first form opens. Closing the
            // last one counts as a change and is named "none".
            if (now != lastForm_) {
                lastForm_ = now;
                char n[16];
                // The running number keeps repeated openings of one form apart, as in
                // form_001_mail_box and form_003_mail_box.
                std::snprintf(n, sizeof n, "%03d", ++formShots_);
                pendingForm_ = std::string("form_") + n + "_" + (now.empty() ? "none" : now);
                r->captureNextFrame();
            }
        }
    }
    void tearDown(HostContext& ctx) override {
        if (!shots_.enabled()) return;
        // The observer captures this, so it has to go before the extension does.
        engine::Director::getInstance().removeSceneObserver(observer_);
        // Covers a run that ended before its frame limit or had none, and a "last" that failed to
        // save: the frame is read back now.
        if (!lastWritten_ && shots_.wantsMoment("last")) {
            engine::Image img;
            if (auto* r = renderer(); r && r->readFrame(img)) shots_.writeMoment("last", img);
        }
        ctx.print("screenshots: " + std::to_string(shots_.written()) + " in " + shots_.outputFolder());
    }

private:
    // Null when the Director's renderer is not the GL one. Callers then skip their work, and the
    // static flag limits the error to one line although this is asked every frame.
    static engine::Gles2Renderer* renderer() {
        auto* r = dynamic_cast<engine::Gles2Renderer*>(engine::Director::getInstance().getRenderer());
        if (!r) {
            static bool told = false;
            if (!told) engine::logError("screenshots: no GL renderer to read frames from");
            told = true;
        }
        return r;
    }
    host::Screenshots shots_;
    // Zero or less means no frame is known in advance to be the last.
    long frames_ = -1;
    int observer_ = 0;
    int scenes_ = 0;
    // Set by the scene observer and used in the same tick, while pendingForm_ is set after one
    // frame and used after the next.
    std::string pendingMoment_;
    std::string pendingForm_;
    std::string lastForm_;
    int formShots_ = 0;
    bool first_ = false, last_ = false, lastWritten_ = false;
};

GD_HOST_EXTENSION(ScreenshotExtension);

}  // namespace
}  // namespace gdhost
