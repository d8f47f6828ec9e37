/*
 * Fills two independent stores behind one shared instance: rows of named units parsed from a
 * binary table, and a cache of description files keyed by file name. The table path runs from
 * initWithFile through initWithData to readFlyerFile, which either delivers a complete result or
 * an empty one. The cache path starts at Particle::create, which asks getParticleValueMapBy for a
 * map and builds an engine particle system from it. Neither path needs the other to have run
 * first.
 */
#include "qelCore/particle/ParticleDataManager.h"

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/base/InputStream.h"

namespace fw {

ParticleDataManager& ParticleDataManager::getInstance() {
    static ParticleDataManager* instance = new ParticleDataManager();  // lives until exit
    return *instance;
}

// Clearing the cache destroys the maps behind pointers that getParticleValueMapBy returned
// earlier, so none of those may be used afterwards.
void ParticleDataManager::reset() {
    rowCount_ = 0;
    rows_.clear();
    cache_.clear();
}

bool ParticleDataManager::initWithFile(const std::string& path) {
    engine::Bytes bytes;
    // This returns before rows_ is touched, so rows from an earlier load stay when the file is
    // missing or empty.
    if (!engine::FileUtils::getInstance().getDataFromFile(path, bytes) || bytes.empty())
        return GD_FAIL("LoadFile :%s Failed! (missing or empty); no flyer is loaded", path.c_str());
    return initWithData(bytes.data(), bytes.size(), path);
}

bool readFlyerFile(const uint8_t* data, size_t size, FlyerContent& out, std::string& error) {
    out = FlyerContent();
    error.clear();
    InputStream in(data, static_cast<unsigned long>(size));
    // A count must fit what is left of the file at its smallest element size.
    auto count = [&](size_t minBytes, const char* what) -> int32_t {
        // Zero and negative counts both mean an empty list, while -1 is kept for failure. With 10
        // bytes left, 2 header triples need 12 and are refused before any memory is reserved.
        int32_t n = in.ReadJInt16();
        if (in.failed()) return -1;
        if (n <= 0) return 0;
        if (uint64_t(n) * minBytes > in.remaining()) {
            error = std::string(what) + " count " + std::to_string(n) + " is more than the file holds";
            return -1;
        }
        return n;
    };
    int32_t groups = count(2, "header group");
    for (int32_t g = 0; g < groups && error.empty(); ++g) {
        int32_t triples = count(6, "header triple");
        if (triples < 0) break;
        std::vector<int16_t> values(static_cast<size_t>(triples) * 3);
        for (auto& v : values) v = in.ReadJInt16();
        out.headerGroups.push_back(std::move(values));
    }
    int32_t rowCount = error.empty() && !in.failed() ? count(2, "row") : -1;
    for (int32_t r = 0; r < rowCount && error.empty() && !in.failed(); ++r) {
        // 36 bytes is a unit with an empty name: 2 for the first value, 2 for the string length
        // and 32 for the sixteen values.
        int32_t units = count(36, "unit");
        if (units < 0) break;
        std::vector<FlyerUnit> row(static_cast<size_t>(units));
        for (auto& u : row) {
            u.values.reserve(17);
            u.values.push_back(in.ReadJInt16());
            u.name = in.ReadStringUTF8();
            for (int k = 0; k < 16; ++k) u.values.push_back(in.ReadJInt16());
        }
        out.rows.push_back(std::move(row));
    }
    // Longer names can still run past the end after a count has passed, leaving half-read rows in
    // out, so everything is dropped here.
    if (!error.empty() || in.failed() || rowCount < 0) {
        if (error.empty()) error = "the file ends early";
        out = FlyerContent();
        return false;
    }
    return true;
}

bool ParticleDataManager::initWithData(const uint8_t* data, size_t size, const std::string& name) {
    FlyerContent content;
    std::string error;
    if (!readFlyerFile(data, size, content, error)) {
        engine::logError("%s: damaged particle description table (%s); no rows are kept", name.c_str(), error.c_str());
        rows_.clear();
        rowCount_ = 0;
        return false;
    }
    rowCount_ = int32_t(content.rows.size());
    rows_ = std::move(content.rows);
    return true;
}

const engine::PlistValue* ParticleDataManager::getParticleValueMapBy(const std::string& fileName) {
    auto it = cache_.find(fileName);
    if (it != cache_.end()) return &it->second;
    engine::PlistValue map;
    if (!engine::loadParticleDescriptionFile(fileName, map)) map = engine::PlistValue();
    // Failures are cached too, so an unreadable file is not tried again until reset. Map entries
    // do not move when others are added, so returned pointers survive later requests.
    return &cache_.emplace(fileName, std::move(map)).first->second;
}

engine::ParticleSystemQuad* Particle::create(const char* fileName) {
    if (!fileName) return nullptr;
    const std::string name(fileName);
    const engine::PlistValue* map = ParticleDataManager::getInstance().getParticleValueMapBy(name);
    if (!map) return nullptr;
    size_t slash = name.rfind('/');
    // The slash is kept: "a/b/fire.plist" gives "a/b/", and a bare file name gives an empty
    // directory.
    const std::string directory = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    // The description's own answer is not asked: one that cannot be read leaves a system that shows
    // nothing (no particles to emit).
    return engine::createInit(new engine::ParticleSystemQuad(), [&](engine::ParticleSystemQuad& p) {
        p.initWithDictionary(*map, directory);
        return true;
    });
}

}  // namespace fw
