/*
 * Turns the JSON text of a scene into a flat list of nodes that refer to each other by index, and
 * reports what is wrong as lines that carry a JSON path. DomBuilder builds a tree from the
 * parser's events and hands finished sections and elements to Reader during the parse; ReadRoot
 * reads what is left. Then ids become indices, template copies are expanded and component
 * references are matched, in that order, since each pass works on what the one before it left. The
 * passes share the document, the extras kept beside its nodes, and a flag that stops them at a
 * size limit.
 */
#include "scene/SceneDocument.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/TextEcho.h"

namespace pinfall {

namespace {

// Keys keep the order they are written in: components are made in that order.
using Json = nlohmann::ordered_json;

// The shortest readable form of a JSON value for "found …" in messages.
std::string Describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case Json::value_t::string:
            // Escaped and, when cut or escaped, with its length: nothing in it hides.
            return "the string " + TextEcho::Quoted(value.get<std::string>(), 40);
        case Json::value_t::array:
            // Only the length is shown, which is what a vector check needs to say: [1, 2] given
            // for a position reads "expected [x, y, z], found an array of 2".
            return "an array of " + std::to_string(value.size());
        case Json::value_t::object:
            return "an object";
        default:
            // The library keeps signed, unsigned and floating numbers as separate types; they all
            // end here and show in their JSON spelling.
            return "the number " + value.dump();
    }
}

// Whole values go through an integer so that a limit of 10000.0 prints as "10000" and not
// "10000.0"; 0.5 stays "0.5". Below 1e15 the cast to long long is in range and exact.
std::string FormatNumber(double v) {
    Json j = v;
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        j = static_cast<long long>(v);
    }
    return j.dump();
}

// The result starts with a space, or is empty without limits, so callers append it straight to the
// noun: "a number" with limits 0 and 1 becomes "a number from 0 to 1".
std::string LimitText(const FieldLimits& limits) {
    if (limits.min && limits.max) {
        return " from " + FormatNumber(*limits.min) + " to " + FormatNumber(*limits.max) +
               (limits.why.empty() ? "" : " (" + limits.why + ")");
    }
    if (limits.min) {
        return " of at least " + FormatNumber(*limits.min);
    }
    if (limits.max) {
        return " of at most " + FormatNumber(*limits.max);
    }
    return "";
}

// A text of the document (kept in its arena) as a plain string, for messages.
std::string Text(std::string_view text) {
    return std::string(text);
}

// Material references are left out on purpose: their ref is an index into the materials, and the
// passes that resolve ids or redirect references would take it for a node index.
bool IsRefKind(FieldKind kind) {
    return kind == FieldKind::ObjectRef || kind == FieldKind::TransformRef ||
           kind == FieldKind::ComponentRef;
}

// Where in the file the parser's callback is, for messages about keys and nesting.
struct ParseFrame {
    bool array = false;
    // The position of the element being parsed; used in array frames only, as key and keys are in
    // object frames only.
    std::size_t index = 0;
    std::string key;
    // The keys met so far in this object. The tree itself is appended to without a lookup, so this
    // set is what notices a repeat.
    std::unordered_set<std::string> keys;
};

// Joins the open frames from the outside in: key "objects", index 2, key "name" gives
// "objects[2].name". An array adds no dot before its bracket.
std::string PathOf(const std::vector<ParseFrame>& frames) {
    std::string path;
    for (const ParseFrame& frame : frames) {
        if (frame.array) {
            path += "[" + std::to_string(frame.index) + "]";
        } else {
            if (!path.empty()) {
                path += ".";
            }
            path += frame.key;
        }
    }
    return path.empty() ? "(top level)" : path;
}

// The nodes by id: open addressing in one array, which grows by rereading only itself, where
// a node-based map would take a block per id and chase them all through a large file.
class IdIndex {
  public:
    // The node with this id, or -1.
    int Find(std::string_view id) const {
        // An empty table has no usable mask, since its size minus one would wrap round to the
        // largest value and the probe would read outside the array.
        if (slots_.empty()) {
            return -1;
        }
        const std::size_t hash = std::hash<std::string_view>{}(id);
        // Linear probing from the slot the hash selects. An empty slot proves the id absent
        // because entries are never removed, and there is always one to stop at because Insert
        // keeps a quarter of the table free.
        for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
            const Slot& slot = slots_[i];
            if (slot.node < 0) {
                return -1;
            }
            if (slot.hash == hash && slot.id == id) {
                return slot.node;
            }
        }
    }
    // Files `node` under `id`, unless a node has the id already: then that node, else -1.
    int Insert(std::string_view id, int node) {
        // The room is made before probing, so the loop below is sure to meet an empty slot. With
        // 64 slots the 48th id still fits (192 is not above 192) and the 49th doubles the table to
        // 128; the first id of all makes the initial 64.
        if ((count_ + 1) * 4 > slots_.size() * 3) {
            Grow();
        }
        const std::size_t hash = std::hash<std::string_view>{}(id);
        for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
            Slot& slot = slots_[i];
            if (slot.node < 0) {
                slot = Slot{hash, node, std::string(id)};
                ++count_;
                return -1;
            }
            if (slot.hash == hash && slot.id == id) {
                return slot.node;
            }
        }
    }

  private:
    // The full hash is kept so that Grow can place a slot again without hashing its id, and so
    // that a probe compares strings only where the hashes agree.
    struct Slot {
        std::size_t hash = 0;
        int node = -1;  // -1: empty
        std::string id;
    };
    std::size_t Mask() const { return slots_.size() - 1; }
    // A slot's place depends on the mask, so each filled slot is placed anew in the larger table.
    // No ids are compared here, as those in the table already differ from each other. The size
    // starts at 64 and doubles, which keeps it a power of two as Mask needs.
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_ = std::vector<Slot>(std::max<std::size_t>(64, old.size() * 2));
        for (Slot& slot : old) {
            if (slot.node >= 0) {
                std::size_t i = slot.hash & Mask();
                while (slots_[i].node >= 0) {
                    i = (i + 1) & Mask();
                }
                slots_[i] = std::move(slot);
            }
        }
    }

    std::vector<Slot> slots_;  // a power of two long, at most three quarters full
    std::size_t count_ = 0;
};

// What the file says about a node beyond the node itself: a template to copy and which
// of its own properties override the template's.
struct NodeExtra {
    // The id of the template to copy, as written; empty when the node copies nothing. It stays
    // text until ResolveIds, because the templates are read after the objects that name them.
    std::string copyId;
    std::string copyPath;
    // The node index of the template's root, or -1 when there is none or its id did not resolve.
    int copyTarget = -1;
    // Set once the copy has been merged, and on nodes cloned from a template, so that
    // CollectCopies does not pick them up again.
    bool expanded = false;
    // Some field of the node names an object by id: the passes that resolve references
    // look at these nodes only, not through every field of a large file.
    bool namesIds = false;
    // Whether the file gave the value at all. The value alone cannot tell: a copy that writes
    // "active": true over an inactive template must win, while one that leaves the key out must
    // not, though both nodes hold true when the default is true.
    bool nameGiven = false, tagGiven = false, layerGiven = false, activeGiven = false;
    bool positionGiven = false, rotationGiven = false, scaleGiven = false;
};

// One Reader serves one document: its indices, ids and section count describe that document as it
// fills. Parse comes first, and ReadRoot once after it, only if Parse succeeded. It holds
// references to the catalog, the document and the problem list, which must outlive it.
class Reader {
  public:
    Reader(std::string_view fileName, const Catalog& catalog, SceneDocument& doc,
           ProblemList& problems)
        : file_(fileName), catalog_(catalog), doc_(doc), problems_(problems) {}

    // On success `root` receives the tree without the elements that were read during the parse,
    // whose arrays are left empty. On failure the reason has been reported and `root` is
    // untouched.
    bool Parse(std::string_view text, Json& root);
    void ReadRoot(const Json& root);

    // The top-level sections in the order they are read: materials first, since objects
    // name them, then the placed objects, then the templates.
    static constexpr const char* kSections[] = {"materials", "objects", "templates"};
    // While parsing: whether the elements of the top-level array under `key` can be read
    // one by one as the parser finishes each, because every section read before it is
    // already read. An element read so is dropped from the parsed tree at once, so that a
    // large file never holds its whole tree and its objects' tree stays in the cache.
    bool ReadsElementsOf(const std::string& key) const;
    // The index is the element's place in the file, passed along because the array in the tree is
    // emptied after each element and cannot tell it.
    void SectionElement(const std::string& key, std::size_t index, const Json& element);
    // While parsing: a top-level value is complete (only the first of a repeated key).
    void TopLevelValue(const std::string& key, const Json& value);

  private:
    void Problem(std::string_view path, const std::string& what) {
        Add(file_ + ": " + Text(path) + ": " + what);
    }
    // Problems found while parsing wait until the parse has succeeded and the top level's
    // own problems are reported, so that they come in the same order as from the whole
    // tree; a file that does not parse reports only why.
    void Add(std::string line) {
        if (parsing_) {
            pending_.push_back(std::move(line));
        } else {
            problems_.Add(std::move(line));
        }
    }
    static int SectionIndex(const std::string& key);
    void ReadSection(int section, const Json& value);
    void ReadSectionNode(int section, std::size_t index, const Json& element);

    void ReadMaterials(const Json& list);
    int ReadNode(const Json& j, const std::string& path, int parent, bool inTemplate,
                 bool templateRoot);
    void ReadComponents(const Json& j, const std::string& path, int node);
    bool ReadComponent(const Json& j, const ComponentType& type, const std::string& key,
                       const std::string& path, SceneDocument::ComponentEntry& out);
    bool ReadField(const Json& j, const FieldInfo& field, const std::string& path,
                   SceneDocument::FieldEntry& out);
    bool ReadScalar(const Json& j, const FieldInfo& field, const std::string& path,
                    SceneDocument::Value& out);
    bool ReadNumber(const Json& j, const FieldLimits& limits, const std::string& path,
                    const std::string& expected, float& out);
    bool ReadVector(const Json& j, std::size_t minCount, std::size_t maxCount,
                    const FieldLimits& limits, const std::string& path, const std::string& expected,
                    float* out);

    void ResolveIds();
    void ExpandCopies();
    bool ExpandTemplate(int root, std::vector<int>& stack);
    void ExpandCopy(int node);
    int CloneSubtree(int original, int parent, std::unordered_map<int, int>& map,
                     std::size_t depth);
    void CollectCopies(int node, std::vector<int>& out) const;
    void ResolveComponentRefs();
    const Component* Prototype(const ComponentType& type);

    std::string file_;
    const Catalog& catalog_;
    SceneDocument& doc_;
    ProblemList& problems_;
    // Runs parallel to doc_.nodes: extras_[n] belongs to node n, so whatever adds a node must add
    // an entry here too, as ReadNode and CloneSubtree do.
    std::vector<NodeExtra> extras_;
    // Holds the ids as the file gives them. Clones are not filed, so an id inside a template finds
    // the template's own node, and ExpandCopy redirects the reference afterwards.
    IdIndex ids_;
    // From a material's name to its index in doc_.materials.
    std::unordered_map<std::string, int> materials_;
    std::unordered_map<const ComponentType*, std::unique_ptr<Component>> prototypes_;
    // How far ExpandTemplate has got with each template, by the node index of its root.
    std::vector<char> templateState_;
    // A limit on objects, depth or template chains was passed. The reading and expanding loops
    // check it and stop, so that one refusal does not bring a flood of lines about a document that
    // is incomplete anyway.
    bool tooMany_ = false;
    int readingNode_ = -1;    // the node whose keys are being read
    bool anyCopies_ = false;  // some node copies a template
    bool parsing_ = false;
    std::vector<std::string> pending_;
    // The sections read while parsing, in kSections order: the first this many.
    int sectionsRead_ = 0;
};

// Builds the document from the parser's events, watching the nesting depth and repeated
// keys and knowing the JSON path of each, which the plain parser does not.
class DomBuilder {
  public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    DomBuilder(Reader& reader, std::function<void(const std::string& path)> duplicateKey)
        : reader_(reader), duplicateKey_(std::move(duplicateKey)) {}

    // The parser calls these handlers as it meets each value. Returning false stops the parse,
    // which only opening a container too deep and parse_error do.
    bool null() { return Scalar(Json(nullptr)); }
    bool boolean(bool v) { return Scalar(Json(v)); }
    bool number_integer(number_integer_t v) { return Scalar(Json(v)); }
    bool number_unsigned(number_unsigned_t v) { return Scalar(Json(v)); }
    bool number_float(number_float_t v, const string_t&) { return Scalar(Json(v)); }
    bool string(string_t& v) { return Scalar(Json(std::move(v))); }
    bool binary(binary_t& v) { return Scalar(Json(std::move(v))); }
    bool start_object(std::size_t) { return Open(Json::object(), false); }
    bool start_array(std::size_t) { return Open(Json::array(), true); }
    bool key(string_t& k) {
        ParseFrame& frame = frames_.back();
        // Set before the path is built, so that the path of a repeated key ends in that key.
        frame.key = k;
        const bool first = frame.keys.insert(k).second;
        if (!first) {
            duplicateKey_(PathOf(frames_));
        }
        // Decided here, before the value arrives, because Open must know it when a top-level array
        // starts. With "objects" written twice, only the first is read during the parse.
        if (frames_.size() == 1) {
            topLevelFirst_ = first;
        }
        return true;
    }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    // Kept for Parse, which turns the byte position into a line and column and trims the library's
    // message.
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) {
        errorByte = position;
        error = e.what();
        return false;
    }

    Json root;
    std::size_t errorByte = 0;
    std::string error;    // a syntax error from the parser
    std::string tooDeep;  // where the file nests too deep

  private:
    // A scalar is complete as soon as it is placed, so Advance follows at once; for an object or
    // array it waits for Close.
    bool Scalar(Json value) {
        Place(std::move(value));
        Advance();
        return true;
    }
    // Returns the address of the value in the tree, which Open puts on stack_. The pointer holds
    // while that value is open, because its parent gets no further element until it is closed.
    Json* Place(Json value) {
        if (stack_.empty()) {
            root = std::move(value);
            return &root;
        }
        Json& top = *stack_.back();
        if (top.is_array()) {
            top.push_back(std::move(value));
            return &top.back();
        }
        // Appended without a lookup (repeated keys were reported by key()), which keeps
        // objects with very many keys linear.
        auto& entries = static_cast<std::vector<std::pair<const std::string, Json>>&>(
            top.get_ref<Json::object_t&>());
        // The innermost frame is still the enclosing object here, and its key is the one this
        // value belongs to.
        entries.emplace_back(frames_.back().key, std::move(value));
        return &entries.back().second;
    }
    bool Open(Json value, bool array) {
        // frames_ counts the containers already open, so the limit is the greatest number that can
        // be open together. The parser gives no error of its own when a handler returns false; the
        // path stored here is how Parse learns the reason, and it is never empty.
        if (frames_.size() >= SceneDocument::kMaxNesting) {
            tooDeep = PathOf(frames_);
            return false;
        }
        // One open frame that is an object means that this array is the direct value of a
        // top-level key. A repeated key is left out, so its elements are not read as further
        // objects.
        if (array && frames_.size() == 1 && !frames_[0].array && topLevelFirst_) {
            streaming_ = reader_.ReadsElementsOf(frames_[0].key);
        }
        // The value is placed before its own frame is pushed. In the other order Place would look
        // for the key in the new, empty frame.
        Json* slot = Place(std::move(value));
        stack_.push_back(slot);
        frames_.push_back(ParseFrame{array});
        return true;
    }
    // Both stacks drop the finished container first, so that Advance sees its parent as the
    // innermost one.
    bool Close() {
        stack_.pop_back();
        frames_.pop_back();
        Advance();
        return true;
    }
    // After a value: the reader takes what it reads during the parse; inside an array,
    // the next value has the next index.
    void Advance() {
        if (frames_.empty()) {
            return;
        }
        // Two open frames are the root object and the section's array, so a whole element has just
        // ended. It is the only one in the array, since each is removed after reading, and the
        // index is passed on before it is raised below.
        if (frames_.size() == 2 && streaming_) {
            auto& elements = stack_.back()->get_ref<Json::array_t&>();
            reader_.SectionElement(frames_[0].key, frames_[1].index, elements.back());
            elements.pop_back();
        } else if (frames_.size() == 1 && !frames_[0].array) {
            // The entry completed last is the last one in the root object. For an array read
            // element by element this call still comes, with the array now empty, and marks the
            // section as read.
            if (topLevelFirst_) {
                reader_.TopLevelValue(frames_[0].key,
                                      stack_.back()->get_ref<Json::object_t&>().back().second);
            }
            streaming_ = false;
        }
        // Raised only now, so that paths built while the element was being parsed carried its own
        // index.
        if (frames_.back().array) {
            ++frames_.back().index;
        }
    }

    Reader& reader_;
    // The last top-level key was the first of its name; whether the top-level array now
    // being parsed goes to the reader element by element.
    bool topLevelFirst_ = false;
    bool streaming_ = false;
    std::function<void(const std::string&)> duplicateKey_;
    // The open containers inside the tree, innermost last, one for each entry of frames_.
    std::vector<Json*> stack_;
    std::vector<ParseFrame> frames_;
};

bool Reader::Parse(std::string_view text, Json& root) {
    DomBuilder builder(*this, [this](const std::string& path) {
        // Goes to the list at once instead of waiting with the other lines of the parse, so
        // repeated keys come first in the report.
        problems_.Add(file_ + ": " + path +
                      ": duplicate key; each key may appear only once in an object");
    });
    parsing_ = true;
    const bool ok = Json::sax_parse(text.begin(), text.end(), &builder);
    parsing_ = false;
    if (ok) {
        root = std::move(builder.root);
        return true;
    }
    pending_.clear();
    // The builder stopped the parse by itself, so there is no syntax error to show and the path
    // tells where.
    if (!builder.tooDeep.empty()) {
        problems_.Add(file_ + ": " + builder.tooDeep + ": nesting deeper than " +
                      std::to_string(SceneDocument::kMaxNesting) +
                      " levels; a scene file is not this deep");
        return false;
    }
    // The parser counts bytes; designers count lines and columns.
    std::size_t end =
        std::min<std::size_t>(builder.errorByte > 0 ? builder.errorByte - 1 : 0, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    std::string what = builder.error;
    // The library's text starts with an exception tag and usually its own line and column.
    // Everything up to the colon after the column is cut, as the line below gives the position
    // already; without a column only the bracketed tag goes.
    if (auto column = what.find("column "); column != std::string::npos) {
        if (auto colon = what.find(": ", column); colon != std::string::npos) {
            what = what.substr(colon + 2);
        }
    } else if (auto bracket = what.find("] "); bracket != std::string::npos) {
        what = what.substr(bracket + 2);
    }
    problems_.Add(file_ + ":" + std::to_string(line) + ":" + std::to_string(end - lineStart + 1) +
                  ": malformed JSON: " + what);
    return false;
}

// Reports in a fixed order: unknown top-level keys, the lines that waited during the parse, then
// the sections not read yet. The passes over the whole document come after all nodes exist.
void Reader::ReadRoot(const Json& root) {
    if (!root.is_object()) {
        Problem("(top level)", "expected an object with \"objects\", found " + Describe(root));
        return;
    }
    for (const auto& [key, value] : root.items()) {
        if (SectionIndex(key) < 0) {
            Problem(key, "unknown key; the top level has materials, objects and templates");
        }
    }
    for (std::string& line : pending_) {
        problems_.Add(std::move(line));
    }
    pending_.clear();
    // Takes up where the parse left off. In a file with "objects" before "materials", the objects
    // were not read in passing because the materials were still due; the materials were, which
    // made sectionsRead_ 1, and the objects are read here. Without a "materials" key nothing was
    // read while parsing, and all of it happens here.
    for (int section = sectionsRead_; section < 3; ++section) {
        if (auto it = root.find(kSections[section]); it != root.end()) {
            ReadSection(section, *it);
        }
    }
    // With nodes left out, the passes below would report ids as unknown that the file does define.
    if (tooMany_) {
        return;
    }
    // The order matters. Expanding needs copy targets as indices, and redirects references that
    // are indices already. Component references come last because a copy gains components from its
    // template: matched earlier, an object that gets the wanted component only by copying would be
    // refused.
    ResolveIds();
    ExpandCopies();
    if (!tooMany_) {
        ResolveComponentRefs();
    }
}

int Reader::SectionIndex(const std::string& key) {
    for (int section = 0; section < 3; ++section) {
        if (key == kSections[section]) {
            return section;
        }
    }
    return -1;
}

bool Reader::ReadsElementsOf(const std::string& key) const {
    const int section = SectionIndex(key);
    // Materials, section 0, are excluded because ReadMaterials takes the whole list. For the
    // others the section must be the next one due: "templates" can be read element by element only
    // when materials and objects are done, with sectionsRead_ at 2.
    return section > 0 && section == sectionsRead_;
}

void Reader::SectionElement(const std::string& key, std::size_t index, const Json& element) {
    ReadSectionNode(SectionIndex(key), index, element);
}

void Reader::TopLevelValue(const std::string& key, const Json& value) {
    // Read now only in order: a section read before an earlier one would number its
    // objects and report its problems out of turn. The rest is read from the whole tree.
    if (const int section = SectionIndex(key); section >= 0 && section == sectionsRead_) {
        ReadSection(section, value);  // what is left of it: nothing once read element-wise
        ++sectionsRead_;
    }
}

void Reader::ReadSection(int section, const Json& value) {
    if (section == 0) {
        ReadMaterials(value);
        return;
    }
    if (!value.is_array()) {
        Problem(kSections[section], "expected an array of objects, found " + Describe(value));
        return;
    }
    // Does nothing for an array whose elements were already read during the parse.
    for (std::size_t i = 0; i < value.size(); ++i) {
        ReadSectionNode(section, i, value[i]);
    }
}

void Reader::ReadSectionNode(int section, std::size_t index, const Json& element) {
    // Elements after the refusal are skipped, so the limit is reported once and not for each
    // remaining object.
    if (tooMany_) {
        return;
    }
    const bool templates = section == 2;
    int node =
        ReadNode(element, std::string(kSections[section]) + "[" + std::to_string(index) + "]", -1,
                 templates, templates);
    // A node with bad values still has an index and is listed: its id and its children stay known
    // to the later passes, which would otherwise report references to them as well. Only one that
    // could not be made at all returns -1.
    if (node >= 0) {
        (templates ? doc_.templateRoots : doc_.roots).push_back(node);
    }
}

void Reader::ReadMaterials(const Json& list) {
    if (!list.is_array()) {
        Problem("materials", "expected an array of materials, found " + Describe(list));
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& m = list[i];
        const std::string path = "materials[" + std::to_string(i) + "]";
        if (!m.is_object()) {
            Problem(path, "expected {\"name\": …, \"color\": [r, g, b, a]}, found " + Describe(m));
            continue;
        }
        Material material;
        bool ok = true;
        for (const auto& [key, value] : m.items()) {
            if (key == "name") {
                if (!value.is_string() || value.get<std::string>().empty()) {
                    Problem(path + ".name",
                            "expected a non-empty string, found " + Describe(value));
                    ok = false;
                } else {
                    material.name = value.get<std::string>();
                }
            } else if (key == "color") {
                // ReadVector leaves the elements that the file does not give, so [r, g, b] keeps
                // an alpha of 1.
                float c[4] = {1, 1, 1, 1};
                if (ReadVector(value, 3, 4, {.min = 0.0, .max = 1.0}, path + ".color",
                               "[r, g, b] or [r, g, b, a]", c)) {
                    material.color = {c[0], c[1], c[2], c[3]};
                } else {
                    ok = false;
                }
            } else {
                Problem(path + "." + key, "unknown key; a material has name and color");
                ok = false;
            }
        }
        if (material.name.empty()) {
            // Said only when nothing else was wrong with the material, so that a name already
            // reported as bad does not get a second line.
            if (ok) {
                Problem(path, "a material needs a \"name\"");
            }
            continue;
        }
        auto [it, inserted] = materials_.emplace(material.name, static_cast<int>(i));
        if (!inserted) {
            Problem(path + ".name", "duplicate material name \"" + material.name +
                                        "\"; also materials[" + std::to_string(it->second) + "]");
            continue;
        }
        // The index in the document is what a field's ref will hold, and it may differ from the
        // place in the file because refused entries are not stored: if materials[0] has no name,
        // materials[1] gets index 0.
        it->second = static_cast<int>(doc_.materials.size());
        doc_.materials.push_back(std::move(material));
    }
}

// Adds the object and, recursively, its children, and returns its index in doc_.nodes, or -1 if no
// node was made. A parent is given its index before its children, and bad keys are reported
// without giving up the node, so that one load shows as many problems as it can.
int Reader::ReadNode(const Json& j, const std::string& path, int parent, bool inTemplate,
                     bool templateRoot) {
    if (!j.is_object()) {
        Problem(path, "expected an object, found " + Describe(j));
        return -1;
    }
    if (doc_.nodes.size() >= SceneDocument::kMaxObjects) {
        Add(file_ + ": " + path + ": more than " + std::to_string(SceneDocument::kMaxObjects) +
            " objects; a scene this large is refused");
        tooMany_ = true;
        return -1;
    }
    // A root has depth 1 and a child of its child depth 3. The check comes before the node is
    // made; the children of a refused object are not read, which also bounds this recursion.
    std::size_t depth = 1;
    for (int p = parent; p >= 0; p = doc_.nodes[p].parent) {
        ++depth;
    }
    if (depth > SceneDocument::kMaxObjectDepth) {
        Problem(path, "objects nest deeper than " + std::to_string(SceneDocument::kMaxObjectDepth) +
                          " levels");
        return -1;
    }
    const int index = static_cast<int>(doc_.nodes.size());
    // Both lists grow together, so that one index serves both.
    doc_.nodes.emplace_back();
    extras_.emplace_back();
    {
        SceneDocument::Node& node = doc_.nodes.back();
        node.parent = parent;
        node.inTemplate = inTemplate;
        node.templateRoot = templateRoot;
        // The node refers to the path instead of owning it, so the text has to live in the
        // document's arena and not in this call's string.
        node.path = doc_.Keep(path);
    }
    // Children are read after the node's own keys (the vector may grow under them).
    const Json* children = nullptr;
    readingNode_ = index;  // the children are read after all of the node's own keys
    for (const auto& [key, value] : j.items()) {
        const std::string at = path + "." + key;
        // Fetched by index for each key, as references into these lists do not survive their
        // growth.
        SceneDocument::Node& node = doc_.nodes[index];
        NodeExtra& extra = extras_[index];
        if (key == "name" || key == "tag") {
            if (!value.is_string()) {
                Problem(at, "expected a string, found " + Describe(value));
            } else if (key == "name") {
                node.name = value.get<std::string>();
                extra.nameGiven = true;
            } else {
                node.tag = value.get<std::string>();
                extra.tagGiven = true;
            }
        } else if (key == "id") {
            if (!value.is_string() || value.get<std::string>().empty()) {
                Problem(at, "expected a non-empty string, found " + Describe(value));
                continue;
            }
            node.id = value.get<std::string>();
            // On a duplicate the first node keeps the id, and references go on resolving to it;
            // the reported problem already makes the load fail.
            if (const int other = ids_.Insert(node.id, index); other >= 0) {
                Problem(at, "duplicate id \"" + Text(node.id) + "\"; also used by " +
                                Text(doc_.nodes[other].path));
            }
        } else if (key == "layer") {
            // Only integers pass: 3.0 is parsed as a floating number and refused although its
            // value is in range.
            if (!value.is_number_integer() || value.get<long long>() < 0 ||
                value.get<long long>() > 31) {
                Problem(at, "expected a physics layer from 0 to 31, found " + Describe(value));
            } else {
                node.layer = value.get<int>();
                extra.layerGiven = true;
            }
        } else if (key == "active") {
            if (!value.is_boolean()) {
                Problem(at, "expected true or false, found " + Describe(value));
            } else {
                node.active = value.get<bool>();
                extra.activeGiven = true;
            }
        } else if (key == "position" || key == "rotation" || key == "scale") {
            float v[3] = {0, 0, 0};
            const bool scale = key == "scale";
            // The ranges a level could mean: positions within ±10,000 units of the parent,
            // scales up to 1,000; rotations only finite.
            FieldLimits limits;
            if (scale) {
                // Zero is a permitted scale, a negative one is not. Each axis is checked by
                // itself.
                limits = {.min = 0.0, .max = bounds::kSize};
            } else if (key == "position") {
                limits = {.min = -bounds::kPosition, .max = bounds::kPosition};
            }
            if (!ReadVector(value, 3, 3, limits, at,
                            key == "rotation" ? "Euler degrees [x, y, z]" : "[x, y, z]", v)) {
                continue;
            }
            if (key == "position") {
                node.position = {v[0], v[1], v[2]};
                extra.positionGiven = true;
            } else if (key == "rotation") {
                node.rotation = Quat::FromEuler({v[0], v[1], v[2]});
                // The written angles are stored beside the quaternion made from them, as angles
                // computed back from the quaternion may come out differently. The two must change
                // together, as ExpandCopy sees to.
                node.angles = {v[0], v[1], v[2]};
                extra.rotationGiven = true;
            } else {
                node.scale = {v[0], v[1], v[2]};
                extra.scaleGiven = true;
            }
        } else if (key == "visual") {
            // A visual is a short way to write a MeshRenderer component and is stored under that
            // same key, so that the visual of a copy changes the visual of its template when the
            // two are merged by key.
            const ComponentType* renderer = catalog_.Find("MeshRenderer");
            if (renderer == nullptr) {
                Problem(at, "no MeshRenderer component class is registered to draw a visual");
                continue;
            }
            if (!value.is_object()) {
                Problem(at, "expected {\"shape\": …, \"size\": […], \"material\": …}, found " +
                                Describe(value));
                continue;
            }
            bool twice = false;
            for (const auto& existing : doc_.nodes[index].components) {
                // Only the plain key clashes; a further renderer under a key such as
                // "MeshRenderer#2" may stand beside the visual. The opposite order, with the
                // component written after the visual, is caught in ReadComponents.
                twice = twice || existing.key == "MeshRenderer";
            }
            if (twice) {
                Problem(at, "a visual and a MeshRenderer component on one object; keep one");
                continue;
            }
            SceneDocument::ComponentEntry entry(doc_.Arena());
            if (ReadComponent(value, *renderer, "MeshRenderer", at, entry)) {
                doc_.nodes[index].components.push_back(std::move(entry));
            }
        } else if (key == "components") {
            ReadComponents(value, at, index);
        } else if (key == "children") {
            if (!value.is_array()) {
                Problem(at, "expected an array of objects, found " + Describe(value));
            } else {
                children = &value;
            }
        } else if (key == "copy") {
            if (!value.is_string() || value.get<std::string>().empty()) {
                Problem(at, "expected the id of a template, found " + Describe(value));
            } else {
                // Only noted here; ResolveIds looks it up when every id of the file is known.
                extra.copyId = value.get<std::string>();
                extra.copyPath = at;
            }
        } else {
            Problem(at,
                    "unknown key; an object has name, id, tag, layer, active, position, "
                    "rotation, scale, visual, components, children and copy");
        }
    }
    if (children != nullptr) {
        for (std::size_t i = 0; i < children->size() && !tooMany_; ++i) {
            int child = ReadNode((*children)[i], path + ".children[" + std::to_string(i) + "]",
                                 index, inTemplate, false);
            if (child >= 0) {
                // The parent is looked up again after each child, because reading one adds nodes
                // and may move the whole list.
                doc_.nodes[index].children.push_back(child);
            }
        }
    }
    return index;
}

void Reader::ReadComponents(const Json& j, const std::string& path, int node) {
    if (!j.is_object()) {
        Problem(path, "expected an object of components by class name, found " + Describe(j));
        return;
    }
    auto& components = doc_.nodes[node].components;
    // Room for all blocks at once, counting a visual read before them.
    components.reserve(components.size() + j.size());
    for (const auto& [key, value] : j.items()) {
        const std::string at = path + "." + key;
        // Whatever follows a '#' only tells blocks of one class apart: "MeshRenderer#2" looks up
        // MeshRenderer. Without a '#' the whole key is the class name.
        const std::string className = key.substr(0, key.find('#'));
        const ComponentType* type = catalog_.Find(className);
        if (type == nullptr) {
            Problem(at, "unknown component class \"" + className + "\"");
            continue;
        }
        if (!type->create) {
            Problem(at, "\"" + className +
                            "\" is an abstract class; name one of the classes built on it");
            continue;
        }
        if (!value.is_object()) {
            Problem(at, "expected an object of fields, found " + Describe(value));
            continue;
        }
        bool twice = false;
        for (const auto& existing : doc_.nodes[node].components) {
            // Compares the whole key and not the class, which is what permits two components of
            // one class under different suffixes.
            if (std::string_view(existing.key) == key && !twice) {
                twice = true;
                Problem(at, "a second \"" + key +
                                "\" on this object (a visual is a MeshRenderer); give the "
                                "second one a key like \"" +
                                className + "#2\"");
            }
        }
        if (twice) {
            continue;
        }
        SceneDocument::ComponentEntry entry(doc_.Arena());
        if (ReadComponent(value, *type, key, at, entry)) {
            doc_.nodes[node].components.push_back(std::move(entry));
        }
    }
}

// Returns false if anything in the block was wrong, and the caller then drops the entry. It still
// reads every field after a failure, so that a single load reports them all.
bool Reader::ReadComponent(const Json& j, const ComponentType& type, const std::string& key,
                           const std::string& path, SceneDocument::ComponentEntry& out) {
    out.type = &type;
    out.key = key;
    out.path = doc_.Keep(path);
    out.fields.reserve(j.size());  // exactly: the arena keeps what a growing list leaves
    bool ok = true;
    for (const auto& [name, value] : j.items()) {
        const std::string at = path + "." + name;
        // This key and "started" are settled before the class is asked for its fields, so a field
        // of the class with either name could not be reached from a file.
        if (name == "enabled") {
            if (!value.is_boolean()) {
                Problem(at, "expected true or false, found " + Describe(value));
                ok = false;
            } else {
                out.enabled = value.get<bool>();
                // Lets a copy switch a component back on: ExpandCopy takes over the value only if
                // the file gave it.
                out.enabledGiven = true;
            }
            continue;
        }
        if (name == "started") {
            if (!value.is_boolean()) {
                Problem(at, "expected true or false, found " + Describe(value));
                ok = false;
            } else {
                out.started = value.get<bool>();
            }
            continue;
        }
        const FieldInfo* field = type.FindField(name);
        if (field == nullptr) {
            std::string known;
            for (const FieldInfo& f : type.fields) {
                known += (known.empty() ? "" : ", ") + f.name;
            }
            Problem(at, "unknown field of " + type.name +
                            (known.empty() ? " (it has no fields)" : "; its fields are " + known));
            ok = false;
            continue;
        }
        SceneDocument::FieldEntry entry(doc_.Arena());
        // The field refers to the component's path and adds its name when Path() is called, which
        // spares a stored path for each field.
        entry.block = out.path;
        if (ReadField(value, *field, at, entry)) {
            out.fields.push_back(std::move(entry));
        } else {
            ok = false;
        }
    }
    // The game's own run-time state comes only with a component the game has started.
    if (!out.started) {
        // Checked after the loop because "started" may stand after the fields it permits.
        for (const SceneDocument::FieldEntry& entry : out.fields) {
            if (entry.field->writtenByTheGame) {
                Problem(entry.Path(),
                        "is run-time state the game writes as it plays; only a "
                        "component marked \"started\": true (as a dump writes "
                        "it) may set it");
                ok = false;
            }
        }
    }
    return ok;
}

bool Reader::ReadField(const Json& j, const FieldInfo& field, const std::string& path,
                       SceneDocument::FieldEntry& out) {
    out.field = &field;
    if (!field.list) {
        // A field that is not a list holds exactly one value, so the later passes loop over values
        // without asking which kind it is.
        out.values.emplace_back();
        return ReadScalar(j, field, path, out.values.back());
    }
    if (!j.is_array()) {
        Problem(path, "expected a list (an array), found " + Describe(j));
        return false;
    }
    bool ok = true;
    out.values.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        // The call stands before "&& ok" so that it runs for each element, even after one has
        // failed. With the operands the other way round, the first bad element would hide the
        // rest.
        ok = ReadScalar(j[i], field, path + "[" + std::to_string(i) + "]", out.values[i]) && ok;
    }
    return ok;
}

bool Reader::ReadNumber(const Json& j, const FieldLimits& limits, const std::string& path,
                        const std::string& expected, float& out) {
    if (!j.is_number()) {
        Problem(path, "expected " + expected + LimitText(limits) + ", found " + Describe(j));
        return false;
    }
    const double v = j.get<double>();
    // The range of a float is checked before the cast below: 1e39 is a finite double but lies
    // above FLT_MAX, about 3.4e38.
    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) {
        Problem(path, "expected a finite number, found " + Describe(j));
        return false;
    }
    // Compared as floats, the precision the value is kept in: a value that loaded once
    // loads again from a dump.
    const float f = static_cast<float>(v);
    // For a maximum of 0.1 the nearest float is slightly above the double 0.1. Compared as
    // doubles, a value of 0.1 kept as a float and written out again could be refused; with both
    // sides as floats it is equal to the limit and passes.
    if ((limits.min && f < static_cast<float>(*limits.min)) ||
        (limits.max && f > static_cast<float>(*limits.max))) {
        Problem(path, "expected " + expected + LimitText(limits) + ", found " + Describe(j));
        return false;
    }
    out = f;
    return true;
}

// `out` needs room for maxCount numbers. Elements the array does not have keep what the caller put
// there, and after a failure `out` may be partly filled, so callers use it only on true.
bool Reader::ReadVector(const Json& j, std::size_t minCount, std::size_t maxCount,
                        const FieldLimits& limits, const std::string& path,
                        const std::string& expected, float* out) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
        Problem(path, "expected " + expected + ", found " + Describe(j));
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < j.size(); ++i) {
        ok = ReadNumber(j[i], limits, path + "[" + std::to_string(i) + "]", "a number", out[i]) &&
             ok;
    }
    return ok;
}

// Plain values go into `scalar`, references into `ref`: -1 for null, an index once known, and -2
// for an object id that still waits in `scalar` for ResolveIds.
bool Reader::ReadScalar(const Json& j, const FieldInfo& field, const std::string& path,
                        SceneDocument::Value& out) {
    switch (field.kind) {
        case FieldKind::Bool:
            if (!j.is_boolean()) {
                Problem(path, "expected true or false, found " + Describe(j));
                return false;
            }
            out.scalar = j.get<bool>();
            return true;
        case FieldKind::Int: {
            const std::string expected = "an integer" + LimitText(field.limits);
            // A large unsigned value is refused before it is read as long long, where it could
            // wrap into range: 18446744073709551615 would become -1. A value such as 2.0 is a
            // floating number and is refused as well.
            if (!j.is_number_integer() ||
                (j.is_number_unsigned() && j.get<unsigned long long>() > INT_MAX)) {
                Problem(path, "expected " + expected + ", found " + Describe(j));
                return false;
            }
            const long long v = j.get<long long>();
            if (v < INT_MIN || v > INT_MAX || (field.limits.min && v < *field.limits.min) ||
                (field.limits.max && v > *field.limits.max)) {
                Problem(path, "expected " + expected + ", found " + Describe(j));
                return false;
            }
            out.scalar = static_cast<int>(v);
            return true;
        }
        case FieldKind::Float: {
            float v = 0.0f;
            if (!ReadNumber(j, field.limits, path, "a number", v)) {
                return false;
            }
            out.scalar = v;
            return true;
        }
        case FieldKind::String:
            if (!j.is_string()) {
                Problem(path, "expected a string, found " + Describe(j));
                return false;
            }
            out.scalar = j.get<std::string>();
            return true;
        case FieldKind::Vec3: {
            float v[3] = {0, 0, 0};
            if (!ReadVector(j, 3, 3, field.limits, path, "[x, y, z]", v)) {
                return false;
            }
            out.scalar = Vec3{v[0], v[1], v[2]};
            return true;
        }
        case FieldKind::Quat: {
            float v[3] = {0, 0, 0};
            // Empty limits leave only the check for finite numbers in ReadNumber.
            if (!ReadVector(j, 3, 3, {}, path, "Euler degrees [x, y, z]", v)) {
                return false;
            }
            out.scalar = Quat::FromEuler({v[0], v[1], v[2]});
            return true;
        }
        case FieldKind::Color: {
            float c[4] = {1, 1, 1, 1};
            FieldLimits limits = field.limits;
            if (!ReadVector(j, 3, 4, limits, path, "[r, g, b] or [r, g, b, a]", c)) {
                return false;
            }
            out.scalar = Color{c[0], c[1], c[2], c[3]};
            return true;
        }
        case FieldKind::Enum: {
            // Stays empty both for a value that is not a string and for a name the enum does not
            // know, so that one message listing the names serves both.
            std::optional<int> value;
            if (j.is_string() && field.enumInfo != nullptr) {
                value = field.enumInfo->ValueOf(j.get<std::string>());
            }
            if (!value) {
                std::string names;
                if (field.enumInfo != nullptr) {
                    for (const auto& [name, v] : field.enumInfo->values) {
                        names += (names.empty() ? "" : ", ") + name;
                    }
                }
                Problem(path, "expected one of " + names + ", found " + Describe(j));
                return false;
            }
            out.scalar = *value;
            return true;
        }
        case FieldKind::ObjectRef:
        case FieldKind::TransformRef:
        case FieldKind::ComponentRef:
        case FieldKind::MaterialRef: {
            const bool material = field.kind == FieldKind::MaterialRef;
            if (j.is_null()) {
                out.ref = -1;
                return true;
            }
            if (!j.is_string() || j.get<std::string>().empty()) {
                Problem(path, std::string("expected ") +
                                  (material ? "a material name" : "an object id") +
                                  " (a string) or null, found " + Describe(j));
                return false;
            }
            if (material) {
                // Can be looked up at once, unlike an object id, because the materials are read
                // before any object.
                auto it = materials_.find(j.get<std::string>());
                if (it == materials_.end()) {
                    Problem(path, "no material is named \"" + j.get<std::string>() + "\"");
                    return false;
                }
                out.ref = it->second;
                return true;
            }
            out.scalar = j.get<std::string>();  // resolved once every id is known
            // The id stays in `scalar` after it is resolved, and ResolveComponentRefs quotes it in
            // its message.
            out.ref = -2;
            extras_[readingNode_].namesIds = true;
            return true;
        }
    }
    return false;
}

// Turns the ids that nodes name into node indices. It must run before copies are expanded, while
// the nodes are exactly those of the file.
void Reader::ResolveIds() {
    for (std::size_t n = 0; n < doc_.nodes.size(); ++n) {
        NodeExtra& extra = extras_[n];
        if (!extra.copyId.empty()) {
            const int target = ids_.Find(extra.copyId);
            if (target < 0) {
                Problem(extra.copyPath, "no object has the id \"" + extra.copyId + "\"");
            } else if (!doc_.nodes[target].templateRoot) {
                Problem(extra.copyPath,
                        "expected the id of a template (an object listed under "
                        "\"templates\"), but \"" +
                            extra.copyId + "\" is " + Text(doc_.nodes[target].path));
            } else {
                extra.copyTarget = target;
                anyCopies_ = true;
            }
        }
        if (!extra.namesIds) {
            continue;
        }
        for (auto& component : doc_.nodes[n].components) {
            for (auto& field : component.fields) {
                if (!IsRefKind(field.field->kind)) {
                    continue;
                }
                for (std::size_t i = 0; i < field.values.size(); ++i) {
                    SceneDocument::Value& value = field.values[i];
                    if (value.ref != -2) {
                        continue;
                    }
                    const std::string& id = std::get<std::string>(value.scalar);
                    const int target = ids_.Find(id);
                    if (target < 0) {
                        Problem(field.field->list ? field.Path() + "[" + std::to_string(i) + "]"
                                                  : field.Path(),
                                "no object has the id \"" + id + "\"");
                        // The failure is reported, and from here on the value counts as null, so
                        // that the later passes leave it alone.
                        value.ref = -1;
                    } else {
                        value.ref = target;
                    }
                }
            }
        }
    }
}

// Gathers the copies still to be made under a node, parents before children. The callers finish
// this list before they expand anything, because expanding changes the child lists walked here.
void Reader::CollectCopies(int node, std::vector<int>& out) const {
    if (extras_[node].copyTarget >= 0 && !extras_[node].expanded) {
        out.push_back(node);
    }
    for (int child : doc_.nodes[node].children) {
        CollectCopies(child, out);
    }
}

void Reader::ExpandCopies() {
    if (!anyCopies_) {
        return;  // nothing to expand, no cycle possible
    }
    std::vector<int> stack;
    // Templates come first, so that a placed copy clones a template that has no copies left to
    // expand. After a failure nothing placed is expanded either.
    for (int root : doc_.templateRoots) {
        if (!ExpandTemplate(root, stack) || tooMany_) {
            return;
        }
    }
    std::vector<int> copies;
    for (int root : doc_.roots) {
        CollectCopies(root, copies);
    }
    // The collected indices stay good while this loop runs: ExpandCopy rewrites a node in place,
    // leaves the copy's own children at their indices and adds clones at the end.
    for (int node : copies) {
        if (tooMany_) {
            return;
        }
        ExpandCopy(node);
    }
}

// Expands every copy inside one template, after the templates it copies; a template met
// again while it is being expanded closes a cycle.
bool Reader::ExpandTemplate(int root, std::vector<int>& stack) {
    enum : char { kUnseen, kExpanding, kDone };
    static_assert(kUnseen == 0);
    // Expansion adds nodes, so the list is extended as needed; new entries start as unseen, which
    // has to be zero.
    if (templateState_.size() < doc_.nodes.size()) {
        templateState_.resize(doc_.nodes.size(), kUnseen);
    }
    if (templateState_[root] == kDone) {
        return true;
    }
    if (templateState_[root] == kExpanding) {
        std::string chain;
        bool inCycle = false;
        // Only the part of the stack from the repeated template on is the cycle. If C copies A, A
        // copies B and B copies A, the stack is C, A, B and the message shows A, B, A without C.
        for (int t : stack) {
            inCycle = inCycle || t == root;
            if (inCycle) {
                chain += doc_.nodes[t].id + " \xE2\x86\x92 ";
            }
        }
        Problem(doc_.nodes[root].path,
                "templates copy each other in a cycle: " + chain + Text(doc_.nodes[root].id));
        return false;
    }
    // Bounds the recursion through chains of templates that copy templates without a cycle.
    if (stack.size() >= SceneDocument::kMaxNesting) {
        Problem(doc_.nodes[root].path, "templates copy templates more than " +
                                           std::to_string(SceneDocument::kMaxNesting) +
                                           " deep; a scene file is not this deep");
        tooMany_ = true;
        return false;
    }
    templateState_[root] = kExpanding;
    stack.push_back(root);
    std::vector<int> copies;
    CollectCopies(root, copies);
    for (int node : copies) {
        // The copied template is completed before it is cloned, so its clones need no expansion of
        // their own. A failure leaves the stack as it is, since ExpandCopies then gives up
        // altogether.
        if (!ExpandTemplate(extras_[node].copyTarget, stack) || tooMany_) {
            return false;
        }
        ExpandCopy(node);
    }
    stack.pop_back();
    templateState_[root] = kDone;
    return true;
}

// Clones a node with all that lies under it and returns the new index, or -1 with tooMany_ set.
// `map` collects original and clone index for each node, which ExpandCopy needs to redirect
// references.
int Reader::CloneSubtree(int original, int parent, std::unordered_map<int, int>& map,
                         std::size_t depth) {
    if (depth > SceneDocument::kMaxObjectDepth) {
        if (!tooMany_) {
            Problem(doc_.nodes[original].path, "objects nest deeper than " +
                                                   std::to_string(SceneDocument::kMaxObjectDepth) +
                                                   " levels once template copies are made");
        }
        tooMany_ = true;
        return -1;
    }
    if (doc_.nodes.size() >= SceneDocument::kMaxObjects) {
        if (!tooMany_) {
            problems_.Add(file_ + ": " + Text(doc_.nodes[original].path) + ": more than " +
                          std::to_string(SceneDocument::kMaxObjects) +
                          " objects once template copies are made; a scene this large is "
                          "refused");
        }
        tooMany_ = true;
        return -1;
    }
    const int index = static_cast<int>(doc_.nodes.size());
    // Built as a separate object first, since adding to the list may move the original.
    SceneDocument::Node copy(doc_.nodes[original], doc_.Arena());
    // An id names one object, and that stays the original; a second clone would otherwise repeat
    // the id.
    copy.id.clear();
    copy.templateRoot = false;
    // Follows the place where the clone lands: below a placed object it is no longer part of a
    // template.
    copy.inTemplate = doc_.nodes[parent].inTemplate;
    copy.parent = parent;
    copy.children.clear();
    doc_.nodes.push_back(std::move(copy));
    const bool namesIds = extras_[original].namesIds;
    extras_.emplace_back();
    extras_.back().expanded = true;
    // Without this the clone's component references would be skipped by ResolveComponentRefs and
    // keep no component index.
    extras_.back().namesIds = namesIds;
    map[original] = index;
    // A list of its own, because each recursive call adds nodes and a reference to the original's
    // children could then point to freed memory.
    const std::vector<int> children(doc_.nodes[original].children.begin(),
                                    doc_.nodes[original].children.end());
    for (int child : children) {
        int made = CloneSubtree(child, index, map, depth + 1);
        if (made < 0) {
            return -1;
        }
        doc_.nodes[index].children.push_back(made);
    }
    return index;
}

// Turns a copy node into the template's root with the node's own values on top, and puts
// copies of the template's children before the node's own children.
void Reader::ExpandCopy(int node) {
    // This reference is good only until the first CloneSubtree below, which adds to extras_;
    // everything that needs it has to come before that.
    NodeExtra& extra = extras_[node];
    extra.expanded = true;
    const int source = extra.copyTarget;
    std::unordered_map<int, int> map;
    // The copy node itself stands for the template's root, so a field that names the root ends up
    // naming the copy.
    map[source] = node;

    extra.namesIds = extra.namesIds || extras_[source].namesIds;  // it takes the template's fields
    SceneDocument::Node own = std::move(doc_.nodes[node]);
    // Starts from the template and then puts back what belongs to the copy itself: its id, its
    // parent, its path and its place inside or outside the templates.
    SceneDocument::Node merged(doc_.nodes[source], doc_.Arena());
    merged.id = own.id;
    merged.parent = own.parent;
    merged.templateRoot = own.templateRoot;
    merged.inTemplate = own.inTemplate;
    merged.path = own.path;
    merged.children.clear();
    // Each value given on the copy wins, even one equal to the default: with a template on layer
    // 3, a copy without "layer" gets 3 and a copy with "layer": 0 gets 0.
    if (extra.nameGiven)
        merged.name = own.name;
    if (extra.tagGiven)
        merged.tag = own.tag;
    if (extra.layerGiven)
        merged.layer = own.layer;
    if (extra.activeGiven)
        merged.active = own.active;
    if (extra.positionGiven)
        merged.position = own.position;
    if (extra.rotationGiven)
        merged.rotation = own.rotation;
    // Travels with the rotation above, so that the stored angles are still the ones that made it.
    if (extra.rotationGiven)
        merged.angles = own.angles;
    if (extra.scaleGiven)
        merged.scale = own.scale;
    doc_.nodes[node] = std::move(merged);

    // Depth is counted as in ReadNode, so cloned children obey the same limit: under a copy at
    // depth 2 they start at 3. A template that is shallow enough by itself can be too deep where
    // it is copied.
    std::size_t depth = 1;
    for (int p = doc_.nodes[node].parent; p >= 0; p = doc_.nodes[p].parent) {
        ++depth;
    }
    const std::vector<int> templateChildren(doc_.nodes[source].children.begin(),
                                            doc_.nodes[source].children.end());
    std::pmr::vector<int> children(doc_.Arena());
    for (int child : templateChildren) {
        int made = CloneSubtree(child, node, map, depth + 1);
        if (made < 0) {
            // The node is left without children here, which does no harm: the refusal is already
            // reported and the load fails.
            return;
        }
        children.push_back(made);
    }
    children.insert(children.end(), own.children.begin(), own.children.end());
    doc_.nodes[node].children = std::move(children);

    // The copy's own component blocks change the template's fields or add components.
    auto& components = doc_.nodes[node].components;
    // The search below covers only the blocks that came from the template. The copy's own blocks
    // are added behind them and cannot match each other, as their keys were checked when read.
    const std::size_t copiedCount = components.size();
    for (auto& mine : own.components) {
        // Blocks are matched by their whole key: "MeshRenderer#2" on the copy changes the
        // template's block of that key, and is a new component if the template has none.
        auto found = std::find_if(components.begin(), components.begin() + copiedCount,
                                  [&](const auto& c) { return c.key == mine.key; });
        if (found == components.begin() + copiedCount) {
            components.push_back(std::move(mine));
            continue;
        }
        if (mine.enabledGiven) {
            found->enabled = mine.enabled;
            found->enabledGiven = true;
        }
        // One side is enough; a copy cannot take the mark away from a component its template holds
        // as started.
        found->started = found->started || mine.started;
        // Messages about the component now point to the copy's block, while fields that come from
        // the template keep their own and still point there.
        found->path = mine.path;
        for (auto& field : mine.fields) {
            // A field is replaced as a whole. A list given on the copy takes the place of the
            // template's list and is not joined to it.
            auto same = std::find_if(found->fields.begin(), found->fields.end(),
                                     [&](const auto& f) { return f.field == field.field; });
            if (same != found->fields.end()) {
                *same = std::move(field);
            } else {
                found->fields.push_back(std::move(field));
            }
        }
    }

    // References into the template now point into the copy.
    auto remap = [&](SceneDocument::Node& target) {
        for (auto& component : target.components) {
            for (auto& field : component.fields) {
                // Material references must stay out: material 2 and node 2 are different things,
                // and a match in `map` would turn the one into the other.
                if (!IsRefKind(field.field->kind)) {
                    continue;
                }
                for (auto& value : field.values) {
                    // References to nodes outside the template are not in `map` and stay as they
                    // are, shared by all copies.
                    if (auto it = map.find(value.ref); value.ref >= 0 && it != map.end()) {
                        value.ref = it->second;
                    }
                }
            }
        }
    };
    // Covers the copy node and each clone, and so also the fields the copy itself gave: one that
    // names an object inside the template by id now means this copy's clone of it.
    for (const auto& [from, to] : map) {
        remap(doc_.nodes[to]);
    }
}

// Makes one instance of a class when first asked and keeps it as long as the Reader, so that many
// references to the same class do not create a component each. The instance is used only to ask
// whether its type fits a field.
const Component* Reader::Prototype(const ComponentType& type) {
    auto& slot = prototypes_[&type];
    if (slot == nullptr) {
        slot = type.create();
    }
    return slot.get();
}

void Reader::ResolveComponentRefs() {
    for (std::size_t n = 0; n < doc_.nodes.size(); ++n) {
        if (!extras_[n].namesIds) {
            continue;
        }
        for (auto& component : doc_.nodes[n].components) {
            for (auto& field : component.fields) {
                if (field.field->kind != FieldKind::ComponentRef) {
                    continue;
                }
                const std::string target =
                    field.field->targetName ? field.field->targetName() : std::string("?");
                const ComponentType* targetType = catalog_.Find(target);
                for (std::size_t i = 0; i < field.values.size(); ++i) {
                    SceneDocument::Value& value = field.values[i];
                    // Null, or an id already reported as unknown.
                    if (value.ref < 0) {
                        continue;
                    }
                    const auto& candidates = doc_.nodes[value.ref].components;
                    // Takes the first component that fits, in the order of the object's list, and
                    // stops there. After expansion the template's components come before those the
                    // copy added.
                    for (std::size_t k = 0; k < candidates.size() && value.component < 0; ++k) {
                        const ComponentType& type = *candidates[k].type;
                        // When the catalog knows the target class, its type information decides.
                        // Otherwise the field's own `accepts` is asked about an instance of the
                        // candidate's class, and with neither nothing fits.
                        const bool fits =
                            targetType != nullptr
                                ? type.IsA(*targetType)
                                : field.field->accepts && field.field->accepts(Prototype(type));
                        if (fits) {
                            value.component = static_cast<int>(k);
                        }
                    }
                    if (value.component < 0) {
                        std::string has;
                        for (const auto& c : candidates) {
                            has += (has.empty() ? "" : ", ") + c.type->name;
                        }
                        Problem(field.field->list ? field.Path() + "[" + std::to_string(i) + "]"
                                                  : field.Path(),
                                "expected the id of an object with a " + target + " component; \"" +
                                    std::get<std::string>(value.scalar) + "\" has " +
                                    (has.empty() ? "no components" : has));
                    }
                }
            }
        }
    }
}

}  // namespace

// Names the field as a whole; for an element of a list the caller adds its index in brackets.
std::string SceneDocument::FieldEntry::Path() const {
    return std::string(block) + "." + field->name;
}

// Copies the text into the arena, so the returned view lasts until Clear releases it and does not
// depend on the caller's string.
std::string_view SceneDocument::Keep(std::string_view text) {
    char* kept = static_cast<char*>(arena_.allocate(text.size(), 1));
    text.copy(kept, text.size());
    return {kept, text.size()};
}

void SceneDocument::Clear() {
    materials.clear();
    // The nodes hold lists whose memory comes from the arena, so they must be gone before it is
    // released at the end.
    nodes.clear();
    // Clearing alone keeps the capacity, which after a large scene can be considerable.
    nodes.shrink_to_fit();
    roots.clear();
    templateRoots.clear();
    arena_.release();
}

// Whatever `out` held is gone, even if the new text is refused. On false after a successful parse
// it keeps what could be read, so only a true result means a document fit for building.
bool SceneDocument::Read(std::string_view text, std::string_view fileName, const Catalog& catalog,
                         SceneDocument& out, ProblemList& problems) {
    out.Clear();
    // The list may already hold problems from elsewhere, so success is judged by whether the total
    // grew: 3 before and 3 after is a success. The total also counts lines dropped beyond the
    // list's limit, so a full list cannot hide a failure.
    const std::size_t before = problems.Total();
    // Checked before parsing, so that an oversized text costs neither time nor memory for its
    // tree.
    if (text.size() > kMaxBytes) {
        problems.Add(std::string(fileName) + ": the file is " + std::to_string(text.size()) +
                     " bytes; scene files larger than 64 MiB are refused");
        return false;
    }
    Reader reader(fileName, catalog, out, problems);
    Json root;
    if (!reader.Parse(text, root)) {
        out.Clear();  // whatever was read before the parse failed
        return false;
    }
    reader.ReadRoot(root);
    return problems.Total() == before;
}

}  // namespace pinfall
