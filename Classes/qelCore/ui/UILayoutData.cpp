/*
 * Turns the bytes of the layout and control files into tables and answers lookups on them by name
 * or by position. Both loaders parse into local staging and touch the members after the last read
 * has succeeded, so a refused file changes nothing. Layout lookups go from form and element name
 * through index_ to a row of layoutValues_, while the element trees are raw pointers into nodes
 * owned by nodes_. Control fields hold positions in four typed pools shared by all controls, so
 * pools, their intern maps and the stored positions must stay in step. Missing data gives a
 * default or a shared invalid record.
 */
#include "qelCore/ui/UILayoutData.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "qelCore/base/InputStream.h"

namespace fw {

// Several kinds share a pool because the width in the file matters just while reading: a 16-bit 7
// and a 32-bit 7 both end up as the same entry of the integer pool.
UIValuePool poolOfKind(int kind) {
    switch (kind) {
        case UISourceControlType::Text: return UIValuePool::Text;
        case UISourceControlType::Int32:
        case UISourceControlType::Int16:
        case UISourceControlType::Short: return UIValuePool::Int;
        case UISourceControlType::UInt32: return UIValuePool::UInt;
        case UISourceControlType::Hundredths: return UIValuePool::Float;
        default: return UIValuePool::None;
    }
}

namespace {

// Serves the mismatch message in fieldOfPool; "no" makes it read "is a no field" for a kind
// without a pool.
const char* poolName(UIValuePool p) {
    switch (p) {
        case UIValuePool::Text: return "text";
        case UIValuePool::Int: return "integer";
        case UIValuePool::UInt: return "unsigned";
        case UIValuePool::Float: return "decimal";
        default: return "no";
    }
}

// The smallest number of bytes one record of each list can take, to refuse counts that cannot fit.
constexpr uint64_t kMinString = 2;
// The count's two bytes plus the name, since even an empty string takes two bytes in the file.
constexpr uint64_t kMinGroup = 2 + kMinString;
constexpr uint64_t kMinForm = 2 + kMinString;
// Two names and the 22 values that are present for any kind: 2 * 2 + 2 * 22 = 48 bytes. The three
// extra values of kind 3 are left out, because a minimum must not refuse a valid file.
constexpr uint64_t kMinElement = 2 * kMinString + 2 * kLayoutValuesAlways;
constexpr uint64_t kMinSchema = kMinString + 2;
constexpr uint64_t kMinSection = kMinString + 2;
constexpr uint64_t kMinControl = kMinString + 2;

// A count (below 1: none) that must fit in the bytes left at minSize bytes a record.
bool readCount(InputStream& in, uint64_t minSize, int& count, const std::string& name, const char* what) {
    // The count is a signed 16-bit number, so it is at most 32767, and a stored -1 becomes 0
    // rather than a huge size.
    const int n = in.ReadJInt16();
    count = n < 1 ? 0 : n;
    if (in.failed()) {
        engine::logError("%s: truncated before the %s count", name.c_str(), what);
        return false;
    }
    // Done before the callers reserve or resize, so a damaged count cannot cause a large
    // allocation. The product is taken in 64 bits: 1000 records of 4 bytes need 4000 bytes left,
    // and with 3999 left the file is refused.
    if (static_cast<uint64_t>(count) * minSize > in.remaining()) {
        engine::logError("%s: %d %s cannot fit in the %llu bytes left", name.c_str(), count, what,
                         static_cast<unsigned long long>(in.remaining()));
        return false;
    }
    return true;
}

// Gives the position of a value in its pool and appends it the first time its key is seen. The
// texts "a", "b", "a" get 0, 1, 0 and the pool holds two entries. Entries are never moved or
// removed one by one, because controls store these positions.
template <class Map, class Key, class Vec, class Val>
int32_t intern(Map& index, const Key& key, Vec& pool, const Val& value) {
    // The key may differ from the stored value: decimals are looked up by their whole number of
    // hundredths.
    auto it = index.find(key);
    if (it != index.end()) return it->second;
    const int32_t i = static_cast<int32_t>(pool.size());
    pool.push_back(value);
    index.emplace(key, i);
    return i;
}

// These two live as long as the program, so getters that return a reference can hand them out for
// a bad id.
const std::string kUnknownFile = "unknownFile";
const std::string kEmpty;

}  // namespace

UILayoutData::UILayoutData() = default;
UILayoutData::~UILayoutData() = default;

// One shared record with type -1 and no fields. Reading a field of it gives the caller's default,
// so a failed lookup needs no null check.
const UISourceControlData& UILayoutData::invalidControlData() {
    static const UISourceControlData invalid;
    return invalid;
}

const UIDataIndex& UILayoutData::invalidIndex() {
    static const UIDataIndex invalid;
    return invalid;
}


// The intern maps must go together with the pools; a leftover entry would give out a position in
// an emptied pool. Tree pointers and references handed out earlier are dead after this.
void UILayoutData::clear() {
    animations_.clear();
    groupNames_.clear();
    layoutValues_.clear();
    index_.clear();
    roots_.clear();
    nodes_.clear();
    schemas_.clear();
    controls_.clear();
    strings_.clear();
    ints_.clear();
    uints_.clear();
    floats_.clear();
    stringIndex_.clear();
    intIndex_.clear();
    uintIndex_.clear();
    floatIndex_.clear();
}

// The four intern maps are not tested, as they gain entries just when their pools do.
bool UILayoutData::empty() const {
    return animations_.empty() && groupNames_.empty() && layoutValues_.empty() && index_.empty() &&
           roots_.empty() && nodes_.empty() && schemas_.empty() && controls_.empty() && strings_.empty() &&
           ints_.empty() && uints_.empty() && floats_.empty();
}

// Takes over all tables of another object without copying. This object has to be empty, because
// form indexes, type ids and pool positions are plain positions and two filled sets could not be
// joined without renumbering. On false neither object has changed.
bool UILayoutData::adoptTables(UILayoutData&& other) {
    if (!empty() || &other == this) return false;
    animations_.swap(other.animations_);
    groupNames_.swap(other.groupNames_);
    layoutValues_.swap(other.layoutValues_);
    index_.swap(other.index_);
    // The root pointers stay right after the swap, since the nodes are separate heap objects and
    // just their owning pointers change hands.
    roots_.swap(other.roots_);
    nodes_.swap(other.nodes_);
    schemas_.swap(other.schemas_);
    controls_.swap(other.controls_);
    strings_.swap(other.strings_);
    ints_.swap(other.ints_);
    uints_.swap(other.uints_);
    floats_.swap(other.floats_);
    stringIndex_.swap(other.stringIndex_);
    intIndex_.swap(other.intIndex_);
    uintIndex_.swap(other.uintIndex_);
    floatIndex_.swap(other.floatIndex_);
    // Leaves the source empty and ready to load again.
    other.clear();
    return true;
}

// Reads the file and passes its bytes on; the path then serves as the name in log messages. The
// stream has to live through the call because loadLayout reads from its buffer, but nothing stored
// points into it afterwards.
bool UILayoutData::initUIDataWithFile(const std::string& path) {
    InputStream in(path);
    if (in.invalid()) {
        engine::logError("LoadFile :%s Failed!", path.c_str());
        return false;
    }
    return loadLayout(in.data(), in.size(), path);
}

bool UILayoutData::initUIControlDataWithFile(const std::string& path) {
    InputStream in(path);
    if (in.invalid()) {
        engine::logError("LoadFile :%s Failed!", path.c_str());
        return false;
    }
    return loadControls(in.data(), in.size(), path);
}

// The order in the file is animation names, groups, then forms with their elements. There are no
// offsets or markers to recover by, so each read must take exactly the bytes its record has.
bool UILayoutData::loadLayout(const unsigned char* data, size_t size, const std::string& name) {
    InputStream in(data, size);
    struct Element {
        std::string name, parent;
        std::vector<int16_t> values;
    };
    struct Form {
        std::string name;
        std::vector<Element> elements;
    };
    std::vector<std::string> animations, groups;
    std::vector<Form> forms;

    int count = 0;
    if (!readCount(in, kMinString, count, name, "animation names")) return false;
    animations.reserve(count);
    for (int i = 0; i < count; ++i) animations.push_back(in.ReadStringUTF8());
    // A group is a value count, that many 16-bit values, then its name. The values are stepped
    // over and the name is kept.
    if (!readCount(in, kMinGroup, count, name, "groups")) return false;
    for (int i = 0; i < count; ++i) {
        int k = 0;
        if (!readCount(in, 2, k, name, "group values")) return false;
        in.Skip(2 * k);
        groups.push_back(in.ReadStringUTF8());
    }
    if (!readCount(in, kMinForm, count, name, "forms")) return false;
    forms.resize(count);
    for (Form& f : forms) {
        int e = 0;
        // The form name sits between the count and the elements, so this is just a rough check at
        // 2 bytes an element. The exact one at 48 bytes follows once the name has been read.
        if (!readCount(in, kMinString, e, name, "elements")) return false;
        f.name = in.ReadStringUTF8();
        if (static_cast<uint64_t>(e) * kMinElement > in.remaining()) {
            engine::logError("%s: form \"%s\": %d elements cannot fit in the bytes left", name.c_str(),
                             f.name.c_str(), e);
            return false;
        }
        f.elements.resize(e);
        for (Element& el : f.elements) {
            el.name = in.ReadStringUTF8();
            el.parent = in.ReadStringUTF8();
            // Values 22 to 24 stay -1 unless the element's kind is 3. Each row has all 25 values,
            // which lets getBlockDataByType check k against a constant.
            el.values.assign(kLayoutValueCount, -1);
            for (int v = 0; v < kLayoutValuesAlways; ++v) el.values[v] = in.ReadJInt16();
            if (el.values[kLayoutKind] == kKindWithThirdAnimation)
                for (int v = kLayoutValuesAlways; v < kLayoutValueCount; ++v) el.values[v] = in.ReadJInt16();
            // Stops at the first short read, so the remaining elements are not filled from a
            // stream that has run out.
            if (in.failed()) break;
        }
        if (in.failed()) {
            engine::logError("%s: form \"%s\" is cut short", name.c_str(), f.name.c_str());
            return false;
        }
    }
    if (in.failed()) {
        engine::logError("%s: the file is cut short", name.c_str());
        return false;
    }

    // The whole file was read: take it.
    if (animations_.size() < animations.size()) animations_.resize(animations.size());
    // An animation id is a position in this list, so the order of the file is kept.
    animations_.resize(animations.size());
    for (size_t i = 0; i < animations.size(); ++i) animations_[i] = std::move(animations[i]);
    for (std::string& g : groups) groupNames_.push_back(std::move(g));
    layoutValues_.assign(forms.size(), {});
    for (size_t i = 0; i < forms.size(); ++i) {
        Form& f = forms[i];
        // Nodes are allocated one by one, so the raw pointers in root, byName and children stay
        // valid when the vector grows.
        nodes_.push_back(std::make_unique<BlockTreeData>());
        BlockTreeData* root = nodes_.back().get();
        root->name = f.name;
        std::map<std::string, BlockTreeData*> byName;
        auto& formIndex = index_[f.name];
        auto& values = layoutValues_[i];
        values.resize(f.elements.size());
        for (size_t j = 0; j < f.elements.size(); ++j) {
            Element& el = f.elements[j];
            // Element 0 gets an index and values but no node; the root node stands in its place.
            // Direct children of the form are the elements with an empty parent name.
            if (j != 0) {
                nodes_.push_back(std::make_unique<BlockTreeData>());
                BlockTreeData* node = nodes_.back().get();
                node->name = el.name;
                node->parentName = el.parent;
                byName[el.name] = node;  // a later element of the same name replaces the earlier one here
            }
            // The first element of a name keeps the index entry, and an unnamed one gets none.
            // Such elements still have their row of values and can be read by number.
            if (!el.name.empty() && !formIndex.count(el.name))
                formIndex[el.name] = UIDataIndex{static_cast<int32_t>(i), static_cast<int32_t>(j), el.parent};
            values[j] = std::move(el.values);
        }
        // Linking waits until all nodes of the form exist, because an element may come before its
        // parent in the file. With "ok" (parent "panel") at 3 and "panel" at 5, linking while
        // reading would not find "panel".
        for (auto& [elementName, node] : byName) {
            if (node->parentName.empty()) {
                root->children[elementName] = node;
                continue;
            }
            auto parent = byName.find(node->parentName);
            if (parent == byName.end()) continue;  // an unknown parent: out of the tree
            if (parent->second == node) {
                // Its own child would make a cycle that a search below it never leaves.
                engine::logError("%s: element \"%s\" of form \"%s\" is its own parent; it is left out of the tree",
                                 name.c_str(), elementName.c_str(), f.name.c_str());
                continue;
            }
            // A node joins the form's tree when its chain of parents ends at an empty parent name.
            // Others stay owned by nodes_ but are not reached from the root.
            parent->second->children[elementName] = node;
        }
        roots_[f.name] = root;
    }
    return true;
}

// The file holds the widget types first, then sections of controls by form. The types must come
// first: a control's values carry no kind of their own, and the schema tells how many bytes each
// one takes.
bool UILayoutData::loadControls(const unsigned char* data, size_t size, const std::string& name) {
    InputStream in(data, size);
    std::vector<UISourceControlType> schemas;
    int count = 0;
    if (!readCount(in, kMinSchema, count, name, "widget types")) return false;
    schemas.resize(count);
    for (UISourceControlType& t : schemas) {
        t.typeName = in.ReadStringUTF8();
        int n = 0;
        if (!readCount(in, 2, n, name, "field kinds")) return false;
        t.fieldKinds.reserve(n);
        for (int k = 0; k < n; ++k)
            t.fieldKinds.push_back(static_cast<UISourceControlType::BaseElementType>(in.ReadJInt16()));
    }
    // Type ids count on from the types already loaded. With 40 loaded and 10 in this file, ids 0
    // to 49 are accepted and id 43 is entry 3 of the new ones.
    const size_t typeCount = schemas_.size() + schemas.size();
    auto schemaOf = [&](int type) -> const UISourceControlType& {
        return static_cast<size_t>(type) < schemas_.size() ? schemas_[type] : schemas[type - schemas_.size()];
    };

    // Values go to staging pools first, so a file refused half-way leaves the pools as they were.
    struct Raw {
        // One holder for any kind: text uses the string, the numeric kinds use the 32-bit number,
        // and the pool tells which applies.
        UIValuePool pool;
        std::string text;
        int32_t number = 0;
    };
    struct Control {
        std::string name;
        int32_t type;
        std::vector<Raw> values;
        std::vector<int32_t> kinds;
    };
    std::vector<std::pair<std::string, std::vector<Control>>> sections;
    if (!readCount(in, kMinSection, count, name, "form sections")) return false;
    sections.resize(count);
    for (auto& [formName, controls] : sections) {
        formName = in.ReadStringUTF8();
        int c = 0;
        if (!readCount(in, kMinControl, c, name, "controls")) return false;
        for (int ci = 0; ci < c; ++ci) {
            Control ctl;
            ctl.name = in.ReadStringUTF8();
            ctl.type = in.ReadJInt16();
            if (in.failed()) break;
            // Just the name and the type were stored for this one, so the next control starts
            // right here.
            if (ctl.type < 0) continue;  // the record ends here and is not stored
            if (static_cast<size_t>(ctl.type) >= typeCount) {
                engine::logError("%s: form \"%s\", control \"%s\": type id %d is past the %zu widget types",
                                 name.c_str(), formName.c_str(), ctl.name.c_str(), ctl.type, typeCount);
                return false;
            }
            const UISourceControlType& schema = schemaOf(ctl.type);
            // A control may give fewer values than its type has fields; reading one of the missing
            // fields later gives the default. More values than fields are refused, since nothing
            // would tell their width.
            const int v = in.ReadJInt16();
            if (v > static_cast<int>(schema.fieldKinds.size())) {
                engine::logError("%s: form \"%s\", control \"%s\": %d values, but type \"%s\" has %zu fields",
                                 name.c_str(), formName.c_str(), ctl.name.c_str(), v, schema.typeName.c_str(),
                                 schema.fieldKinds.size());
                return false;
            }
            for (int k = 0; k < v; ++k) {
                const int kind = schema.fieldKinds[k];
                Raw r{poolOfKind(kind), {}, 0};
                // Text has a variable length, Int32, Hundredths and UInt32 are read as 32 bits,
                // Int16 and Short as 16. A wrong width here would shift everything after it.
                switch (kind) {
                    case UISourceControlType::Text: r.text = in.ReadStringUTF8(); break;
                    case UISourceControlType::Int32:
                    case UISourceControlType::Hundredths: r.number = in.ReadJInt32(); break;
                    // The bits are kept in the signed field and cast back on storing: 4000000000
                    // is held as -294967296 and becomes 4000000000 again.
                    case UISourceControlType::UInt32: r.number = static_cast<int32_t>(in.ReadJUInt32()); break;
                    case UISourceControlType::Int16:
                    case UISourceControlType::Short: r.number = in.ReadJInt16(); break;
                    default: break;  // reads nothing; the slot stays
                }
                ctl.values.push_back(std::move(r));
                ctl.kinds.push_back(kind);
            }
            // Leaves before a half-read control is added; the check after the loop then reports
            // the section.
            if (in.failed()) break;
            controls.push_back(std::move(ctl));
        }
        if (in.failed()) {
            engine::logError("%s: form section \"%s\" is cut short", name.c_str(), formName.c_str());
            return false;
        }
    }
    if (in.failed()) {
        engine::logError("%s: the file is cut short", name.c_str());
        return false;
    }

    // Must come after the last use of schemaOf, which splits ids by the size schemas_ had before
    // this loop and reads the strings moved away here.
    for (UISourceControlType& t : schemas) schemas_.push_back(std::move(t));
    for (auto& [formName, controls] : sections) {
        // A form that already has controls keeps them and gains the new ones; a control of the
        // same name is replaced.
        UIControlMap& form = controls_[formName];
        for (Control& ctl : controls) {
            UISourceControlData d;
            d.type = ctl.type;
            d.fieldKinds = ctl.kinds;
            for (const Raw& r : ctl.values) {
                // Stays -1 for a kind without a pool. The slot is still pushed, so field numbers
                // match the schema.
                int32_t index = -1;
                switch (r.pool) {
                    case UIValuePool::Text: index = intern(stringIndex_, r.text, strings_, r.text); break;
                    case UIValuePool::Int: index = intern(intIndex_, r.number, ints_, r.number); break;
                    case UIValuePool::UInt:
                        index = intern(uintIndex_, static_cast<uint32_t>(r.number), uints_,
                                       static_cast<uint32_t>(r.number));
                        break;
                    case UIValuePool::Float:
                        // Looking up by the whole number avoids comparing rounded floats. A stored
                        // 1250 has key 1250 and value 12.5.
                        index = intern(floatIndex_, r.number, floats_, static_cast<float>(r.number / 100.0));
                        break;
                    default: break;
                }
                d.fieldIndexes.push_back(index);
            }
            form[ctl.name] = std::move(d);
        }
    }
    return true;
}

// Tells a missing element from one whose value really is 0, which getBlockDataByType cannot.
// Negative numbers are ruled out before the casts, where they would turn into huge sizes.
bool UILayoutData::hasElement(int formIndex, int elementIndex) const {
    return formIndex >= 0 && elementIndex >= 0 && size_t(formIndex) < layoutValues_.size() &&
           size_t(elementIndex) < layoutValues_[size_t(formIndex)].size();
}

// Any number out of range gives 0, so callers may pass an index without checking it first.
int UILayoutData::getBlockDataByType(int formIndex, int elementIndex, FormDataType k) const {
    if (formIndex < 0 || elementIndex < 0 || k < 0 || k >= kLayoutValueCount) return 0;
    if (static_cast<size_t>(formIndex) >= layoutValues_.size()) return 0;
    const auto& form = layoutValues_[formIndex];
    if (static_cast<size_t>(elementIndex) >= form.size()) return 0;
    return form[elementIndex][k];
}

int UILayoutData::getBlockDataByType(const std::string& form, const std::string& element, FormDataType k) const {
    const UIDataIndex& i = getUIDataIndexByName(form, element);
    return getBlockDataByType(i.formIndex, i.elementIndex, k);
}

// The 16-bit values 9 to 12 as x, y, width and height. An unknown element gives a default
// rectangle.
engine::Rect UILayoutData::getBlockRect(const std::string& form, const std::string& element) const {
    const UIDataIndex& i = getUIDataIndexByName(form, element);
    if (!i.valid()) return engine::Rect();
    return engine::Rect(static_cast<float>(getBlockDataByType(i.formIndex, i.elementIndex, kLayoutX)),
                        static_cast<float>(getBlockDataByType(i.formIndex, i.elementIndex, kLayoutY)),
                        static_cast<float>(getBlockDataByType(i.formIndex, i.elementIndex, kLayoutWidth)),
                        static_cast<float>(getBlockDataByType(i.formIndex, i.elementIndex, kLayoutHeight)));
}

// A bad id gives a placeholder name instead of failing, so an id of -1 from an unset layout value
// can be passed in directly.
const std::string& UILayoutData::getAniFileNameByUIAniID(int id) const {
    if (id < 0 || static_cast<size_t>(id) >= animations_.size()) return kUnknownFile;
    return animations_[id];
}

// Uses find rather than the subscript operator, so asking for an unknown name adds no empty entry.
const UIDataIndex& UILayoutData::getUIDataIndexByName(const std::string& form, const std::string& element) const {
    auto f = index_.find(form);
    if (f == index_.end()) return invalidIndex();
    auto e = f->second.find(element);
    return e == f->second.end() ? invalidIndex() : e->second;
}

// The tree remains owned by this object; the caller must not delete it or keep it past clear().
BlockTreeData* UILayoutData::getFormTree(const std::string& form) const {
    auto it = roots_.find(form);
    return it == roots_.end() ? nullptr : it->second;
}

BlockTreeData* UILayoutData::getBlockTreeDataByName(const std::string& form, const std::string& element) const {
    BlockTreeData* root = getFormTree(form);
    return root ? getBlockTreeDataByName(root, element) : nullptr;
}

// Looks at the direct children first, then goes down depth-first in name order. The starting node
// itself is not compared, so searching for the form's own name does not return the root. Within
// one form a name has a single node, so the order affects speed and not the result.
BlockTreeData* UILayoutData::getBlockTreeDataByName(const BlockTreeData* from, const std::string& element) const {
    if (!from) return nullptr;
    auto it = from->children.find(element);
    if (it != from->children.end()) return it->second;
    for (const auto& child : from->children)
        if (BlockTreeData* hit = getBlockTreeDataByName(child.second, element)) return hit;
    return nullptr;
}

// Read from the index and not from the tree, so an element left out of the tree still gives the
// parent name the file had.
std::string UILayoutData::getBlockFatherName(const std::string& form, const std::string& element) const {
    return getUIDataIndexByName(form, element).parentName;
}

std::vector<std::string> UILayoutData::getFormNames() const {
    std::vector<std::string> out;
    for (const auto& r : roots_) out.push_back(r.first);
    return out;
}

// The type of the returned record is -1 when the form or the control is unknown.
const UISourceControlData& UILayoutData::getUISourceControlData(const std::string& form,
                                                                const std::string& control) const {
    auto f = controls_.find(form);
    if (f == controls_.end()) return invalidControlData();
    auto c = f->second.find(control);
    return c == f->second.end() ? invalidControlData() : c->second;
}

// Null means the form has no control section, which differs from a section with no controls in it.
const UIControlMap* UILayoutData::getFormControls(const std::string& form) const {
    auto f = controls_.find(form);
    return f == controls_.end() ? nullptr : &f->second;
}

// Comes from the control file, so it need not match getFormNames, which lists the forms of the
// layout file.
std::vector<std::string> UILayoutData::getControlFormNames() const {
    std::vector<std::string> out;
    for (const auto& c : controls_) out.push_back(c.first);
    return out;
}

// The four pool getters accept any number, including the -1 of a field without a pool, and then
// return zero or an empty text.
int UILayoutData::getControlIntDataByFindIndex(int i) const {
    return i >= 0 && static_cast<size_t>(i) < ints_.size() ? ints_[i] : 0;
}
unsigned int UILayoutData::getControlUIntDataByFindIndex(int i) const {
    return i >= 0 && static_cast<size_t>(i) < uints_.size() ? uints_[i] : 0u;
}
float UILayoutData::getControlFloatDataByFindIndex(int i) const {
    return i >= 0 && static_cast<size_t>(i) < floats_.size() ? floats_[i] : 0.f;
}
const std::string& UILayoutData::getControlStringDataByFindIndex(int i) const {
    return i >= 0 && static_cast<size_t>(i) < strings_.size() ? strings_[i] : kEmpty;
}

// Finds the pool position of field k and checks that the caller reads it as the right sort. A
// field past the control's values is normal and fails silently; a field of another pool is logged.
// The index is set just when the result is true.
bool UILayoutData::fieldOfPool(const UISourceControlData& data, size_t k, UIValuePool pool, int32_t& index) const {
    if (k >= data.fieldIndexes.size()) return false;
    const int kind = k < data.fieldKinds.size() ? data.fieldKinds[k] : -1;
    if (poolOfKind(kind) != pool) {
        engine::logError("UI control field %zu is a %s field (kind %d), read as a %s one", k,
                         poolName(poolOfKind(kind)), kind, poolName(pool));
        return false;
    }
    index = data.fieldIndexes[k];
    return true;
}

// For a 16-bit field whose value 7 is at position 3 of the integer pool, this gets index 3 and
// returns 7. Reading the same field with getFieldFloat logs the mismatch and returns its default.
int UILayoutData::getFieldInt(const UISourceControlData& data, size_t k, int def) const {
    // Needs no start value, because it is read solely in the branch taken when fieldOfPool has set
    // it.
    int32_t i;
    return fieldOfPool(data, k, UIValuePool::Int, i) ? getControlIntDataByFindIndex(i) : def;
}
unsigned int UILayoutData::getFieldUInt(const UISourceControlData& data, size_t k, unsigned int def) const {
    int32_t i;
    return fieldOfPool(data, k, UIValuePool::UInt, i) ? getControlUIntDataByFindIndex(i) : def;
}
float UILayoutData::getFieldFloat(const UISourceControlData& data, size_t k, float def) const {
    int32_t i;
    return fieldOfPool(data, k, UIValuePool::Float, i) ? getControlFloatDataByFindIndex(i) : def;
}
// Returns a copy, as the default may be a temporary that ends with the caller's expression.
std::string UILayoutData::getFieldString(const UISourceControlData& data, size_t k, const std::string& def) const {
    int32_t i;
    return fieldOfPool(data, k, UIValuePool::Text, i) ? getControlStringDataByFindIndex(i) : def;
}

}  // namespace fw
