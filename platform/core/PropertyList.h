#pragma once
// Reading and writing property-list values: XML and binary property lists through libplist,
// JSON through nlohmann/json. Bad input gives a logged error and an empty result.

#include "platform/core/Value.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace PropertyList {

// Plain property lists cannot hold null: writing one fails. Keyed archives keep null as the archiver's
// reference to nil (a UID of 0), which reads back as null.
enum class NullEncoding { Reject, ArchiveReference };

// Nesting deeper than this is refused on reading, so hostile input cannot exhaust the stack.
constexpr int kMaxDepth = 512;

// The largest property-list or JSON file read: settings, tables and stores of a few hundred kilobytes at
// most.
constexpr std::size_t kMaxFileSize = std::size_t(16) << 20;
// The most elements one document may hold: every value, and every dictionary key, counts one. The largest
// bundle table holds 30,000. A document is counted before any value is built (XML by a scan of its tags,
// binary by a walk of its references, where an object referenced twice counts twice, JSON as the parser
// goes), so tiny elements cannot cost fifty times their bytes: 16 MB of `<true/>` (2.3 million elements)
// once took 800 MB; 100,000 take under 40 MB and half a second, and a 16 MB file of text about 60 MB.
constexpr std::size_t kMaxElements = 100'000;

// What a reader accepts of one document; more is refused with one logged line. Writing refuses, with one
// logged line and no output, a document its reader would refuse, so a rewrite never loses its file.
struct Limits {
    std::size_t bytes = kMaxFileSize; // the file; for binary also its text and data once expanded
    std::size_t elements = kMaxElements;
};

std::optional<Value> fromXML(const std::string& text, Limits limits = {}); // XML or binary property list
std::optional<Value> fromData(const Data& bytes, NullEncoding nulls = NullEncoding::Reject,
                              Limits limits = {}); // XML or binary
// Empty on failure (a null inside, a date out of range, past the limits, text XML cannot hold), with a
// logged error.
std::string toXML(const Value& value, Limits limits = {});
// Empty when XML can hold every string and key of the value; else the first text it cannot hold and why:
// bytes that are no UTF-8 (a lone surrogate among them) or a character XML does not allow (a control
// character but tab, line feed and carriage return; U+FFFE, U+FFFF). XML readers refuse them written and
// referenced alike, so the XML reader here refuses a document that holds them, and toXML such a value.
std::string textXMLCannotHold(const Value& value);
Data toBinary(const Value& value, NullEncoding nulls = NullEncoding::Reject, Limits limits = {});
// Null in JSON becomes a null Value. Given `error`, a refusal is told there rather than logged.
std::optional<Value> fromJSON(const std::string& text, Limits limits = {}, std::string* error = nullptr);
std::string toJSON(const Value& value, bool pretty = false); // data as base64, dates as seconds
// The same held to the limits of the text's reader: empty, with a logged error, when it would refuse it.
std::string toJSON(const Value& value, bool pretty, Limits limits);

// A file above `maxBytes` is refused unread, with one logged error, as is one that does not parse.
std::optional<Value> readFile(const std::string& path, std::size_t maxBytes = kMaxFileSize); // XML or binary
std::optional<Value> readJSONFile(const std::string& path, std::size_t maxBytes = kMaxFileSize);
// A strings table: an XML or binary property list dictionary, or the old-style text ("key" = "value";)
// in UTF-8 or UTF-16 with a byte-order mark. A dictionary of strings.
std::optional<Value> fromStrings(const Data& bytes);
// Atomic: a temporary file beside the target, then a rename. A document past `limits` (those of the
// file's reader) is not written and the old file stays.
bool writeXMLFile(const std::string& path, const Value& value, Limits limits = {});
bool writeJSONFile(const std::string& path, const Value& value, Limits limits = {});
// The same as XML while XML holds it and its reader takes that, else as a binary property list, which holds
// any text, and the same document in about three quarters of the bytes: a file read in binary near the limit
// is written back. Given `error`, a refusal is told there rather than logged.
bool writeFile(const std::string& path, const Value& value, Limits limits = {}, std::string* error = nullptr);

// Tests see the text the XML reader hands to libplist, on the reading thread: every reference decoded but
// "&lt;" and "&amp;" in keys and strings, and long runs of those cut by empty comments. nullptr removes it.
using ParserTextObserver = std::function<void(std::string_view text)>;
void setParserTextObserverForTesting(ParserTextObserver observer);

} // namespace PropertyList
