#pragma once
// Behaviour descriptions of the framework's game-object model: AI types made of states, states made of
// condition / action blocks whose parameters follow per-type schemas. Nothing interprets them here.
//
// The AI file (big-endian, fw::InputStream):
//   int16 n condition schemas, each { int16 type; int16 k; k x int16 element kind }
//   int16 n action schemas, the same
//   int16 n AI types, each { string name; int16 states, each { string name; int16 blocks, each {
//     int16 c; int16 a; int16 b; c x { int8 flag; int16 type; parameters }; a + b x { int16 type; parameters } } } }
// A parameter by its kind (AIElementType): 0 int32, 2 and 4 int16 (integer pool); 1 and 3 string (string
// pool); 5 two int32 (list pool, two elements); 6 int32 count and that many int32 (list pool). Each value
// takes the next index of its pool; a parameter keeps the index. A schema whose type occurs again replaces
// the earlier one; a condition or action without a schema has no parameters.
//
// A file that cannot be read, a negative count, a count or list longer than the bytes left, an unknown kind
// or a truncated record refuses the whole file: "LoadFile :<path> Failed!" with the reason is logged and the
// manager stays empty. GL thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "qelCore/base/SingletonT.h"

namespace fw {

class InputStream;

enum AIElementType : int16_t {
    AI_ELEMENT_INT = 0,
    AI_ELEMENT_STRING = 1,
    AI_ELEMENT_SHORT = 2,
    AI_ELEMENT_TEXT = 3,
    AI_ELEMENT_SHORT2 = 4,
    AI_ELEMENT_PAIR = 5,
    AI_ELEMENT_LIST = 6,
};

struct AIBase {
    int32_t type = 0;
    std::vector<int32_t> parameters;  // pool indices
};
struct AICond : AIBase {
    int8_t flag = 0;
};
struct AIAction : AIBase {};
struct AICondActionBlock {
    std::vector<AICond> conditions;
    std::vector<AIAction> actions;
    std::vector<AIAction> secondActions;
};
struct AIState {
    std::string name;
    std::vector<AICondActionBlock> blocks;
};
struct AIType {
    std::string name;
    std::vector<AIState> states;
};

class AIDataManager : public SingletonT<AIDataManager> {
public:
    AIDataManager() = default;

    // Reads the file (replacing what was read); false, logged, and empty when it cannot be read whole.
    bool initWithFile(const std::string& path);
    bool initWithData(const unsigned char* data, size_t size, const std::string& name = "<memory>");
    void clear();
    // Reads one parameter of `kind` into base (its value into the pool of the kind). False on bad data.
    bool initCondActionData(InputStream& stream, AIBase& base, int kind);

    const std::vector<AIType>& getAITypes() const { return types_; }
    // The type of that name; null when none.
    const AIType* getAITypeByName(const std::string& name) const;
    // The schema of a condition / action type; null when none.
    const std::vector<int16_t>* getCondSchema(int type) const;
    const std::vector<int16_t>* getActionSchema(int type) const;
    // Pool values by index; 0, an empty string or an empty list for an index that holds none.
    int32_t getIntValue(int index) const;
    const std::string& getStringValue(int index) const;
    const std::vector<int32_t>& getListValue(int index) const;
    bool hasIntValue(int index) const { return intPool_.count(index) != 0; }
    bool hasStringValue(int index) const { return stringPool_.count(index) != 0; }
    bool hasListValue(int index) const { return listPool_.count(index) != 0; }
    int getIntPoolSize() const { return intCounter_; }
    int getStringPoolSize() const { return stringCounter_; }
    int getListPoolSize() const { return listCounter_; }
    // Why the last read failed ("" after a good one).
    const std::string& lastError() const { return error_; }

private:
    bool parse(InputStream& s, const std::string& name);
    bool readSchemas(InputStream& s, std::map<int32_t, std::vector<int16_t>>& out, const std::string& name);
    bool readBase(InputStream& s, AIBase& base, const std::map<int32_t, std::vector<int16_t>>& schemas,
                  const std::string& name);

    int32_t intCounter_ = 0, stringCounter_ = 0, listCounter_ = 0;
    std::vector<AIType> types_;
    std::map<int32_t, std::vector<int16_t>> condSchemas_;
    std::map<int32_t, std::vector<int16_t>> actionSchemas_;
    std::map<int32_t, int32_t> intPool_;
    std::map<int32_t, std::string> stringPool_;
    std::map<int32_t, std::vector<int32_t>> listPool_;
    std::string error_;
};

}  // namespace fw
