#pragma once
// Reads the skeleton JSON format ("gd-skeleton" version 1, see engine/skeleton/FORMAT.md).
//
// Every name and index is checked: a bone's parent must be an earlier bone (so no cycle can form), a
// slot's bone, a skin's slot, a timeline's bone, slot or event, a mesh's bone weights and triangle
// indices, a draw order's slots, and (when an atlas is given) every region path. Counts, sizes and
// numbers are bounded and must be finite; key times must not go back. A bad file gives null and the
// reason in *error (the file variant logs it).
#include <cstddef>
#include <memory>
#include <string>

#include "engine/skeleton/SkeletonData.h"

namespace engine {

constexpr size_t kMaxSkeletonJsonBytes = 32u << 20;
constexpr size_t kMaxSkeletonBones = 1024;
constexpr size_t kMaxSkeletonSlots = 1024;
constexpr size_t kMaxSkeletonSkins = 256;
constexpr size_t kMaxSkeletonAttachments = 65536;
constexpr size_t kMaxSkeletonEvents = 4096;
constexpr size_t kMaxSkeletonAnimations = 4096;
constexpr size_t kMaxSkeletonKeys = 1u << 20;  // all keys of all timelines
constexpr size_t kMaxMeshVertices = 65535;
constexpr int kMaxVertexInfluences = 8;
constexpr float kMaxSkeletonTime = 100000.f;

// `atlas` may be null: region and mesh attachments then keep no region (they draw nothing).
std::unique_ptr<SkeletonData> readSkeletonJson(const char* text, size_t size,
                                               std::shared_ptr<const SkeletonAtlas> atlas,
                                               std::string* error = nullptr);
std::unique_ptr<SkeletonData> readSkeletonFile(const std::string& path, std::shared_ptr<const SkeletonAtlas> atlas);

}  // namespace engine
