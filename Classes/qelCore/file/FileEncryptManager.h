#pragma once
// The file layer for enciphered resources. Some resources ship split in two parts with a companion file
// named after the resource plus ".meta"; the layer plugs into the engine's file reads (one
// engine::FileReadDelegate), so every reader - fw::InputStream and the engine's own loaders - gets the
// rebuilt bytes without knowing about it.
//
// Companion file (read with fw::InputStream):
//   offset 0   2      mask, big-endian 16-bit; only its low byte is applied
//   offset 2   1      head count n, signed 8-bit: leading bytes of the first part to unmask (<= 0: none)
//   offset 3   4 + a  first part's name, masked string (length a, one unused byte, mask byte, a bytes)
//   7 + a      4 + b  second part's name, masked string
// Resource = first part with its first n bytes XOR-ed with the mask's low byte, then the second part.
//
// Checks: part names must be package-relative (not empty, not absolute, no ".." step, no '\' or NUL);
// n may not exceed the first part's size; a truncated companion, a missing part and a chain of
// companions that comes back to one already being rebuilt (or nests deeper than kMaxDepth) are errors.
// Every error is logged and yields no data (the read fails as for a missing file).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/FileUtils.h"

namespace fw {

struct CompanionInfo {
    uint16_t mask = 0;
    int8_t headCount = 0;
    std::string firstPart;
    std::string secondPart;
};

// The engine's file reads with companions: a resolved file whose path + ".meta" exists is rebuilt.
//
// engine::FileUtils calls readFile for names that resolve to a file and readUnresolved for the others,
// so a resource shipped only as its companion and parts is rebuilt by the normal reads too.
class FileUtilsExtendAndroid : public engine::FileReadDelegate {
public:
    bool readFile(const std::string& fullPath, engine::Bytes& out) override;
    bool readUnresolved(const std::string& filename, engine::Bytes& out) override;
    bool existsUnresolved(const std::string& filename) override;
    // Rebuilds filename from filename + ".meta" found by the search paths; false when there is no
    // companion (or it is bad, which is logged).
    bool readByName(const std::string& filename, engine::Bytes& out);
};

class FileEncryptManager {
public:
    static FileEncryptManager& getInstance();
    static constexpr int kMaxDepth = 8;

    // Installs the layer once (later calls do nothing).
    void active();
    bool isInstalled() const { return installed_; }
    // Takes the layer out again and restores the plain reads (tests).
    void deactivate();

    // Rebuilds the resource described by the companion (a name resolved by the search paths, or a full
    // path). False, logged, and out empty on any error.
    bool getUnencryptData(const std::string& companion, engine::Bytes& out) const;
    engine::Bytes getUnencryptData(const std::string& companion) const;
    std::string getUnencryptString(const std::string& companion) const;

    // Parses companion bytes; false (logged, with `where` naming the file) when truncated or when a part
    // name is not a package-relative path.
    static bool parseCompanion(const uint8_t* data, size_t size, CompanionInfo& out,
                               const std::string& where);
    // Joins the parts as the companion says; false (logged) when the head count exceeds the first part.
    static bool rebuild(const CompanionInfo& info, const engine::Bytes& first, const engine::Bytes& second,
                        engine::Bytes& out, const std::string& where);
    static bool isPackageRelativePath(const std::string& path);

private:
    FileEncryptManager() = default;
    bool installed_ = false;
};

// Nothing calls it; platform stub that returns an empty text.
std::string MessageBoxWithTextFiled(const char* title, const char* message, const char* text);

}  // namespace fw
