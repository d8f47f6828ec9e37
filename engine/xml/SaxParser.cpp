/*
 * Builds a complete tinyxml2 tree, then walks it to call the delegate. All checks come before the
 * walk, which is why a rejected document yields no events. The string and file overloads both end
 * in parse(data, size), the one place that checks the text.
 */
#include "engine/xml/SaxParser.h"

#include <tinyxml2.h>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

// A linear search, so the first of equal names wins. The pointer refers into entries_ and may
// dangle after another add().
const std::string* XmlAttributes::find(const std::string& name) const {
    for (const auto& e : entries_) {
        if (e.first == name) return &e.second;
    }
    return nullptr;
}

std::string XmlAttributes::get(const std::string& name, const std::string& fallback) const {
    const std::string* v = find(name);
    return v ? *v : fallback;
}

namespace {

// Walks a parsed document and turns it into delegate events.
class EventWalker : public tinyxml2::XMLVisitor {
public:
    explicit EventWalker(SaxDelegate* d) : d_(d) {}

    bool VisitEnter(const tinyxml2::XMLElement& e, const tinyxml2::XMLAttribute* first) override {
        // The attributes live only for this call; a delegate that needs them later must copy them.
        XmlAttributes attrs;
        for (const tinyxml2::XMLAttribute* a = first; a; a = a->Next()) attrs.add(a->Name(), a->Value());
        d_->startElement(e.Name(), attrs);
        // Returning true lets the walk go on into the children; false would skip them.
        return true;
    }
    bool VisitExit(const tinyxml2::XMLElement& e) override {
        d_->endElement(e.Name());
        return true;
    }
    bool Visit(const tinyxml2::XMLText& t) override {
        if (const char* v = t.Value()) d_->textHandler(v);
        return true;
    }

private:
    SaxDelegate* d_;
};

}  // namespace

bool SaxParser::parse(const char* data, size_t size) {
    lastError_.clear();
    if (!delegate_) {
        lastError_ = "no delegate";
        return GD_FAIL("xml: parse without a delegate");
    }
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    // Null data is parsed as empty text, which tinyxml2 reports as an error.
    if (doc.Parse(data ? data : "", data ? size : 0) != tinyxml2::XML_SUCCESS) {
        lastError_ = std::string(doc.ErrorName()) + " at line " + std::to_string(doc.ErrorLineNum());
        // When tinyxml2 offers its own error text, that replaces the name and line built above.
        if (const char* s = doc.ErrorStr()) lastError_ = s;
        return GD_FAIL("xml: %s", lastError_.c_str());
    }
    // A document holding only a comment parses without error but has no root.
    if (!doc.RootElement()) {
        lastError_ = "document has no root element";
        return GD_FAIL("xml: %s", lastError_.c_str());
    }
    // tinyxml2 accepts <a/><b/> as a document, so the single-root rule has to be enforced here.
    if (doc.RootElement()->NextSiblingElement()) {
        lastError_ = "document has more than one root element";
        return GD_FAIL("xml: %s", lastError_.c_str());
    }
    EventWalker walker(delegate_);
    doc.Accept(&walker);
    return true;
}

bool SaxParser::parse(const std::string& xml) { return parse(xml.data(), xml.size()); }

bool SaxParser::parseFile(const std::string& filename) {
    Bytes data;
    if (!FileUtils::getInstance().getDataFromFile(filename, data)) {
        lastError_ = "cannot read " + filename;
        return GD_FAIL("xml: cannot read %s", filename.c_str());
    }
    return parse(reinterpret_cast<const char*>(data.data()), data.size());
}

}  // namespace engine
