#pragma once
// Reading and writing property-list values: XML and binary property lists through libplist,
// JSON through nlohmann/json. Bad input gives a logged error and an empty result.

#include "platform/core/Value.h"

#include <cstddef>
#include <optional>
#include <string>

namespace PropertyList {

// Plain property lists cannot hold null: writing one fails. Keyed archives keep null as the archiver's
// reference to nil (a UID of 0), which reads back as null.
enum class NullEncoding { Reject, ArchiveReference };

// Nesting deeper than this is refused on reading, so hostile input cannot exhaust the stack.
constexpr int kMaxDepth = 512;

std::optional<Value> fromXML(const std::string& text); // XML or binary property list
std::optional<Value> fromData(const Data& bytes, NullEncoding nulls = NullEncoding::Reject); // XML or binary
// Empty on failure (a null inside, a date out of range), with a logged error.
std::string toXML(const Value& value);
Data toBinary(const Value& value, NullEncoding nulls = NullEncoding::Reject);
std::optional<Value> fromJSON(const std::string& text);      // null in JSON becomes a null Value
std::string toJSON(const Value& value, bool pretty = false); // data as base64, dates as seconds

// The largest property-list or JSON file read: settings, tables and stores of a few hundred kilobytes at
// most.
constexpr std::size_t kMaxFileSize = std::size_t(16) << 20;

// A file above `maxBytes` is refused unread, with one logged error, as is one that does not parse.
std::optional<Value> readFile(const std::string& path, std::size_t maxBytes = kMaxFileSize); // XML or binary
std::optional<Value> readJSONFile(const std::string& path, std::size_t maxBytes = kMaxFileSize);
// A strings table: an XML or binary property list dictionary, or the old-style text ("key" = "value";)
// in UTF-8 or UTF-16 with a byte-order mark. A dictionary of strings.
std::optional<Value> fromStrings(const Data& bytes);
// Atomic: a temporary file beside the target, then a rename.
bool writeXMLFile(const std::string& path, const Value& value);
bool writeJSONFile(const std::string& path, const Value& value);

} // namespace PropertyList
