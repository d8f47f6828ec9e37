#pragma once
// Particle descriptions for the engine's particle system: the rows of named units of "Scene/flyer.bin"
// (kept for the whole run; nothing reads them back) and a cache of particle description files (property
// lists) that the resource preloader warms up and fw::Particle::create turns into particle systems.
//
// "Scene/flyer.bin" (big-endian int16 counts, UTF-8 strings with a 16-bit length):
//   int16 G, G x { int16 N, N x { int16, int16, int16 } }   header triples, skipped
//   int16 R, R x row: int16 U, U x unit: int16 value, string name, 16 x int16 values
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/nodes/Plist.h"

namespace engine {
class ParticleSystemQuad;
}

namespace fw {

struct FlyerUnit {
    std::string name;
    std::vector<int16_t> values;  // 17 per unit from the file: the first is stored before the name
};
struct FlyerContent {
    std::vector<std::vector<int16_t>> headerGroups;  // three values a triple; nothing reads them
    std::vector<std::vector<FlyerUnit>> rows;
};
// Parses "Scene/flyer.bin"; false (with the reason) for a truncated file or a count the file cannot hold.
bool readFlyerFile(const uint8_t* data, size_t size, FlyerContent& out, std::string& error);

class ParticleDataManager {
public:
    using ParticleUnit = FlyerUnit;

    static ParticleDataManager& getInstance();

    // Reads the file; the rows replace the previous ones. A missing file reads nothing; a damaged one is
    // a logged error and leaves no rows.
    bool initWithFile(const std::string& path);
    bool initWithData(const uint8_t* data, size_t size, const std::string& name);
    void reset();

    int32_t getRowCount() const { return rowCount_; }
    const std::vector<std::vector<ParticleUnit>>& getRows() const { return rows_; }

    // The cached description of a file, read on first request; never null (an unreadable file is cached
    // as an empty map).
    const engine::PlistValue* getParticleValueMapBy(const std::string& fileName);
    size_t cachedDescriptionCount() const { return cache_.size(); }

private:
    ParticleDataManager() = default;
    int32_t rowCount_ = 0;
    std::vector<std::vector<ParticleUnit>> rows_;
    std::map<std::string, engine::PlistValue> cache_;
};

class Particle {
public:
    // An engine particle system (autoreleased) from a description file; texture names are relative to the
    // file's folder. Null when the description cannot make a system.
    static engine::ParticleSystemQuad* create(const char* fileName);
};

}  // namespace fw
