/*
 * Translates default-language texts, which serve as keys, in two steps: a key gives a text id
 * within a table, and the id gives the text of the loaded language file. The base file has to be
 * read first, since it supplies the ids, font lists and known tags. A switch then loads one
 * language file, updates the current tag and index and calls the listeners. Both parsers fill
 * local containers and move them into the members once the whole file has been read.
 */
#include "qelCore/i18n/MultiLanguageManager.h"

#include <algorithm>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/base/InputStream.h"

namespace fw {
namespace {

// Reads a 32-bit entry count; a negative count, or one that cannot fit in the bytes left (each entry
// takes at least minEntry bytes), marks the data corrupt.
bool readCount32(InputStream& in, uint64_t minEntry, int32_t& n) {
    n = in.ReadJInt32();
    if (in.failed() || n < 0) return false;
    // Dividing the bytes left by the smallest entry size bounds the count before a loop starts:
    // with 13 bytes left and a minimum of 6, 13 / 6 = 2, so a count of 3 is refused.
    return static_cast<uint64_t>(n) <= in.remaining() / minEntry;
}

}  // namespace

MultiLanguageManager& MultiLanguageManager::getInstance() {
    static MultiLanguageManager instance;
    return instance;
}

// Listeners go too, and nextListenerId_ is back at 1, so ids handed out earlier no longer stand
// for their listeners.
void MultiLanguageManager::clear() {
    *this = MultiLanguageManager();
}

bool MultiLanguageManager::initWithFile(const std::string& path) {
    engine::Bytes data;
    if (!engine::FileUtils::getInstance().getDataFromFile(path, data) || data.empty()) {
        return GD_FAIL("languages: base file %s cannot be read", path.c_str());
    }
    return initWithData(data.data(), data.size(), path);
}

// Merges into what is already held: emplace keeps the pair or font list that came first, and an
// existing text id table is not replaced. The language count and default tag come from the new
// file, and the default language becomes current without any listener being called. Loaded texts
// stay as they are.
bool MultiLanguageManager::initWithData(const unsigned char* data, size_t size, const std::string& where) {
    InputStream in(data, static_cast<unsigned long>(size));
    // Parsed into locals first: a corrupt file changes nothing.
    std::unordered_map<std::string, std::string> pairs = pairs_;
    std::unordered_map<std::string, std::vector<std::string>> fonts = fonts_;
    std::map<int, std::map<std::string, int>> ids = textIds_;

    int a = in.ReadJUInt16();
    for (int i = 0; i < a && !in.failed(); ++i) {
        std::string k = in.ReadStringUTF8();
        std::string v = in.ReadStringUTF8();
        pairs.emplace(std::move(k), std::move(v));
    }
    int b = in.ReadJUInt16();
    for (int i = 0; i < b && !in.failed(); ++i) {
        std::string tag = in.ReadStringUTF8();
        int n = in.ReadJUInt16();
        std::vector<std::string> list;
        for (int j = 0; j < n && !in.failed(); ++j) list.push_back(in.ReadStringUTF8());
        fonts.emplace(std::move(tag), std::move(list));
    }
    int l = in.ReadJUInt16();
    std::vector<std::string> tags;
    tags.push_back(in.ReadStringUTF8());  // the default tag follows the count, even a count of 0
    for (int i = 1; i < l && !in.failed(); ++i) tags.push_back(in.ReadStringUTF8());
    std::map<int, std::map<std::string, int>> newIds;
    for (int t = 0; t < kTableCount && !in.failed(); ++t) {
        int32_t n = 0;
        // An entry takes at least 6 bytes: a 4-byte id and the length prefix of its string.
        if (!readCount32(in, 6, n)) {
            in.Skip(static_cast<int>(in.remaining()) + 1);  // marks the failure
            break;
        }
        auto& table = newIds[t];
        for (int32_t i = 0; i < n && !in.failed(); ++i) {
            std::string text = in.ReadStringUTF8();
            int32_t id = in.ReadJInt32();
            table.emplace(std::move(text), id);
        }
    }
    if (in.failed()) {
        return GD_FAIL("languages: base file %s is truncated or corrupt; nothing was changed", where.c_str());
    }
    for (auto& [t, table] : newIds) ids.emplace(t, std::move(table));  // a table already present stays

    pairs_ = std::move(pairs);
    fonts_ = std::move(fonts);
    textIds_ = std::move(ids);
    languageCount_ = l;
    defaultTag_ = currentTag_ = loadedTag_ = tags[0];
    currentIndex_ = 0;
    for (size_t i = 0; i < tags.size(); ++i) {
        indexByTag_[tags[i]] = static_cast<int>(i);
        tagByIndex_[static_cast<int>(i)] = tags[i];
    }
    return true;
}

// Replaces the texts of all tables at once instead of merging them with the previous language. The
// tags and the index are not touched, so changeLanguageByTag sets them itself after a successful
// load.
bool MultiLanguageManager::loadLanguageData(const unsigned char* data, size_t size,
                                            const std::string& where) {
    InputStream in(data, static_cast<unsigned long>(size));
    std::map<int, std::map<int, std::string>> texts;
    for (int t = 0; t < kTableCount && !in.failed(); ++t) {
        int32_t n = 0;
        if (!readCount32(in, 6, n)) {
            // readCount32 also refuses counts that were read without a stream error. Skipping one
            // byte more than is left puts the stream into the failed state, which the check after
            // the loops relies on.
            in.Skip(static_cast<int>(in.remaining()) + 1);
            break;
        }
        auto& table = texts[t];
        for (int32_t i = 0; i < n && !in.failed(); ++i) {
            int32_t id = in.ReadJInt32();
            std::string text = in.ReadStringUTF8();
            table.emplace(id, std::move(text));
        }
    }
    GD_FAIL_IF(in.failed(), "languages: language file %s is truncated or corrupt", where.c_str());
    texts_ = std::move(texts);
    return true;
}

// The set of refused characters is built with an explicit length of 3 so that it includes the NUL
// character, which would otherwise end the literal and go unchecked.
bool MultiLanguageManager::initAnotherLanguageDataWithTag(const std::string& tag) {
    // The tag names a folder under "i18n/": it must stay one plain folder name.
    if (tag.empty() || tag == "." || tag == ".." ||
        tag.find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
        return GD_FAIL("languages: \"%s\" is not a language folder name", tag.c_str());
    }
    const std::string path = languageFilePath(tag);
    engine::Bytes data;
    if (!engine::FileUtils::getInstance().getDataFromFile(path, data) || data.empty()) {
        return GD_FAIL("languages: language file %s cannot be read", path.c_str());
    }
    return loadLanguageData(data.data(), data.size(), path);
}

bool MultiLanguageManager::changeLanguageByTag(const std::string& tag) {
    auto it = indexByTag_.find(tag);
    if (it == indexByTag_.end()) return false;
    // The default language looks nothing up, so it needs no file of its own.
    const bool needsFile =
        it->second != 0 || engine::FileUtils::getInstance().isFileExist(languageFilePath(tag));
    // Loading comes before any member changes, so a failed load leaves the previous language
    // whole. If the default language does have a file, that file must load as well.
    if (needsFile && !initAnotherLanguageDataWithTag(tag)) {
        return GD_FAIL("languages: staying with %s", currentTag_.c_str());
    }
    currentTag_ = tag;
    currentIndex_ = it->second;
    // Copies: a listener may add or remove listeners.
    auto changes = changeListeners_;
    for (auto& [id, fn] : changes)
        if (fn) fn();
    // Copied after the change listeners have run, so an object they registered is notified in this
    // same switch. An entry removed while the loop runs is still called from the copy, so its
    // pointer has to stay valid until the loop ends.
    auto objects = objectListeners_;
    for (auto& [obj, fn] : objects)
        if (fn) fn(obj);
    // Set last: while listeners run, loadedTag_ still names the previous language, and
    // getStringBySaveMoment uses that difference to tell that a switch is in progress.
    loadedTag_ = currentTag_;
    return true;
}

// Both steps have to succeed within the same table. out is written only on success, so callers can
// try table after table with one string.
bool MultiLanguageManager::lookup(const std::string& key, int table, std::string& out) const {
    auto ids = textIds_.find(table);
    if (ids == textIds_.end()) return false;
    auto id = ids->second.find(key);
    if (id == ids->second.end()) return false;
    auto texts = texts_.find(table);
    if (texts == texts_.end()) return false;
    auto text = texts->second.find(id->second);
    if (text == texts->second.end()) return false;
    out = text->second;
    return true;
}

std::string MultiLanguageManager::getString(const std::string& key, InterpretDataType table,
                                            bool searchAllTables) const {
    if (currentIndex_ == 0) return key;
    std::string out;
    // The requested table has priority and the others follow in ascending order: for table 1 the
    // order is 1, 0, 2, 3.
    if (lookup(key, table, out)) return out;
    if (searchAllTables) {
        for (int t = 0; t < kTableCount; ++t)
            if (t != table && lookup(key, t, out)) return out;
    }
    return key;
}

std::string MultiLanguageManager::getStringBySaveMoment(const std::string& key, InterpretDataType table,
                                                        bool searchAllTables) const {
    std::string out;
    if (loadedTag_ == currentTag_) {
        if (currentIndex_ == 0) return key;
    } else {
        auto loaded = indexByTag_.find(loadedTag_);
        if (loaded != indexByTag_.end() && loaded->second != 0) {
            if (searchAllTables) {
                for (int t = 0; t < kTableCount; ++t)
                    if (t != table && lookup(key, t, out)) return out;
            }
            return key;
        }
    }
    if (lookup(key, table, out)) return out;
    if (searchAllTables) {
        for (int t = 0; t < kTableCount; ++t)
            if (t != table && lookup(key, t, out)) return out;
    }
    return key;
}

bool MultiLanguageManager::isStringExists(const std::string& key) const {
    std::string out;
    for (int t = 0; t < kTableCount; ++t)
        if (lookup(key, t, out)) return true;
    return false;
}

// Font lists correspond by position: a path at index 2 of the default language's list is replaced
// by entry 2 of the current language's list. An empty entry or a list too short for that index
// keeps fontPath.
std::string MultiLanguageManager::getCurrentLanguageFontPath(const std::string& fontPath) const {
    auto def = fonts_.find(defaultTag_);
    if (def == fonts_.end()) return fontPath;
    const auto& list = def->second;
    size_t i = static_cast<size_t>(std::find(list.begin(), list.end(), fontPath) - list.begin());
    auto cur = fonts_.find(currentTag_);
    if (cur != fonts_.end() && i < cur->second.size() && !cur->second[i].empty()) return cur->second[i];
    return fontPath;
}

int MultiLanguageManager::getCurrentLanguageIndex() const {
    // Looks the tag up instead of returning currentIndex_, which is already 0 before a base file
    // is read; here that state gives -1.
    auto it = indexByTag_.find(currentTag_);
    return it == indexByTag_.end() ? -1 : it->second;
}

std::vector<std::string> MultiLanguageManager::getExistLanguageTag() const {
    std::vector<std::string> out;
    for (const auto& kv : indexByTag_) out.push_back(kv.first);
    return out;
}

int MultiLanguageManager::addChangeListener(std::function<void()> fn) {
    int id = nextListenerId_++;
    changeListeners_.emplace_back(id, std::move(fn));
    return id;
}

void MultiLanguageManager::removeChangeListener(int id) {
    changeListeners_.erase(std::remove_if(changeListeners_.begin(), changeListeners_.end(),
                                          [id](const auto& p) { return p.first == id; }),
                           changeListeners_.end());
}

void MultiLanguageManager::addObjectListener(void* object, std::function<void(void*)> fn) {
    objectListeners_[object] = std::move(fn);
}

void MultiLanguageManager::removeObjectListener(void* object) {
    objectListeners_.erase(object);
}

}  // namespace fw
