#pragma once
// The resources the title warms up one per frame: the names of "resourceConfig.json" by kind.
#include <string>
#include <vector>

#include "qelCore/base/SingletonT.h"

// The kinds of resource a FrameLoader knows; only some have a loading action (FrameLoader::syncLoad).
enum kFrameLoaderType {
    kFrameLoaderType0 = 0,
    kFrameLoaderPlist = 1,  // particle description (fw::ParticleDataManager)
    kFrameLoaderType2 = 2,
    kFrameLoaderType3 = 3,
    kFrameLoaderMusic = 4,
    kFrameLoaderSound = 5,  // no key of the file fills it
    kFrameLoaderType6 = 6,
    kFrameLoaderPng = 7,
    kFrameLoaderJpg = 8,
    kFrameLoaderType9 = 9,
    kFrameLoaderSkeleton = 10,
    kFrameLoaderTypeCount = 11,
};

class FrameLoader;

class ResourceManager : public fw::SingletonT<ResourceManager> {
public:
    // Appends the names of the file's "music", "skeleton", "plist", "jpg" and "png" arrays to their
    // lists. A missing or unparsable file, a key that is absent or not an array, add nothing.
    void loadResourceConfig(const char* path);
    // Adds every name to the loader: list 0 first up to list 10, each in its file order.
    void initFrameLoader(FrameLoader* loader) const;

    const std::vector<std::vector<std::string>>& getResourceLists() const { return resourceLists; }
    // Empties the lists (tests).
    void clear() { resourceLists.clear(); }

private:
    friend class fw::SingletonT<ResourceManager>;
    ResourceManager() = default;
    std::vector<std::vector<std::string>> resourceLists;
};
