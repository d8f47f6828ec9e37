#pragma once
// An event (SAX-style) XML reader: the document is read whole and checked first, then the delegate is
// told of every element start (with its attributes in document order), element end and run of text.
// A document that is not well-formed reports no events at all.
#include <string>
#include <utility>
#include <vector>

namespace engine {

// The attributes of one element, in document order.
class XmlAttributes {
public:
    using Entry = std::pair<std::string, std::string>;

    void add(std::string name, std::string value) { entries_.emplace_back(std::move(name), std::move(value)); }
    // The value of the attribute, or nullptr when the element has none of that name.
    const std::string* find(const std::string& name) const;
    bool has(const std::string& name) const { return find(name) != nullptr; }
    // The value, or fallback when absent.
    std::string get(const std::string& name, const std::string& fallback = std::string()) const;

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};

class SaxDelegate {
public:
    virtual ~SaxDelegate() = default;
    virtual void startElement(const std::string& name, const XmlAttributes& attributes) = 0;
    virtual void endElement(const std::string& name) = 0;
    // A run of character data (entities resolved; CDATA sections arrive the same way). White space is kept.
    virtual void textHandler(const std::string& text) = 0;
};

class SaxParser {
public:
    SaxParser() = default;
    explicit SaxParser(SaxDelegate* delegate) : delegate_(delegate) {}

    void setDelegate(SaxDelegate* delegate) { delegate_ = delegate; }

    // Parses a document held in memory. False (with a logged error naming the fault and line) when
    // there is no delegate or the text is not well-formed; then no event was delivered.
    bool parse(const std::string& xml);
    bool parse(const char* data, size_t size);
    // Reads the file through FileUtils (search paths, file delegate) and parses it.
    bool parseFile(const std::string& filename);

    // The last error, empty after a successful parse.
    const std::string& lastError() const { return lastError_; }

private:
    SaxDelegate* delegate_ = nullptr;
    std::string lastError_;
};

}  // namespace engine
