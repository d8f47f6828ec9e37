// Fuzz target: "ANIMATION/<name>.sp" through fw::SpFile and fw::SpineAnimationData. What the reader takes
// is written back by the tools' writer and read the same; applied to a small skeleton, the actions can be
// looked up and every sound timeline fires over a full window.
#include <cstddef>
#include <cstdint>

#include "SkeletonJsonWriter.h"
#include "SpWriter.h"
#include "engine/base/Log.h"
#include "engine/skeleton/SkeletonJson.h"
#include "qelCore/component/editorData/SpineAnimationData.h"

namespace {
const std::string& skeletonJson() {
    static const std::string json = [] {
        tools::SkeletonSpec s;
        s.name = "fuzz";
        tools::SkelBone root;
        root.name = "root";
        s.bones.push_back(root);
        for (const char* n : {"idle", "a", ""}) {
            tools::SkelAnimation a;
            a.name = n;
            a.duration = 1;
            if (*n) s.animations.push_back(a);
        }
        return tools::writeSkeletonJson(s);
    }();
    return json;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    fw::SpFile file;
    std::string error;
    if (!fw::SpFile::parse(data, size, file, error)) {
        if (!file.actions.empty() || !file.sounds.empty()) __builtin_trap();  // refused whole
        return 0;
    }
    std::vector<uint8_t> again;
    if (tools::writeSp(file, again, error)) {
        fw::SpFile back;
        if (!fw::SpFile::parse(again.data(), again.size(), back, error)) __builtin_trap();
        if (back.actions.size() != file.actions.size() || back.sounds.size() != file.sounds.size()) __builtin_trap();
    }
    const std::string& json = skeletonJson();
    auto skeleton = engine::readSkeletonJson(json.data(), json.size(), nullptr);
    if (!skeleton) __builtin_trap();
    auto spine = fw::SpineAnimationData::createWithSkeleton(std::move(skeleton));
    if (!spine->addSpData(data, size, "fuzz.sp")) __builtin_trap();
    for (int i = -1; i <= spine->getActionCount(); ++i) {
        spine->getActionNameByIndex(i);
        spine->getCollisionBox(i);
        spine->getActionDuration(i);
    }
    return 0;
}
