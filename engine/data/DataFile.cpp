// Data files read with nlohmann json, plus a small scan of the same text that notes the line where each value
// begins, so an error can point a designer at the line to mend.
#include "engine/data/DataFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace engine::data {

namespace {

// Parses JSON text into a tree, then scans the same text once more to map each value's field path
// to the line it begins on. A Node is a cursor into that tree: it shares ownership of the file and
// holds a pointer to one value and that value's path. Reads step from Node to Node and check the
// kind before converting; a mismatch throws a DataError whose line comes from the map. The scan
// and the Nodes both build paths with join, giving forms like "panels/3/op", and must keep
// agreeing or lookups would miss.
std::string join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "/" + std::string(key);
}

std::string kind_of(const nlohmann::json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "true or false";
    if (v.is_number()) return "a number";
    if (v.is_string()) return "a text";
    if (v.is_array()) return "a list";
    return "an object";
}

// Walks JSON text that the parser already accepted and records the line of every value by field path.
class LineScan {
  public:
    LineScan(std::string_view text, std::unordered_map<std::string, int>& lines) : t_(text), lines_(lines) {}
    void run() {
        ws();
        value("");
    }

  private:
    std::string_view t_;
    std::unordered_map<std::string, int>& lines_;
    std::size_t i_ = 0;
    int line_ = 1;

    void ws() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) {
            if (t_[i_] == '\n') ++line_;
            ++i_;
        }
    }
    // A backslash skips two characters, so an escaped quote does not end the text. Decoding goes
    // through the JSON parser so that a key with escapes yields the same path as the key in the
    // parsed tree. Lines need no counting here, since JSON forbids raw newlines inside a text.
    std::string string() { // at the opening quote; returns the decoded text
        std::size_t start = i_++;
        while (i_ < t_.size() && t_[i_] != '"')
            i_ += t_[i_] == '\\' ? 2 : 1;
        ++i_;
        return nlohmann::json::parse(t_.substr(start, i_ - start)).get<std::string>();
    }
    // Must be entered on the value's first character and leaves i_ just past its last one; the
    // callers skip the blanks around it. Recursion extends the path, so {"a": [1, 2]} records "",
    // "a", "a/0" and "a/1".
    void value(const std::string& path) {
        lines_.emplace(path, line_);
        if (i_ >= t_.size()) return;
        char c = t_[i_];
        if (c == '{') {
            ++i_;
            ws();
            while (i_ < t_.size() && t_[i_] != '}') {
                std::string key = string();
                ws();
                ++i_; // ':'
                ws();
                value(join(path, key));
                ws();
                if (i_ < t_.size() && t_[i_] == ',') ++i_;
                ws();
            }
            ++i_;
        } else if (c == '[') {
            ++i_;
            ws();
            for (std::size_t n = 0; i_ < t_.size() && t_[i_] != ']'; ++n) {
                value(join(path, std::to_string(n)));
                ws();
                if (i_ < t_.size() && t_[i_] == ',') ++i_;
                ws();
            }
            ++i_;
        } else if (c == '"') {
            string();
        } else {
            // Numbers, true, false and null run up to the next delimiter, which is left unread
            // because the enclosing object or list tests for it.
            while (i_ < t_.size() && t_[i_] != ',' && t_[i_] != '}' && t_[i_] != ']' && t_[i_] != ' ' &&
                   t_[i_] != '\n' && t_[i_] != '\r' && t_[i_] != '\t')
                ++i_;
        }
    }
};

} // namespace

// The base class is initialised before the members, so the message is put together while the
// strings are still whole; only then are they moved. An empty field leaves out its part of the
// message.
DataError::DataError(std::string file, int line, std::string field, std::string problem)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + (field.empty() ? "" : field + ": ") +
                         problem),
      file_(std::move(file)), line_(line), field_(std::move(field)), problem_(std::move(problem)) {}

// ---- the file -------------------------------------------------------------------------------------------

std::shared_ptr<const DataFile> DataFile::parse(std::string_view text, std::string name) {
    // The constructor is private, which rules out make_shared. The object must belong to a
    // shared_ptr because root() calls shared_from_this.
    std::shared_ptr<DataFile> f(new DataFile());
    f->name_ = std::move(name);
    try {
        f->value_ = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser counts bytes; a designer counts lines.
        std::size_t at = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        // The line is one plus the newlines before the faulty byte. The parser's byte count starts
        // at 1, so byte 6 gives at = 5 and the first five characters are searched; the clamp to
        // the text's size covers an error at the end of input.
        int line = 1;
        for (std::size_t i = 0; i < at; ++i)
            if (text[i] == '\n') ++line;
        std::string why = e.what();
        // Drops the library's own prefix when the phrase is found; otherwise the whole message is
        // kept.
        if (auto p = why.find("syntax error"); p != std::string::npos) why = why.substr(p);
        throw DataError(f->name_, line, "", "not valid JSON (" + why + ")");
    }
    // Runs only after a successful parse, because the scan does not check syntax itself.
    LineScan(text, f->lines_).run();
    return f;
}

std::shared_ptr<const DataFile> DataFile::load(const std::filesystem::path& path, std::string name) {
    std::ifstream in(path, std::ios::binary);
    // Lines count from 1, so 0 marks a fault of the file as a whole.
    if (!in) throw DataError(name, 0, "", "cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw DataError(name, 0, "", "cannot read " + path.string());
    return parse(text.str(), std::move(name));
}

Node DataFile::root() const {
    return Node(shared_from_this(), &value_, "");
}

// Cuts the path back one part at a time until a recorded one is found: an unknown "panels/3/op"
// tries "panels/3", then "panels", then the root.
int DataFile::line_of(const std::string& path) const {
    std::string p = path;
    for (;;) {
        if (auto it = lines_.find(p); it != lines_.end()) return it->second;
        if (p.empty()) return 1;
        auto cut = p.rfind('/');
        p = cut == std::string::npos ? "" : p.substr(0, cut);
    }
}

// ---- values ---------------------------------------------------------------------------------------------

Node::Node(std::shared_ptr<const DataFile> file, const nlohmann::json* value, std::string path)
    : file_(std::move(file)), value_(value), path_(std::move(path)) {}

int Node::line() const {
    return file_->line_of(path_);
}

const std::string& Node::file_name() const {
    return file_->name();
}

void Node::fail(const std::string& problem) const {
    throw DataError(file_->name(), line(), path_, problem);
}

// A member holding null counts as present, and a value that is not an object simply has no
// members.
bool Node::has(std::string_view key) const {
    return value_->is_object() && value_->contains(key);
}

Node Node::operator[](std::string_view key) const {
    if (!value_->is_object()) fail("should be an object, is " + kind_of(*value_));
    auto it = value_->find(key);
    // A missing member has no line of its own, so the error gives this object's line but the
    // member's path.
    if (it == value_->end()) throw DataError(file_->name(), line(), join(path_, key), "missing field");
    return Node(file_, &*it, join(path_, key));
}

// Only absence gives nullopt. A member that is null or of the wrong kind comes back as a Node, so
// the shorthands with a fallback still throw on it instead of hiding the mistake.
std::optional<Node> Node::get(std::string_view key) const {
    if (!value_->is_object()) fail("should be an object, is " + kind_of(*value_));
    if (!has(key)) return std::nullopt;
    return (*this)[key];
}

// The json object iterates in name order, so file order is recovered from the recorded lines. The
// stable sort leaves members that begin on the same line in name order.
std::vector<std::string> Node::keys() const {
    if (!value_->is_object()) fail("should be an object, is " + kind_of(*value_));
    std::vector<std::pair<int, std::string>> ordered;
    for (auto it = value_->begin(); it != value_->end(); ++it)
        ordered.emplace_back(file_->line_of(join(path_, it.key())), it.key());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (auto& [line, key] : ordered)
        out.push_back(key);
    return out;
}

void Node::only(std::initializer_list<std::string_view> allowed) const {
    if (!value_->is_object()) fail("should be an object, is " + kind_of(*value_));
    for (auto it = value_->begin(); it != value_->end(); ++it) {
        const std::string& k = it.key();
        if (!k.empty() && k[0] == '_') continue;
        bool known = false;
        for (std::string_view a : allowed)
            known = known || a == k;
        if (!known) {
            std::string list;
            for (std::string_view a : allowed)
                list += (list.empty() ? "" : ", ") + std::string(a);
            throw DataError(file_->name(), file_->line_of(join(path_, k)), join(path_, k),
                            "unknown field (known here: " + list + ")");
        }
    }
}

std::size_t Node::size() const {
    if (!value_->is_array()) fail("should be a list, is " + kind_of(*value_));
    return value_->size();
}

// Calling size() first also refuses anything but a list. Index 2 in a list of two fails with
// "needs at least 3 entries".
Node Node::at(std::size_t i) const {
    if (i >= size()) fail("needs at least " + std::to_string(i + 1) + " entries");
    return Node(file_, &(*value_)[i], join(path_, std::to_string(i)));
}

std::vector<Node> Node::items() const {
    std::vector<Node> out;
    for (std::size_t i = 0, n = size(); i < n; ++i)
        out.push_back(at(i));
    return out;
}

float Node::number() const {
    if (!value_->is_number()) fail("should be a number, is " + kind_of(*value_));
    double d = value_->get<double>();
    // The bound lies just under the largest float, about 3.4e38, so the narrowing below cannot
    // overflow.
    if (!std::isfinite(d) || std::fabs(d) > 3.0e38) fail("number out of range");
    return static_cast<float>(d);
}

int Node::integer() const {
    if (!value_->is_number_integer()) fail("should be a whole number, is " + kind_of(*value_));
    // Unsigned values are tested as unsigned, since one above the signed 64-bit range would turn
    // negative if read as signed and could pass. The accepted range is symmetric, so -2147483648
    // is refused.
    if (value_->is_number_unsigned()
            ? value_->get<std::uint64_t>() > 2147483647u
            : (value_->get<std::int64_t>() > 2147483647 || value_->get<std::int64_t>() < -2147483647))
        fail("number out of range");
    return value_->get<int>();
}

bool Node::boolean() const {
    if (!value_->is_boolean()) fail("should be true or false, is " + kind_of(*value_));
    return value_->get<bool>();
}

std::string Node::string() const {
    if (!value_->is_string()) fail("should be a text, is " + kind_of(*value_));
    return value_->get<std::string>();
}

Vec3 Node::vec3() const {
    // The shape is checked first so a wrong length blames the whole list, while a bad entry is
    // reported under its own path, such as "pos/1".
    if (!value_->is_array() || value_->size() != 3) fail("should be a list of 3 numbers [x, y, z]");
    return Vec3(at(0).number(), at(1).number(), at(2).number());
}

std::vector<Vec3> Node::vec3_list() const {
    std::vector<Vec3> out;
    for (const Node& n : items())
        out.push_back(n.vec3());
    return out;
}

std::vector<float> Node::number_list() const {
    std::vector<float> out;
    for (const Node& n : items())
        out.push_back(n.number());
    return out;
}

float Node::number(std::string_view key, float fallback) const {
    auto n = get(key);
    return n ? n->number() : fallback;
}

int Node::integer(std::string_view key, int fallback) const {
    auto n = get(key);
    return n ? n->integer() : fallback;
}

bool Node::boolean(std::string_view key, bool fallback) const {
    auto n = get(key);
    return n ? n->boolean() : fallback;
}

std::string Node::string(std::string_view key, const std::string& fallback) const {
    auto n = get(key);
    return n ? n->string() : fallback;
}

} // namespace engine::data
