#pragma once
// Writes skeletal animation tables (".sp") exactly as fw::SpineAnimationData reads them (the layout is in
// qelCore/component/editorData/SpineAnimationData.h): the sound animations with their frames, then the
// actions with their attack and collision boxes. The file model is the reader's own fw::SpFile.
#include <cstdint>
#include <string>
#include <vector>

#include "qelCore/component/editorData/SpineAnimationData.h"

namespace tools {

// False (with the reason) when a count or a text is too long for its field.
bool writeSp(const fw::SpFile& file, std::vector<uint8_t>& bytes, std::string& error);

// Fixture helpers.
fw::SpFile::Action spAction(const std::string& animation, int16_t attackL = 0, int16_t attackT = 0,
                            int16_t attackR = 0, int16_t attackB = 0, int16_t collisionL = 0, int16_t collisionT = 0,
                            int16_t collisionR = 0, int16_t collisionB = 0);
// Frames as (time text, sound id).
fw::SpFile::SoundAnimation spSounds(const std::string& animation,
                                    const std::vector<std::pair<std::string, int16_t>>& frames);
// The file's bytes (empty when it cannot be written).
std::vector<uint8_t> spBytes(const fw::SpFile& file);

}  // namespace tools
