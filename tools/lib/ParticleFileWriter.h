#pragma once
// Writers of the particle files: "ParticleEx/particle.bin" exactly as fw::readParticleFile reads it
// (sections and fields by the content's version), and "Scene/flyer.bin" as fw::ParticleDataManager reads it.
#include <cstdint>
#include <string>
#include <vector>

#include "OutputStream.h"
#include "qelCore/particle/ParticleDataManager.h"
#include "qelCore/particle/ParticleFile.h"

namespace tools {

// False (with the reason) for what the format cannot hold: a version outside 100..106, a text longer than
// 32,767 bytes, a 16-bit count or value out of range, or a decimal that the format cannot store exactly.
bool writeParticleFile(const fw::ParticleFileContent& content, OutputStream& out, std::string* error = nullptr);

using FlyerFile = fw::FlyerContent;
bool writeFlyerFile(const FlyerFile& file, OutputStream& out, std::string* error = nullptr);

}  // namespace tools
