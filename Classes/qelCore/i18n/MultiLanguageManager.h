#pragma once
// Multi-language text. Texts in the editor data are written in the default language and serve as keys:
// the base file "i18n/i18n.bin" maps each key to a text id per text table, and one file per language
// ("i18n/<tag>/data.bin") maps ids to that language's texts. In the default language nothing is looked up.
//
// Base file (fw::InputStream, strings length-prefixed UTF-8):
//   u16 pair count A, A x (key, value)            string pairs (first key wins)
//   u16 font entry count B, B x (tag, u16 n, n font paths)   fonts by tag (first tag wins)
//   u16 language count L, default tag, L-1 further tags      index 0 is the default language
//   4 x (i32 N, N x (default text, i32 id))       text ids of tables 0..3 (first text wins)
// Language file:
//   4 x (i32 N, N x (i32 id, text))               texts of tables 0..3 (first id wins)
//
// A truncated or corrupt file is a logged error and changes nothing. A language whose file is missing
// or corrupt is not switched to: the current language and its texts stay.
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace fw {

class MultiLanguageManager {
public:
    enum InterpretDataType { kTable0 = 0, kTable1 = 1, kTable2 = 2, kTable3 = 3 };
    static constexpr int kTableCount = 4;

    static MultiLanguageManager& getInstance();

    // Reads the base file; false (manager unchanged) when it is missing or corrupt.
    bool initWithFile(const std::string& path);
    bool initWithData(const unsigned char* data, size_t size, const std::string& where);
    // Switches to a known language whose file reads; false (nothing changed) otherwise. The default
    // language (index 0) needs no file.
    bool changeLanguageByTag(const std::string& tag);
    // Loads a language file into the texts; false (texts unchanged) when missing or corrupt.
    bool initAnotherLanguageDataWithTag(const std::string& tag);
    bool loadLanguageData(const unsigned char* data, size_t size, const std::string& where);
    static std::string languageFilePath(const std::string& tag) { return "i18n/" + tag + "/data.bin"; }

    // The text to show for key (the key itself when untranslated or in the default language).
    // UI widgets call it with table 1 and searchAllTables true.
    std::string getString(const std::string& key, InterpretDataType table = kTable1,
                          bool searchAllTables = true) const;
    std::string getStringBySaveMoment(const std::string& key, InterpretDataType table = kTable1,
                                      bool searchAllTables = true) const;
    bool isStringExists(const std::string& key) const;
    // The font to use for fontPath in the current language (fontPath itself when there is none).
    std::string getCurrentLanguageFontPath(const std::string& fontPath) const;

    int getCurrentLanguageIndex() const;  // -1 when the current tag is not a known language
    std::vector<std::string> getExistLanguageTag() const;
    const std::map<int, std::string>& getLanguageTagsByIndex() const { return tagByIndex_; }
    const std::string& getCurrentLanguageTag() const { return currentTag_; }
    const std::string& getDefaultLanguageTag() const { return defaultTag_; }
    const std::string& getLoadedLanguageTag() const { return loadedTag_; }
    int getLanguageCount() const { return languageCount_; }
    const std::unordered_map<std::string, std::string>& getStringPairs() const { return pairs_; }

    // Called after every completed switch: change listeners in the order added, then object listeners
    // in ascending pointer order.
    int addChangeListener(std::function<void()> fn);
    void removeChangeListener(int id);
    void addObjectListener(void* object, std::function<void(void*)> fn);
    void removeObjectListener(void* object);

    // Forgets everything (tests).
    void clear();

private:
    MultiLanguageManager() = default;
    bool lookup(const std::string& key, int table, std::string& out) const;

    std::string currentTag_;
    std::string loadedTag_;
    std::string defaultTag_;
    int currentIndex_ = 0;
    int languageCount_ = 0;
    std::unordered_map<std::string, int> indexByTag_;
    std::map<int, std::string> tagByIndex_;
    std::map<int, std::map<std::string, int>> textIds_;
    std::map<int, std::map<int, std::string>> texts_;
    std::unordered_map<std::string, std::string> pairs_;
    std::unordered_map<std::string, std::vector<std::string>> fonts_;
    std::vector<std::pair<int, std::function<void()>>> changeListeners_;
    std::map<void*, std::function<void(void*)>> objectListeners_;
    int nextListenerId_ = 1;
};

}  // namespace fw
