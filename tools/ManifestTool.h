// What the bundle generators share: the command line `TOOL --out DIR [--record FILE] MANIFEST.json...`,
// reading each manifest's list with every mistake named by manifest and item, the check that no file is made
// twice, and writing into DIR with the record. Header-only: each tool is one program.
//
//   int main(int argc, char** argv) {
//       return ManifestTool::run({"soundgen", "sounds", "sound"}, argc, argv, readSound, filesOf,
//                                writeSound);
//   }
#pragma once

#include "BuildRecord.h"
#include "platform/core/FileSystem.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ManifestTool {

using json = nlohmann::json;

// An authoring mistake in one item of a manifest; caught where the item is read.
struct BadItem {
    std::string message;
};

[[noreturn]] inline void fail(std::string message) {
    throw BadItem{std::move(message)};
}

inline double readNumber(const json& value, const std::string& key, double min, double max) {
    if (!value.is_number()) fail(fmt::format("\"{}\" must be a number", key));
    const double v = value.get<double>();
    if (!std::isfinite(v) || v < min || v > max)
        fail(fmt::format("\"{}\" is {}, outside {}...{}", key, v, min, max));
    return v;
}

// Every key of the object is in one of the two sets.
inline void checkKeys(const json& object, const std::set<std::string>& a,
                      const std::set<std::string>& b = {}) {
    for (const auto& item : object.items())
        if (!a.count(item.key()) && !b.count(item.key())) fail(fmt::format("unknown key \"{}\"", item.key()));
}

// Names a tool's messages take: "artgen", the manifest's list "images", and one item of it, "entry".
struct Names {
    const char* tool;
    const char* list;
    const char* item;
};

struct Arguments {
    std::string outDir;
    std::string record;
    std::vector<std::string> manifests;
};

// Empty, with the usage printed, when the command line is not the tool's.
inline std::optional<Arguments> readArguments(const char* tool, int argc, char** argv) {
    Arguments args;
    bool ok = true;
    for (int i = 1; ok && i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" || arg == "--record") {
            if (i + 1 >= argc)
                ok = false;
            else
                (arg == "--out" ? args.outDir : args.record) = argv[++i];
        } else if (arg.starts_with("--")) {
            ok = false;
        } else {
            args.manifests.push_back(arg);
        }
    }
    if (ok && !args.outDir.empty() && !args.manifests.empty()) return args;
    std::fprintf(stderr, "usage: %s --out DIR [--record FILE] MANIFEST.json...\n", tool);
    return std::nullopt;
}

// Appends the items of one manifest, each with its `where` ("m.json, entry 3 (a.png)") for later messages.
// Every bad item is reported, not only the first; false if there was any.
template <class Item, class ReadItem>
bool readManifest(const Names& names, const std::string& path, ReadItem readItem, std::vector<Item>& items) {
    const auto text = FileSystem::readTextFile(path);
    if (!text) {
        std::fprintf(stderr, "%s: %s: cannot read the manifest\n", names.tool, path.c_str());
        return false;
    }
    const json root = json::parse(*text, nullptr, false);
    if (root.is_discarded()) {
        std::fprintf(stderr, "%s: %s: not valid JSON\n", names.tool, path.c_str());
        return false;
    }
    if (!root.is_object() || !root.contains(names.list) || !root[names.list].is_array()) {
        std::fprintf(stderr, "%s: %s: the manifest must be an object with an \"%s\" list\n", names.tool,
                     path.c_str(), names.list);
        return false;
    }
    bool ok = true;
    for (const auto& item : root.items()) {
        if (item.key() != names.list && item.key() != "comment") {
            std::fprintf(stderr, "%s: %s: unknown key \"%s\"\n", names.tool, path.c_str(),
                         item.key().c_str());
            ok = false;
        }
    }
    const json& list = root[names.list];
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string where = fmt::format("{}, {} {}", path, names.item, i);
        if (list[i].is_object() && list[i].contains("file") && list[i]["file"].is_string())
            where += fmt::format(" ({})", list[i]["file"].get<std::string>());
        try {
            Item item = readItem(list[i]);
            item.where = where;
            items.push_back(std::move(item));
        } catch (const BadItem& e) {
            std::fprintf(stderr, "%s: %s: %s\n", names.tool, where.c_str(), e.message.c_str());
            ok = false;
        } catch (const json::exception& e) {
            std::fprintf(stderr, "%s: %s: %s\n", names.tool, where.c_str(), e.what());
            ok = false;
        }
    }
    return ok;
}

// Reads every manifest and, only when all are good and no file is made by two items, makes the files in
// order: `filesOf(item)` lists an item's files as (name, detail) pairs and `make(item, name, detail, outDir)`
// writes one. Exit status 0, 1 for a mistake or a failed write, 2 for a wrong command line.
template <class Item, class FilesOf, class Make>
int generate(const Names& names, const Arguments& args, Item (*readItem)(const json&), FilesOf filesOf,
             Make make) {
    std::vector<Item> items;
    bool ok = true;
    for (const std::string& manifest : args.manifests)
        ok = readManifest(names, manifest, readItem, items) && ok;
    std::map<std::string, std::string> owners; // file name -> the item that makes it
    for (const Item& item : items)
        for (const auto& [file, detail] : filesOf(item)) {
            const auto [it, added] = owners.emplace(file, item.where);
            if (!added) {
                std::fprintf(stderr, "%s: %s: %s is also made by %s\n", names.tool, item.where.c_str(),
                             file.c_str(), it->second.c_str());
                ok = false;
            }
        }
    if (!ok) return 1;

    if (!FileSystem::createDirectories(args.outDir)) {
        std::fprintf(stderr, "%s: cannot create %s\n", names.tool, args.outDir.c_str());
        return 1;
    }
    std::set<std::string> made;
    for (const Item& item : items)
        for (const auto& [file, detail] : filesOf(item)) {
            if (!make(item, file, detail, args.outDir)) return 1;
            made.insert(file);
        }
    if (!args.record.empty() && !BuildRecord::update(names.tool, args.record, args.outDir, made)) return 1;
    return 0;
}

template <class Item, class FilesOf, class Make>
int run(const Names& names, int argc, char** argv, Item (*readItem)(const json&), FilesOf filesOf,
        Make make) {
    try {
        const auto args = readArguments(names.tool, argc, argv);
        if (!args) return 2;
        return generate(names, *args, readItem, filesOf, make);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", names.tool, e.what());
        return 1;
    }
}

} // namespace ManifestTool
