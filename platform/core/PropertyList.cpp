#include "platform/core/PropertyList.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/UTF8.h"

#include <nlohmann/json.hpp>
#include <plist/plist.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace PropertyList {

namespace {

// libplist counts dates in seconds since 2001-01-01, the platform's reference date.
constexpr double kSecondsFrom1970To2001 = 978307200.0;

struct PlistFree {
    void operator()(void* node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

bool startsWith(const char* bytes, std::size_t size, const char* prefix) {
    std::size_t n = std::strlen(prefix);
    return size >= n && std::memcmp(bytes, prefix, n) == 0;
}

// Whether the element name at `at` is `name`.
bool tagIs(const char* s, std::size_t size, std::size_t at, const char* name) {
    std::size_t n = std::strlen(name);
    if (at + n > size || std::memcmp(s + at, name, n) != 0) return false;
    return at + n == size || s[at + n] == '>' || s[at + n] == '/' || std::isspace((unsigned char)s[at + n]);
}

std::uint64_t readBigEndian(const std::uint8_t* p, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

// What a scan finds before libplist builds anything: libplist recurses once per nesting level (so a deep
// document would overflow the stack there) and spends a hundred bytes and more on every element.
enum class Shape { Acceptable, Malformed, TooDeep, TooLarge };

// Measures nesting and counts elements (start tags, `<plist>` aside) without recursion; stops at the
// first bound passed.
Shape xmlShape(const char* s, std::size_t size, std::size_t maxElements) {
    int depth = 0;
    std::size_t elements = 0;
    std::size_t i = 0;
    while (i < size) {
        const char* lt = static_cast<const char*>(std::memchr(s + i, '<', size - i));
        if (!lt) break;
        i = std::size_t(lt - s) + 1;
        if (startsWith(s + i, size - i, "!--")) {
            const char* end = static_cast<const char*>(memmem(s + i, size - i, "-->", 3));
            if (!end) return Shape::Acceptable; // malformed; the parser reports it
            i = std::size_t(end - s) + 3;
            continue;
        }
        if (startsWith(s + i, size - i, "![CDATA[")) {
            const char* end = static_cast<const char*>(memmem(s + i, size - i, "]]>", 3));
            if (!end) return Shape::Acceptable;
            i = std::size_t(end - s) + 3;
            continue;
        }
        bool closing = i < size && s[i] == '/';
        bool element = !closing && i < size && s[i] != '!' && s[i] != '?' && !tagIs(s, size, i, "plist");
        if (element && ++elements > maxElements) return Shape::TooLarge;
        std::size_t nameAt = closing ? i + 1 : i;
        bool container = tagIs(s, size, nameAt, "array") || tagIs(s, size, nameAt, "dict");
        const char* gt = static_cast<const char*>(std::memchr(s + i, '>', size - i));
        if (!gt) return Shape::Acceptable;
        i = std::size_t(gt - s) + 1;
        if (!container) continue;
        if (closing) {
            --depth;
        } else if (*(gt - 1) != '/' && ++depth > kMaxDepth) {
            return Shape::TooDeep;
        }
    }
    return Shape::Acceptable;
}

// A character XML allows in a document: tab, line feed, carriage return and everything from U+0020 on but
// the surrogates, U+FFFE and U+FFFF.
bool isXMLCharacter(char32_t c) {
    if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
    return c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Empty when every character of the text is UTF-8 that XML allows; else the first that is not, and why.
std::string firstNonXMLCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x80) {
            ++i;
            continue;
        }
        const UTF8::CodePoint next = UTF8::decode(text, i);
        if (!next.valid) return fmt::format("the byte 0x{:02X} at {}, which is no UTF-8", byte, i);
        if (!isXMLCharacter(next.value))
            return fmt::format("U+{:04X} at byte {}, a character XML does not allow",
                               std::uint32_t(next.value), i);
        i += next.length;
    }
    return {};
}

// libplist reads references ("&amp;", "&#x31;") only in keys and strings, so an integer of "&#x31;&#x32;"
// read as 0 and data lost its bytes; it takes them to characters XML does not allow (a surrogate, U+FFFF),
// which its writer then wrote back into a file no other reader takes; and it decodes them one at a time,
// moving the rest of the text at each, so a text of n references took time in n²: 1 MB of "&amp;" three
// seconds, 4 MB fifty. So the parser is handed the document with every reference of every element's text
// decoded here, and none to a character XML does not allow. In keys and strings "<" and "&" stay escaped,
// and an empty comment before every kEscapesPerPart-th of them in one text keeps libplist's work linear: it
// decodes the parts of a text between comments apart and joins them, so the value read is the same.
constexpr std::size_t kEscapesPerPart = 64;

class ParserText {
public:
    ParserText(const char* s, std::size_t size) : s_(s), size_(size) {}

    // The text for the parser, or empty with the reason in error().
    std::optional<std::string> build() {
        if (error_ = firstNonXMLCharacter({s_, size_}); !error_.empty()) return std::nullopt;
        out_.reserve(size_);
        while (at_ < size_) {
            if (s_[at_] == '<') {
                markup();
            } else if (s_[at_] == '&') {
                if (!reference()) return std::nullopt;
            } else {
                const std::size_t stop =
                    std::min(std::string_view(s_, size_).find_first_of("<&", at_), size_);
                out_.append(s_ + at_, stop - at_);
                at_ = stop;
            }
        }
        return std::move(out_);
    }

    const std::string& error() const { return error_; }

private:
    // What an element's text is read as: text (keys, strings, the space between elements), a number or date
    // (no "<" or "&" can be part of one), or base64, whose decoders skip every other character.
    enum class Content { Text, Number, Data };

    // Copies a tag, comment, CDATA section or declaration; each ends a part of a text.
    void markup() {
        escapes_ = 0;
        if (startsWith(s_ + at_, size_ - at_, "<!--")) return copyPast("-->");
        if (startsWith(s_ + at_, size_ - at_, "<![CDATA[")) return copyPast("]]>");
        content_ = Content::Text;
        if (tagIs(s_, size_, at_ + 1, "integer") || tagIs(s_, size_, at_ + 1, "real") ||
            tagIs(s_, size_, at_ + 1, "date")) {
            content_ = Content::Number;
        } else if (tagIs(s_, size_, at_ + 1, "data")) {
            content_ = Content::Data;
        }
        copyPast(">");
        if (out_.size() >= 2 && out_.compare(out_.size() - 2, 2, "/>") == 0) content_ = Content::Text;
    }

    // Unterminated markup is copied whole; the parser reports it.
    void copyPast(const char* end) {
        const std::size_t n = std::strlen(end);
        const void* found = memmem(s_ + at_, size_ - at_, end, n);
        const std::size_t stop = found ? std::size_t(static_cast<const char*>(found) - s_) + n : size_;
        out_.append(s_ + at_, stop - at_);
        at_ = stop;
    }

    bool reference() {
        const std::size_t start = at_;
        const std::optional<char32_t> c = decodeReference();
        if (!c) {
            error_ = fmt::format("a malformed or unknown reference at byte {}", start);
            return false;
        }
        if (!isXMLCharacter(*c)) {
            error_ = fmt::format("a reference at byte {} to U+{:04X}, a character XML does not allow", start,
                                 std::uint32_t(*c));
            return false;
        }
        const bool markupCharacter = *c == '<' || *c == '&';
        switch (content_) {
        case Content::Number:
            if (markupCharacter) {
                error_ = fmt::format("a reference at byte {} to '{}' in a number or date", start, char(*c));
                return false;
            }
            UTF8::append(out_, *c);
            break;
        case Content::Data:
            if ((*c < 0x80 && std::isalnum(int(*c))) || *c == '+' || *c == '/' || *c == '=') out_ += char(*c);
            break;
        case Content::Text:
            if (!markupCharacter) {
                UTF8::append(out_, *c);
                break;
            }
            if (++escapes_ > kEscapesPerPart) {
                out_ += "<!---->";
                escapes_ = 1;
            }
            out_ += *c == '<' ? "&lt;" : "&amp;";
            break;
        }
        return true;
    }

    // The character a reference at `at_` names, and `at_` past it; empty for one XML does not define:
    // "&#" decimal ";", "&#x" hexadecimal ";" or one of the five entities. A number past U+10FFFF reads as
    // U+110000, which no character is.
    std::optional<char32_t> decodeReference() {
        std::size_t end = at_ + 1;
        while (end < size_ && (std::isalnum((unsigned char)s_[end]) || s_[end] == '#'))
            ++end;
        if (end >= size_ || s_[end] != ';') return std::nullopt;
        const std::string_view name(s_ + at_ + 1, end - at_ - 1);
        at_ = end + 1;
        static constexpr std::pair<std::string_view, char32_t> kEntities[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& [entity, c] : kEntities)
            if (name == entity) return c;
        if (name.size() < 2 || name[0] != '#') return std::nullopt;
        const int base = name[1] == 'x' ? 16 : 10;
        const std::string_view digits = name.substr(base == 16 ? 2 : 1);
        std::uint32_t value = 0;
        const auto [stop, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
        if (digits.empty() || stop != digits.data() + digits.size()) return std::nullopt;
        if (ec == std::errc::result_out_of_range || value > 0x10FFFF) return char32_t(0x110000);
        return char32_t(value);
    }

    const char* s_;
    std::size_t size_;
    std::size_t at_ = 0;
    std::string out_;
    std::string error_;
    Content content_ = Content::Text;
    std::size_t escapes_ = 0; // "&lt;" and "&amp;" written since the last markup
};

// The tests' view of the text handed to the parser; never destroyed, as documents are read until the end.
std::mutex& parserTextMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}
ParserTextObserver& parserTextObserver() {
    static auto* observer = new ParserTextObserver();
    return *observer;
}

void observeParserText(std::string_view text) {
    ParserTextObserver observer;
    {
        std::lock_guard lock(parserTextMutex());
        observer = parserTextObserver();
    }
    if (observer) observer(text);
}

// What a document costs once read: its elements (each value, each dictionary key) and the bytes of its
// text and data. Sums saturate, so a hostile document cannot wrap them round.
struct Cost {
    std::uint64_t elements = 0;
    std::uint64_t bytes = 0;

    void add(const Cost& other) {
        elements = saturatingAdd(elements, other.elements);
        bytes = saturatingAdd(bytes, other.bytes);
    }
    bool within(const Limits& limits) const { return elements <= limits.elements && bytes <= limits.bytes; }

private:
    static std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
        return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                                 : a + b;
    }
};

// Binary property list: a header, objects, an offset table and a 32-byte trailer. Walks the references
// from the top object with an explicit stack, each object once; Malformed when too deep, cyclic or broken.
// Dictionary keys must be strings without NUL characters: libplist aborts on reading such a key.
// libplist copies an object at every reference to it, so three levels of arrays, each referring to the
// next a thousand times, make 3 KB a billion elements: every object's cost once expanded is summed from
// its children's, and the walk stops TooLarge as soon as one passes the limits.
class BinaryStructure {
public:
    BinaryStructure(const std::uint8_t* data, std::size_t size, Limits limits)
        : data_(data), size_(size), limits_(limits) {}

    Shape shape() {
        if (!readTrailer()) return Shape::Malformed;
        // Each object is referred to at least once in a document worth reading, so each costs an element.
        if (objectCount_ > limits_.elements) return Shape::TooLarge;
        Object top;
        if (!object(topObject_, top)) return Shape::Malformed;
        if (!isContainer(top)) return Shape::Acceptable;
        if (!refsFit(top)) return Shape::Malformed;
        state_.assign(objectCount_, Unvisited);
        keyChecked_.assign(objectCount_, 0);
        height_.assign(objectCount_, 0);
        cost_.assign(objectCount_, {});
        return walkFrom(topObject_, top) ? Shape::Acceptable : failure_;
    }

private:
    // An object's marker: kind in the high nibble, a count in the low one (15: an integer object follows).
    struct Object {
        std::uint8_t kind = 0;
        std::size_t contentAt = 0;
        std::uint64_t count = 0;
    };
    struct Frame {
        std::uint64_t index;
        Object info;
        std::uint64_t next;
    };
    enum : std::uint8_t { Unvisited, Open, Done };
    enum : std::uint8_t { kData = 0x4, kASCII = 0x5, kUTF16 = 0x6, kDictionary = 0xD };

    static bool isContainer(const Object& o) { return o.kind >= 0xA && o.kind <= 0xD; }
    static std::uint64_t refCount(const Object& o) { return o.kind == kDictionary ? o.count * 2 : o.count; }

    bool readTrailer() {
        if (size_ < 8 + 32) return false;
        const std::uint8_t* trailer = data_ + size_ - 32;
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        objectCount_ = readBigEndian(trailer + 8, 8);
        topObject_ = readBigEndian(trailer + 16, 8);
        tableOffset_ = readBigEndian(trailer + 24, 8);
        std::size_t end = size_ - 32;
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
        if (objectCount_ == 0 || topObject_ >= objectCount_ || tableOffset_ < 8 || tableOffset_ > end)
            return false;
        return objectCount_ <= (end - tableOffset_) / offsetSize_;
    }

    bool object(std::uint64_t index, Object& out) const {
        std::uint64_t offset = readBigEndian(data_ + tableOffset_ + index * offsetSize_, offsetSize_);
        if (offset < 8 || offset >= tableOffset_) return false;
        std::uint8_t marker = data_[offset];
        out.kind = marker >> 4;
        out.count = marker & 0xF;
        out.contentAt = std::size_t(offset) + 1;
        bool counted = (out.kind >= kData && out.kind <= kUTF16) || isContainer(out);
        if (counted && out.count == 0xF) {
            std::size_t at = out.contentAt;
            if (at >= tableOffset_ || (data_[at] >> 4) != 1) return false;
            std::size_t n = std::size_t(1) << (data_[at] & 0xF);
            if (n > 8 || at + 1 + n > tableOffset_) return false;
            out.count = readBigEndian(data_ + at + 1, n);
            out.contentAt = at + 1 + n;
        }
        return out.count <= size_;
    }

    bool refsFit(const Object& o) const { return refCount(o) <= (tableOffset_ - o.contentAt) / refSize_; }

    bool validKey(std::uint64_t index) {
        if (keyChecked_[index]) return true;
        Object key;
        if (!object(index, key) || (key.kind != kASCII && key.kind != kUTF16)) return false;
        std::size_t width = key.kind == kASCII ? 1 : 2;
        if (key.count > (tableOffset_ - key.contentAt) / width) return false;
        const std::uint8_t* text = data_ + key.contentAt;
        for (std::uint64_t i = 0; i < key.count; ++i) {
            if (width == 1 ? text[i] == 0 : (text[2 * i] == 0 && text[2 * i + 1] == 0)) return false;
        }
        keyChecked_[index] = 1;
        return true;
    }

    // One element, and the bytes its text or data takes once read (UTF-16 text as UTF-8).
    bool leafCost(const Object& o, Cost& out) const {
        out.elements = 1;
        if (o.kind < kData || o.kind > kUTF16) return true;
        std::size_t width = o.kind == kUTF16 ? 2 : 1;
        if (o.count > (tableOffset_ - o.contentAt) / width) return false;
        if (o.kind != kUTF16) {
            out.bytes = o.count;
            return true;
        }
        for (std::uint64_t i = 0; i < o.count; ++i) {
            auto unit = readBigEndian(data_ + o.contentAt + 2 * i, 2);
            out.bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : (unit >= 0xD800 && unit <= 0xDFFF) ? 2 : 3;
        }
        return true;
    }

    bool walkFrom(std::uint64_t topIndex, const Object& top) {
        std::vector<Frame> stack;
        open(topIndex);
        stack.push_back({topIndex, top, 0});
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next >= refCount(frame.info)) {
                std::uint64_t done = frame.index;
                state_[done] = Done;
                stack.pop_back();
                if (!stack.empty() && !addChild(stack.back().index, done)) return false;
                continue;
            }
            if (!visitNextChild(stack)) return false;
        }
        return true;
    }

    void open(std::uint64_t index) {
        state_[index] = Open;
        height_[index] = 1;
        cost_[index] = {1, 0};
    }

    // Takes the next reference of the frame on top; opens a frame for a container not yet seen.
    bool visitNextChild(std::vector<Frame>& stack) {
        Frame& frame = stack.back();
        std::uint64_t parent = frame.index;
        std::uint64_t child = readBigEndian(data_ + frame.info.contentAt + frame.next * refSize_, refSize_);
        bool isKey = frame.info.kind == kDictionary && frame.next < frame.info.count;
        ++frame.next;
        if (child >= objectCount_ || state_[child] == Open) return false;
        if (isKey && !validKey(child)) return false;
        if (state_[child] == Done) {
            if (int(stack.size()) + height_[child] > kMaxDepth) return false;
            return addChild(parent, child);
        }
        Object info;
        if (!object(child, info)) return false;
        if (!isContainer(info)) {
            if (!leafCost(info, cost_[child])) return false;
            state_[child] = Done;
            return addChild(parent, child);
        }
        if (int(stack.size()) + 1 > kMaxDepth || !refsFit(info)) return false;
        open(child);
        stack.push_back({child, info, 0});
        return true;
    }

    // Counts a finished child into its parent: its height, and its cost once more for every reference.
    bool addChild(std::uint64_t parent, std::uint64_t child) {
        height_[parent] = std::max(height_[parent], height_[child] + 1);
        cost_[parent].add(cost_[child]);
        if (cost_[parent].within(limits_)) return true;
        failure_ = Shape::TooLarge;
        return false;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    Limits limits_;
    std::size_t offsetSize_ = 0;
    std::size_t refSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t topObject_ = 0;
    std::uint64_t tableOffset_ = 0;
    std::vector<std::uint8_t> state_;
    std::vector<std::uint8_t> keyChecked_;
    std::vector<int> height_; // containers nested inside, counting itself
    std::vector<Cost> cost_;  // once expanded, counting itself
    Shape failure_ = Shape::Malformed;
};

std::optional<Value> fromNode(plist_t node, NullEncoding nulls, int depth) {
    if (!node || depth > kMaxDepth) return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        std::uint64_t u = 0;
        plist_get_uint_val(node, &u);
        return Value(std::int64_t(u)); // negative numbers come back in two's complement
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        std::uint64_t length = 0;
        const char* s = plist_get_string_ptr(node, &length);
        return Value(s ? std::string(s, std::size_t(length)) : std::string());
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* p = plist_get_data_ptr(node, &length);
        return Value(p ? Data(p, p + length) : Data());
    }
    case PLIST_DATE: {
        std::int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // libplist answers whole seconds truncated toward zero and the fraction without its sign.
        double fraction = std::abs(usec) / 1e6;
        double since2001 = sec < 0 ? sec - fraction : sec + fraction;
        return Value(Date{since2001 + kSecondsFrom1970To2001});
    }
    case PLIST_UID: {
        std::uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        if (nulls == NullEncoding::ArchiveReference && uid == 0) return Value();
        return Value(std::int64_t(uid));
    }
    case PLIST_ARRAY: {
        ValueArray array;
        array.reserve(plist_array_get_size(node));
        // Walked with an iterator: libplist finds an item by its index from the start of the array when the
        // binary reader built it, which made 100,000 items take ten seconds.
        plist_array_iter iter = nullptr;
        plist_array_new_iter(node, &iter);
        if (!iter) return std::nullopt;
        bool ok = true;
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, iter, &item);
            if (!item) break;
            auto value = fromNode(item, nulls, depth + 1);
            if (!value) {
                ok = false;
                break;
            }
            array.push_back(std::move(*value));
        }
        std::free(iter);
        if (!ok) return std::nullopt;
        return Value(std::move(array));
    }
    case PLIST_DICT: {
        ValueDictionary dictionary;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        if (!iter) return std::nullopt;
        bool ok = true;
        while (ok) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iter, &key, &item);
            if (!key) break;
            auto value = fromNode(item, nulls, depth + 1);
            if (value)
                dictionary[key] = std::move(*value);
            else
                ok = false;
            std::free(key);
        }
        std::free(iter);
        if (!ok) return std::nullopt;
        return Value(std::move(dictionary));
    }
    default:
        return std::nullopt;
    }
}

plist_t toNode(const Value& value, NullEncoding nulls, std::string& error) {
    switch (value.type()) {
    case Value::Type::Null:
        if (nulls == NullEncoding::ArchiveReference) return plist_new_uid(0);
        error = "null is not a property-list value";
        return nullptr;
    case Value::Type::Boolean:
        return plist_new_bool(value.asBool() ? 1 : 0);
    case Value::Type::Integer:
        return plist_new_uint(std::uint64_t(value.asInt()));
    case Value::Type::Real:
        return plist_new_real(value.asDouble());
    case Value::Type::String:
        return plist_new_string(value.string().c_str());
    case Value::Type::Data: {
        const Data& d = value.data();
        return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
    }
    case Value::Type::Date: {
        double since2001 = value.date().secondsSince1970 - kSecondsFrom1970To2001;
        double whole = std::trunc(since2001);
        if (!std::isfinite(since2001) || whole < std::numeric_limits<std::int32_t>::min() ||
            whole > std::numeric_limits<std::int32_t>::max()) {
            error = fmt::format("date {} is out of range", value.date().secondsSince1970);
            return nullptr;
        }
        auto usec = std::int32_t(std::lround((since2001 - whole) * 1e6));
        return plist_new_date(std::int32_t(whole), usec);
    }
    case Value::Type::Array: {
        PlistPtr array(plist_new_array());
        for (const auto& item : value.array()) {
            plist_t node = toNode(item, nulls, error);
            if (!node) return nullptr;
            plist_array_append_item(array.get(), node);
        }
        return array.release();
    }
    case Value::Type::Dictionary: {
        PlistPtr dictionary(plist_new_dict());
        for (const auto& [key, item] : value.dictionary()) {
            plist_t node = toNode(item, nulls, error);
            if (!node) return nullptr;
            plist_dict_set_item(dictionary.get(), key.c_str(), node);
        }
        return dictionary.release();
    }
    }
    return nullptr;
}

std::optional<Value> parse(const char* bytes, std::size_t size, NullEncoding nulls, Limits limits) {
    if (size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
        bytes += 3;
        size -= 3;
    }
    if (size == 0) {
        TLOG_ERROR("[PropertyList] Empty property list");
        return std::nullopt;
    }
    if (size > limits.bytes || size > std::numeric_limits<std::uint32_t>::max()) {
        TLOG_ERROR("[PropertyList] Property list too large: {} bytes, more than {}", size, limits.bytes);
        return std::nullopt;
    }
    plist_t root = nullptr;
    if (startsWith(bytes, size, "bplist00")) {
        Shape shape = BinaryStructure(reinterpret_cast<const std::uint8_t*>(bytes), size, limits).shape();
        if (shape == Shape::TooLarge) {
            TLOG_ERROR("[PropertyList] Binary property list of {} bytes expands past {} elements or {} bytes",
                       size, limits.elements, limits.bytes);
            return std::nullopt;
        }
        if (shape != Shape::Acceptable) {
            TLOG_ERROR("[PropertyList] Malformed binary property list ({} bytes)", size);
            return std::nullopt;
        }
        plist_from_bin(bytes, std::uint32_t(size), &root);
    } else {
        if (std::memchr(bytes, 0, size)) { // XML has no NUL characters; libplist would cut the text there
            TLOG_ERROR("[PropertyList] Malformed property list: NUL byte in XML text");
            return std::nullopt;
        }
        Shape shape = xmlShape(bytes, size, limits.elements);
        if (shape == Shape::TooDeep) {
            TLOG_ERROR("[PropertyList] Property list nested deeper than {} levels", kMaxDepth);
            return std::nullopt;
        }
        if (shape == Shape::TooLarge) {
            TLOG_ERROR("[PropertyList] Property list of {} bytes holds more than {} elements", size,
                       limits.elements);
            return std::nullopt;
        }
        // The parser gets a terminated copy: it must never look past the end of the caller's bytes.
        ParserText parserText(bytes, size);
        std::optional<std::string> text = parserText.build();
        if (!text) {
            TLOG_ERROR("[PropertyList] Malformed property list: {}", parserText.error());
            return std::nullopt;
        }
        if (text->size() > std::numeric_limits<std::uint32_t>::max()) {
            TLOG_ERROR("[PropertyList] Property list too large: {} bytes", size);
            return std::nullopt;
        }
        observeParserText(*text);
        plist_from_xml(text->c_str(), std::uint32_t(text->size()), &root);
    }
    PlistPtr holder(root);
    if (!root) {
        TLOG_ERROR("[PropertyList] Malformed property list ({} bytes)", size);
        return std::nullopt;
    }
    auto value = fromNode(root, nulls, 0);
    if (!value) TLOG_ERROR("[PropertyList] Unsupported property list content ({} bytes)", size);
    return value;
}

// JSON ------------------------------------------------------------------------------------------------

using Json = nlohmann::json;

// Builds values straight from the parser's events, with no JSON tree between, and counts elements as
// it goes: a document past the limits stops the parser at once.
class JsonBuilder {
public:
    explicit JsonBuilder(Limits limits) : limits_(limits) {}

    // The document, or empty with the reason in error().
    std::optional<Value> take() { return done_ ? std::optional<Value>(std::move(root_)) : std::nullopt; }
    const std::string& error() const { return error_; }

    bool null() { return add(Value()); }
    bool boolean(bool b) { return add(Value(b)); }
    bool number_integer(std::int64_t i) { return add(Value(i)); }
    bool number_unsigned(std::uint64_t u) {
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return add(Value(double(u)));
        return add(Value(std::int64_t(u)));
    }
    bool number_float(double d, const std::string& text) {
        if (!std::isfinite(d)) return fail(fmt::format("Malformed JSON: number overflow parsing '{}'", text));
        return add(Value(d));
    }
    bool string(std::string& s) { return add(Value(std::move(s))); }
    bool binary(Json::binary_t&) { return fail("Malformed JSON: binary value"); }
    bool start_object(std::size_t) { return open(Value(ValueDictionary{})); }
    bool start_array(std::size_t) { return open(Value(ValueArray{})); }
    bool key(std::string& k) {
        keys_.back() = std::move(k);
        return count();
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        return fail(fmt::format("Malformed JSON: {}", e.what()));
    }

private:
    bool fail(std::string why) {
        error_ = std::move(why);
        return false;
    }

    bool count() {
        if (++elements_ <= limits_.elements) return true;
        return fail(fmt::format("JSON holds more than {} elements", limits_.elements));
    }

    bool add(Value value) {
        if (!count()) return false;
        if (open_.size() > std::size_t(kMaxDepth))
            return fail(fmt::format("JSON nested deeper than {} levels", kMaxDepth));
        if (open_.empty()) {
            root_ = std::move(value);
            done_ = true;
        } else if (open_.back().isArray()) {
            open_.back().mutableArray().push_back(std::move(value));
        } else {
            open_.back().mutableDictionary()[keys_.back()] = std::move(value); // the last of equal keys wins
        }
        return true;
    }

    // A container counts once it is closed and added to its parent.
    bool open(Value container) {
        if (open_.size() > std::size_t(kMaxDepth))
            return fail(fmt::format("JSON nested deeper than {} levels", kMaxDepth));
        open_.push_back(std::move(container));
        keys_.emplace_back();
        return true;
    }

    bool close() {
        Value container = std::move(open_.back());
        open_.pop_back();
        keys_.pop_back();
        return add(std::move(container));
    }

    Limits limits_;
    std::size_t elements_ = 0;
    std::vector<Value> open_;       // the containers being filled, outermost first
    std::vector<std::string> keys_; // the key of each open dictionary's next value
    Value root_;
    bool done_ = false;
    std::string error_;
};

std::string base64(const Data& data) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    if (i < data.size()) {
        std::uint32_t n = data[i] << 16;
        if (i + 1 < data.size()) n |= data[i + 1] << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < data.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

Json toJsonNode(const Value& value) {
    switch (value.type()) {
    case Value::Type::Null:
        return nullptr;
    case Value::Type::Boolean:
        return value.asBool();
    case Value::Type::Integer:
        return value.asInt();
    case Value::Type::Real:
        return value.asDouble();
    case Value::Type::String:
        return value.string();
    case Value::Type::Data:
        return base64(value.data());
    case Value::Type::Date:
        return value.date().secondsSince1970;
    case Value::Type::Array: {
        Json array = Json::array();
        for (const auto& item : value.array())
            array.push_back(toJsonNode(item));
        return array;
    }
    case Value::Type::Dictionary: {
        Json object = Json::object();
        for (const auto& [key, item] : value.dictionary())
            object[key] = toJsonNode(item);
        return object;
    }
    }
    return nullptr;
}

// Strings tables ------------------------------------------------------------------------------------

bool isHighSurrogate(std::uint32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(std::uint32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

std::optional<std::string> utf16ToUtf8(const std::uint8_t* p, std::size_t size, bool bigEndian) {
    if (size % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(size);
    auto unit = [&](std::size_t i) -> std::uint32_t {
        return bigEndian ? (p[i] << 8) | p[i + 1] : (p[i + 1] << 8) | p[i];
    };
    for (std::size_t i = 0; i < size; i += 2) {
        std::uint32_t u = unit(i);
        if (isHighSurrogate(u) && i + 2 < size && isLowSurrogate(unit(i + 2))) {
            UTF8::append(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 2) - 0xDC00));
            i += 2;
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            return std::nullopt;
        } else {
            UTF8::append(out, u);
        }
    }
    return out;
}

// The old-style text: "key" = "value"; pairs, /* */ and // comments, unquoted words, C-like escapes.
class StringsParser {
public:
    explicit StringsParser(const std::string& text) : s_(text) {}

    std::optional<ValueDictionary> parse() {
        ValueDictionary table;
        for (;;) {
            if (!skipSpace()) return fail("unterminated comment");
            if (at_ >= s_.size()) return table;
            auto key = word();
            if (!key) return std::nullopt;
            if (!skipSpace()) return fail("unterminated comment");
            // A key and its value are two elements, as in a property list dictionary.
            if (2 * (table.size() + 1) > kMaxElements) return fail("more entries than a table may hold");
            if (peek() == ';') { // a lone key stands for itself
                ++at_;
                table[*key] = Value(*key);
                continue;
            }
            if (peek() != '=') return fail("expected '='");
            ++at_;
            if (!skipSpace()) return fail("unterminated comment");
            auto value = word();
            if (!value) return std::nullopt;
            if (!skipSpace()) return fail("unterminated comment");
            if (peek() != ';') return fail("expected ';'");
            ++at_;
            table[*key] = Value(std::move(*value));
        }
    }

    const std::string& error() const { return error_; }
    std::size_t line() const {
        std::size_t n = 1;
        for (std::size_t i = 0; i < at_ && i < s_.size(); ++i)
            n += s_[i] == '\n';
        return n;
    }

private:
    char peek() const { return at_ < s_.size() ? s_[at_] : '\0'; }

    std::nullopt_t fail(const char* why) {
        error_ = why;
        return std::nullopt;
    }

    bool skipSpace() {
        while (at_ < s_.size()) {
            char c = s_[at_];
            if (std::isspace((unsigned char)c)) {
                ++at_;
            } else if (s_.compare(at_, 2, "/*") == 0) {
                auto end = s_.find("*/", at_ + 2);
                if (end == std::string::npos) return false;
                at_ = end + 2;
            } else if (s_.compare(at_, 2, "//") == 0) {
                auto end = s_.find('\n', at_);
                at_ = end == std::string::npos ? s_.size() : end + 1;
            } else {
                break;
            }
        }
        return true;
    }

    static bool isWordChar(char c) {
        return std::isalnum((unsigned char)c) || c == '_' || c == '$' || c == '+' || c == '/' || c == ':' ||
               c == '.' || c == '-';
    }

    std::optional<std::string> word() {
        if (peek() == '"' || peek() == '\'') return quoted();
        std::size_t start = at_;
        while (at_ < s_.size() && isWordChar(s_[at_]))
            ++at_;
        if (at_ == start) return fail("expected a string");
        return s_.substr(start, at_ - start);
    }

    std::optional<std::uint32_t> hexUnit() {
        std::uint32_t u = 0;
        int digits = 0;
        while (digits < 4 && at_ < s_.size() && std::isxdigit((unsigned char)s_[at_])) {
            char c = s_[at_++];
            u = u * 16 +
                std::uint32_t(std::isdigit((unsigned char)c) ? c - '0' : (std::tolower(c) - 'a' + 10));
            ++digits;
        }
        if (digits == 0) return std::nullopt;
        return u;
    }

    std::optional<std::string> quoted() {
        char quote = s_[at_++];
        std::string out;
        while (at_ < s_.size()) {
            char c = s_[at_++];
            if (c == quote) return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= s_.size()) break;
            char e = s_[at_++];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'v':
                out += '\v';
                break;
            case 'U':
            case 'u': {
                auto u = hexUnit();
                if (!u) return fail("bad \\U escape");
                std::uint32_t cp = *u;
                if (isHighSurrogate(cp) &&
                    (s_.compare(at_, 2, "\\U") == 0 || s_.compare(at_, 2, "\\u") == 0)) {
                    std::size_t save = at_;
                    at_ += 2;
                    auto low = hexUnit();
                    if (low && isLowSurrogate(*low)) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
                    } else {
                        at_ = save;
                    }
                }
                if (isHighSurrogate(cp) || isLowSurrogate(cp)) cp = 0xFFFD;
                UTF8::append(out, cp);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    std::uint32_t v = std::uint32_t(e - '0');
                    for (int n = 1; n < 3 && at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '7'; ++n)
                        v = v * 8 + std::uint32_t(s_[at_++] - '0');
                    UTF8::append(out, v & 0xFF);
                } else {
                    out += e; // \" \\ \' and anything else stand for themselves
                }
            }
        }
        return fail("unterminated string");
    }

    const std::string& s_;
    std::size_t at_ = 0;
    std::string error_;
};

// Writing ---------------------------------------------------------------------------------------------

// A value's cost as its readers count it (see Cost): each value and each key one element.
void addValueCost(const Value& value, Cost& cost) {
    cost.add({1, value.isString() ? value.string().size() : value.isData() ? value.data().size() : 0});
    for (const auto& item : value.array())
        addValueCost(item, cost);
    for (const auto& [key, item] : value.dictionary()) {
        cost.add({1, key.size()});
        addValueCost(item, cost);
    }
}

// Empty, with the reason in `error`, when the document of `encodedBytes` bytes made from `value` would be
// refused by a reader held to `limits`: a writer must not replace a file with one its reader refuses.
bool readerAccepts(const Value& value, std::size_t encodedBytes, Limits limits, std::string& error) {
    Cost cost;
    addValueCost(value, cost);
    cost.bytes = std::max<std::uint64_t>(cost.bytes, encodedBytes);
    if (cost.within(limits)) return true;
    error = fmt::format("{} bytes and {} elements, more than its reader takes ({} bytes, {} elements)",
                        cost.bytes, cost.elements, limits.bytes, limits.elements);
    return false;
}

// libplist escapes "<" and "&" alone, but "]]>" may not stand in XML text either: libxml2 and plistlib refuse
// the document. libplist's XML holds it only inside the text of a string or key.
void escapeCDATAEnds(std::string& xml) {
    for (std::size_t at = xml.find("]]>"); at != std::string::npos; at = xml.find("]]>", at + 2))
        xml.replace(at + 2, 1, "&gt;");
}

std::string xmlText(const Value& value, Limits limits, std::string& error) {
    // libplist writes any byte as it is, so a control character or a lone surrogate made a file that no
    // reader takes, this one included: such a value is refused rather than written.
    if (error = textXMLCannotHold(value); !error.empty()) return {};
    PlistPtr root(toNode(value, NullEncoding::Reject, error));
    if (!root) return {};
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    if (!xml) {
        error = "XML conversion failed";
        return {};
    }
    std::string out(xml, length);
    plist_to_xml_free(xml);
    escapeCDATAEnds(out);
    if (!readerAccepts(value, out.size(), limits, error)) return {};
    return out;
}

Data binaryData(const Value& value, NullEncoding nulls, Limits limits, std::string& error) {
    PlistPtr root(toNode(value, nulls, error));
    if (!root) return {};
    char* bin = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root.get(), &bin, &length);
    if (!bin) {
        error = "binary conversion failed";
        return {};
    }
    Data out(bin, bin + length);
    plist_to_bin_free(bin);
    if (!readerAccepts(value, out.size(), limits, error)) return {};
    return out;
}

} // namespace

std::string textXMLCannotHold(const Value& value) {
    if (value.isString()) {
        if (std::string why = firstNonXMLCharacter(value.string()); !why.empty())
            return "a string holds " + why;
    }
    for (const auto& item : value.array()) {
        if (std::string why = textXMLCannotHold(item); !why.empty()) return why;
    }
    for (const auto& [key, item] : value.dictionary()) {
        if (std::string why = firstNonXMLCharacter(key); !why.empty()) return "a key holds " + why;
        if (std::string why = textXMLCannotHold(item); !why.empty()) return why;
    }
    return {};
}

void setParserTextObserverForTesting(ParserTextObserver observer) {
    std::lock_guard lock(parserTextMutex());
    parserTextObserver() = std::move(observer);
}

std::optional<Value> fromXML(const std::string& text, Limits limits) {
    return parse(text.data(), text.size(), NullEncoding::Reject, limits);
}

std::optional<Value> fromData(const Data& bytes, NullEncoding nulls, Limits limits) {
    return parse(reinterpret_cast<const char*>(bytes.data()), bytes.size(), nulls, limits);
}

std::string toXML(const Value& value, Limits limits) {
    std::string error;
    std::string xml = xmlText(value, limits, error);
    if (xml.empty()) TLOG_ERROR("[PropertyList] Cannot write property list: {}", error);
    return xml;
}

Data toBinary(const Value& value, NullEncoding nulls, Limits limits) {
    std::string error;
    Data bytes = binaryData(value, nulls, limits, error);
    if (bytes.empty()) TLOG_ERROR("[PropertyList] Cannot write property list: {}", error);
    return bytes;
}

std::optional<Value> fromJSON(const std::string& text, Limits limits, std::string* error) {
    auto refuse = [&](std::string why) -> std::optional<Value> {
        if (error) {
            *error = std::move(why);
        } else {
            TLOG_ERROR("[PropertyList] {}", why);
        }
        return std::nullopt;
    };
    if (text.size() > limits.bytes)
        return refuse(fmt::format("JSON too large: {} bytes, more than {}", text.size(), limits.bytes));
    JsonBuilder builder(limits);
    try {
        if (!Json::sax_parse(text, &builder)) return refuse(builder.error());
    } catch (const std::exception& e) {
        return refuse(fmt::format("Malformed JSON: {}", e.what()));
    }
    return builder.take();
}

std::string toJSON(const Value& value, bool pretty) {
    try {
        // Text that is not UTF-8 is written with replacement characters rather than refused.
        return toJsonNode(value).dump(pretty ? 2 : -1, ' ', false, Json::error_handler_t::replace);
    } catch (const std::exception& e) {
        TLOG_ERROR("[PropertyList] Cannot write JSON: {}", e.what());
        return {};
    }
}

std::string toJSON(const Value& value, bool pretty, Limits limits) {
    std::string json = toJSON(value, pretty);
    std::string error;
    if (json.empty() || readerAccepts(value, json.size(), limits, error)) return json;
    TLOG_ERROR("[PropertyList] Cannot write JSON: {}", error);
    return {};
}

std::optional<Value> readFile(const std::string& path, std::size_t maxBytes) {
    std::string reason;
    auto bytes = FileSystem::readFile(path, maxBytes, &reason);
    if (!bytes) {
        TLOG_ERROR("[PropertyList] Cannot read file[{}]: {}", path, reason);
        return std::nullopt;
    }
    auto value = fromData(*bytes, NullEncoding::Reject, Limits{maxBytes});
    if (!value) TLOG_ERROR("[PropertyList] File[{}] is no property list", path);
    return value;
}

std::optional<Value> readJSONFile(const std::string& path, std::size_t maxBytes) {
    std::string reason;
    auto text = FileSystem::readTextFile(path, maxBytes, &reason);
    if (!text) {
        TLOG_ERROR("[PropertyList] Cannot read file[{}]: {}", path, reason);
        return std::nullopt;
    }
    std::string error;
    auto value = fromJSON(*text, Limits{maxBytes}, &error);
    if (!value) TLOG_ERROR("[PropertyList] File[{}] is no JSON: {}", path, error);
    return value;
}

std::optional<Value> fromStrings(const Data& bytes) {
    const std::uint8_t* p = bytes.data();
    std::size_t size = bytes.size();
    std::string text;
    if (size >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) {
        auto utf8 = utf16ToUtf8(p + 2, size - 2, p[0] == 0xFE);
        if (!utf8) {
            TLOG_ERROR("[PropertyList] Strings table is no valid UTF-16");
            return std::nullopt;
        }
        text = std::move(*utf8);
    } else {
        text.assign(reinterpret_cast<const char*>(p), size);
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    }

    auto first = text.find_first_not_of(" \t\r\n");
    bool plist = text.compare(0, 8, "bplist00") == 0 ||
                 (first != std::string::npos && text.compare(first, 2, "<?") == 0) ||
                 (first != std::string::npos && text.compare(first, 2, "<!") == 0) ||
                 (first != std::string::npos && text.compare(first, 6, "<plist") == 0);
    if (plist) {
        auto value = parse(text.data(), text.size(), NullEncoding::Reject, Limits{});
        if (!value) return std::nullopt;
        if (!value->isDictionary()) {
            TLOG_ERROR("[PropertyList] Strings table is no dictionary");
            return std::nullopt;
        }
        for (const auto& [key, item] : value->dictionary()) {
            if (!item.isString()) {
                TLOG_ERROR("[PropertyList] Strings table entry[{}] is no string", key);
                return std::nullopt;
            }
        }
        return value;
    }

    StringsParser parser(text);
    auto table = parser.parse();
    if (!table) {
        TLOG_ERROR("[PropertyList] Malformed strings table at line {}: {}", parser.line(), parser.error());
        return std::nullopt;
    }
    return Value(std::move(*table));
}

bool writeXMLFile(const std::string& path, const Value& value, Limits limits) {
    std::string error;
    std::string xml = xmlText(value, limits, error);
    if (xml.empty()) {
        TLOG_ERROR("[PropertyList] File[{}] not written, it keeps what it held: {}", path, error);
        return false;
    }
    if (!FileSystem::writeFileAtomically(path, xml)) {
        TLOG_ERROR("[PropertyList] Write file[{}] failed", path);
        return false;
    }
    return true;
}

bool writeJSONFile(const std::string& path, const Value& value, Limits limits) {
    std::string json = toJSON(value, true);
    if (json.empty()) return false;
    std::string error;
    if (!readerAccepts(value, json.size(), limits, error)) {
        TLOG_ERROR("[PropertyList] File[{}] not written, it keeps what it held: {}", path, error);
        return false;
    }
    if (!FileSystem::writeFileAtomically(path, json)) {
        TLOG_ERROR("[PropertyList] Write file[{}] failed", path);
        return false;
    }
    return true;
}

bool writeFile(const std::string& path, const Value& value, Limits limits, std::string* error) {
    auto refuse = [&](std::string why) {
        if (error) {
            *error = std::move(why);
        } else {
            TLOG_ERROR("[PropertyList] {}", why);
        }
        return false;
    };
    std::string why;
    bool written = false;
    if (std::string xml = xmlText(value, limits, why); !xml.empty()) {
        written = FileSystem::writeFileAtomically(path, xml);
    } else if (Data binary = binaryData(value, NullEncoding::Reject, limits, why); !binary.empty()) {
        written = FileSystem::writeFileAtomically(path, binary);
    } else {
        return refuse(fmt::format("File[{}] not written, it keeps what it held: {}", path, why));
    }
    if (!written) return refuse(fmt::format("Write file[{}] failed", path));
    return true;
}

} // namespace PropertyList
