/*
 * Rebuilds resources stored as two parts plus a companion, and hooks this into the engine's file
 * reads through a delegate. A read enters at readFile or readUnresolved and reaches
 * getUnencryptData, which parses the companion, fetches both parts through the engine again and
 * joins them in rebuild. Since parts can come back in through the same delegate, two per-thread
 * variables bound the nesting: the list of companions being rebuilt and the depth of unresolved
 * reads. Ordinary engine reads take this route only after active has run.
 */
#include "qelCore/file/FileEncryptManager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "qelCore/base/InputStream.h"

namespace fw {
namespace {

// Companions being rebuilt on this thread, innermost last: a part that leads back to one of them would
// recurse for ever.
thread_local std::vector<std::string> tRebuilding;

// Keeps a companion listed for the length of one getUnencryptData call. The destructor removes it
// on every return path, so a failed rebuild does not block a later one.
struct RebuildGuard {
    bool ok;
    explicit RebuildGuard(const std::string& companion) {
        // With kMaxDepth at 8, eight companions may be open at once on a thread and a ninth nested
        // one is refused.
        ok = std::find(tRebuilding.begin(), tRebuilding.end(), companion) == tRebuilding.end() &&
             tRebuilding.size() < static_cast<size_t>(FileEncryptManager::kMaxDepth);
        if (ok) tRebuilding.push_back(companion);
    }
    ~RebuildGuard() {
        // A refused guard pushed nothing; popping anyway would remove the entry of an outer
        // rebuild.
        if (ok) tRebuilding.pop_back();
    }
};

}  // namespace

bool FileUtilsExtendAndroid::readFile(const std::string& fullPath, engine::Bytes& out) {
    const std::string companion = fullPath + ".meta";
    // Once a companion exists it decides the outcome: a failed rebuild fails the read and does not
    // fall back to the bytes at fullPath.
    if (engine::FileUtils::getInstance().isFileExist(companion))
        return FileEncryptManager::getInstance().getUnencryptData(companion, out);
    return engine::FileUtils::readRawFile(fullPath, out);
}

bool FileUtilsExtendAndroid::readByName(const std::string& filename, engine::Bytes& out) {
    out.clear();
    const std::string companion = filename + ".meta";
    // Having no companion is an ordinary miss here, so it returns before getUnencryptData would
    // log it as an error.
    if (engine::FileUtils::getInstance().fullPathForFilename(companion).empty()) return false;
    return FileEncryptManager::getInstance().getUnencryptData(companion, out);
}

namespace {
// A companion's own parts are resolved by the companion logic, never by a nested unresolved read.
thread_local int unresolvedDepth = 0;
}  // namespace

bool FileUtilsExtendAndroid::readUnresolved(const std::string& filename, engine::Bytes& out) {
    // Only a part that resolves to no file is refused here. One that does resolve goes through
    // readFile, which ignores this counter, and can still be rebuilt from its own companion.
    if (unresolvedDepth > 0) return false;
    ++unresolvedDepth;
    bool ok = readByName(filename, out);
    --unresolvedDepth;
    return ok;
}

// Looks for the companion alone, without parsing it or checking its parts, so true does not
// promise that a read will succeed.
bool FileUtilsExtendAndroid::existsUnresolved(const std::string& filename) {
    return !engine::FileUtils::getInstance().fullPathForFilename(filename + ".meta").empty();
}

FileEncryptManager& FileEncryptManager::getInstance() {
    static FileEncryptManager instance;
    return instance;
}

void FileEncryptManager::active() {
    if (installed_) return;
    engine::FileUtils::getInstance().setDelegate(std::make_unique<FileUtilsExtendAndroid>());
    installed_ = true;
}

void FileEncryptManager::deactivate() {
    // Without an earlier active call this does nothing, so a delegate installed by other code
    // stays in place.
    if (!installed_) return;
    engine::FileUtils::getInstance().setDelegate(nullptr);
    installed_ = false;
}

bool FileEncryptManager::isPackageRelativePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // Whole steps are compared, so "a..b/c" passes while "a/../b" is refused: its second step
        // runs from 2 to 4 and equals "..".
        if (path.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

bool FileEncryptManager::parseCompanion(const uint8_t* data, size_t size, CompanionInfo& out,
                                        const std::string& where) {
    InputStream in(data, static_cast<unsigned long>(size));
    out.mask = in.ReadJUInt16();
    out.headCount = in.ReadInt8();
    out.firstPart = in.ReadEncryptStringUTF8();
    out.secondPart = in.ReadEncryptStringUTF8();
    // Tested before the names are judged, so a short file is reported as truncated and not as
    // having a bad path.
    GD_FAIL_IF(in.failed(), "file layer: companion %s is truncated or corrupt", where.c_str());
    for (const std::string* part : {&out.firstPart, &out.secondPart}) {
        if (!isPackageRelativePath(*part)) {
            return GD_FAIL("file layer: companion %s names \"%s\", which is not a path inside the package",
                           where.c_str(), part->c_str());
        }
    }
    return true;
}

bool FileEncryptManager::rebuild(const CompanionInfo& info, const engine::Bytes& first,
                                 const engine::Bytes& second, engine::Bytes& out, const std::string& where) {
    out.clear();
    // The sign is settled before the conversion, because -1 as a size_t would be a huge count. A
    // signed byte also limits the unmasked head to 127 bytes.
    const size_t n = info.headCount > 0 ? static_cast<size_t>(info.headCount) : 0;
    if (n > first.size()) {
        return GD_FAIL("file layer: companion %s unmasks %zu bytes of a %zu-byte first part", where.c_str(),
                       n, first.size());
    }
    out.reserve(first.size() + second.size());
    out.insert(out.end(), first.begin(), first.end());
    const uint8_t k = static_cast<uint8_t>(info.mask & 0xFF);
    // With mask 0x1234 the key is 0x34, so a stored 0x61 becomes 0x55. The check above keeps i
    // within the first part, and the second part is appended afterwards, unchanged.
    for (size_t i = 0; i < n; ++i) out[i] ^= k;
    out.insert(out.end(), second.begin(), second.end());
    return true;
}

bool FileEncryptManager::getUnencryptData(const std::string& companion, engine::Bytes& out) const {
    out.clear();
    auto& fu = engine::FileUtils::getInstance();
    // The guard compares resolved paths, so a companion reached once by a short name and once by
    // its full path counts as the same one.
    std::string key = fu.fullPathForFilename(companion);
    GD_FAIL_IF(key.empty(), "file layer: companion %s cannot be found", companion.c_str());
    RebuildGuard guard(key);
    if (!guard.ok) {
        return GD_FAIL("file layer: companion %s leads back to itself (or nests too deep)",
                       companion.c_str());
    }
    engine::Bytes meta;
    if (!engine::FileUtils::readRawFile(key, meta)) {
        return GD_FAIL("file layer: companion %s cannot be read", companion.c_str());
    }
    CompanionInfo info;
    if (!parseCompanion(meta.data(), meta.size(), info, companion)) return false;
    engine::Bytes first, second;
    // The parts are read through the same layer, so a part may itself be enciphered.
    for (auto [name, data] :
         {std::make_pair(&info.firstPart, &first), std::make_pair(&info.secondPart, &second)}) {
        // This read may re-enter getUnencryptData for the part, which is why the guard must
        // already be in place. out is filled only by the final rebuild, so a failure here leaves
        // it empty.
        if (!fu.getDataFromFile(*name, *data)) {
            return GD_FAIL("file layer: part %s of %s is missing or cannot be rebuilt", name->c_str(),
                           companion.c_str());
        }
    }
    return rebuild(info, first, second, out, companion);
}

engine::Bytes FileEncryptManager::getUnencryptData(const std::string& companion) const {
    engine::Bytes b;
    // The result is dropped, so empty bytes can mean an error or a resource whose parts are both
    // empty. Callers that must tell them apart need the bool overload.
    getUnencryptData(companion, b);
    return b;
}

std::string FileEncryptManager::getUnencryptString(const std::string& companion) const {
    engine::Bytes b;
    if (!getUnencryptData(companion, b)) return std::string();
    return std::string(b.begin(), b.end());
}

std::string MessageBoxWithTextFiled(const char*, const char*, const char*) {
    return std::string();
}

}  // namespace fw
