// What the parts of fuzz_seeds share: the writer of one seed file into OUT/<target>/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace seeds {

using Bytes = std::vector<uint8_t>;

// Writes OUT/<target>/<name>; false (logged) when it cannot.
bool put(const std::string& target, const std::string& name, const Bytes& data);
bool put(const std::string& target, const std::string& name, const std::string& text);

// Files in the shapes other tools write (map editors, font generators, image encoders, old editors):
// image-collection tilesets with templates, fonts in text/XML/binary form, 16-bit PNGs, CMYK JPEGs, levels
// with many targets and large weights, an editor flag byte of 2, a negative second count, a base language
// file that lists no language.
void readerShapeSeeds();
// Small layout and control files with every element kind, parent rule and field kind.
void uiLayoutSeeds();

}  // namespace seeds
