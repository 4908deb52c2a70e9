// Encrypts and decrypts files in the resource container format. The build uses it to lay out the
// bundle's "Material" folder and the encrypted shader sources.
//
//   tavikcrypt encrypt IN OUT [--password P | --settings Settings.plist]
//   tavikcrypt decrypt IN OUT [--password P | --settings Settings.plist]
//   tavikcrypt encrypt-dir SRC DST [--prefix en-glsl-] [--password P | --settings Settings.plist]
//
// Without --password the password is the settings file's "ResourcePassword".

#include "platform/core/FileSystem.h"
#include "platform/core/PasswordCryptor.h"
#include "platform/core/PropertyList.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// Returns 2 so that main can pass it straight on as the exit status, which tells a malformed
// command line from a failed operation, which exits with 1.
int usage() {
    std::fprintf(stderr,
                 "usage: tavikcrypt encrypt|decrypt IN OUT [--password P | --settings Settings.plist]\n"
                 "       tavikcrypt encrypt-dir SRC DST [--prefix PREFIX] [--password P | --settings "
                 "Settings.plist]\n");
    return 2;
}

// The password and settings are optionals so that "not given" differs from "given but empty". For
// the prefix the two mean the same: names stay as they are.
struct Options {
    std::string command;
    std::vector<std::string> paths;
    std::optional<std::string> password;
    std::optional<std::string> settings;
    std::string prefix;
};

// Options may stand before, between or after the positional words: "--prefix en-glsl- encrypt-dir
// a b" and "encrypt-dir a b --prefix en-glsl-" parse alike. The first word that is neither an
// option nor its value becomes the command, the others become paths. A repeated option keeps its
// last value.
std::optional<Options> parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Captures i by reference, so taking a value also moves the loop past it; otherwise the
        // value would be read again as a command or path.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (arg == "--password" || arg == "--settings" || arg == "--prefix") {
            auto v = value();
            if (!v) return std::nullopt;
            if (arg == "--password")
                options.password = *v;
            else if (arg == "--settings")
                options.settings = *v;
            else
                options.prefix = *v;
        } else if (options.command.empty()) {
            options.command = arg;
        } else {
            options.paths.push_back(arg);
        }
    }
    if (options.paths.size() != 2) return std::nullopt;
    if (options.command != "encrypt" && options.command != "decrypt" && options.command != "encrypt-dir")
        return std::nullopt;
    return options;
}

// A given password wins, and the settings file is then not even opened. Each failure prints its
// own message before returning nullopt, so main only has to exit.
std::optional<std::string> resolvePassword(const Options& options) {
    if (options.password) return options.password;
    if (!options.settings) {
        std::fprintf(stderr, "tavikcrypt: no password: give --password or --settings\n");
        return std::nullopt;
    }
    auto settings = PropertyList::readFile(*options.settings);
    // The order matters: the file must have been read before it is dereferenced, and be a
    // dictionary before the key is looked up.
    if (!settings || !settings->isDictionary() || !(*settings)["ResourcePassword"].isString()) {
        std::fprintf(stderr, "tavikcrypt: %s has no string \"ResourcePassword\"\n",
                     options.settings->c_str());
        return std::nullopt;
    }
    return (*settings)["ResourcePassword"].string();
}

bool encryptFile(const std::string& in, const std::string& out, const std::string& password) {
    // The limit leaves kMinimumSize bytes free below kMaximumSize, so the input plus that much
    // still fits the largest container.
    auto plain = FileSystem::readFile(in, PasswordCryptor::kMaximumSize - PasswordCryptor::kMinimumSize);
    if (!plain) {
        std::fprintf(stderr, "tavikcrypt: cannot read %s\n", in.c_str());
        return false;
    }
    Data container = PasswordCryptor::encrypt(*plain, password);
    // An empty result means that encryption failed. It is caught before the write, so OUT is not
    // replaced with an empty file.
    if (container.empty()) {
        std::fprintf(stderr, "tavikcrypt: cannot encrypt %s\n", in.c_str());
        return false;
    }
    if (!FileSystem::writeFileAtomically(out, container)) {
        std::fprintf(stderr, "tavikcrypt: cannot write %s\n", out.c_str());
        return false;
    }
    return true;
}

bool decryptFile(const std::string& in, const std::string& out, const std::string& password) {
    // Streamed: a container of any size decrypts in a few hundred kilobytes, and OUT appears only when the
    // container proved whole.
    std::string error;
    if (!PasswordCryptor::decryptFile(in, out, password, &error)) {
        std::fprintf(stderr, "tavikcrypt: cannot decrypt %s: %s\n", in.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Every regular, non-hidden file at the top of SRC, in name order.
bool encryptFolder(const std::string& source, const std::string& destination, const std::string& prefix,
                   const std::string& password) {
    // The prefix is glued to the front of each file name, so one with a directory part would send
    // the output outside DST.
    if (!prefix.empty() && !FileSystem::isPlainFileName(prefix)) {
        std::fprintf(stderr, "tavikcrypt: bad prefix %s\n", prefix.c_str());
        return false;
    }
    std::error_code ec;
    std::vector<std::string> names;
    // If SRC cannot be opened, the iterator equals the end one, the loop body does not run, and ec
    // is reported below.
    for (const auto& entry : std::filesystem::directory_iterator(source, ec)) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.front() != '.') names.push_back(name);
    }
    if (ec) {
        std::fprintf(stderr, "tavikcrypt: cannot list %s: %s\n", source.c_str(), ec.message().c_str());
        return false;
    }
    // Made only after SRC was listed, so a mistyped source leaves no new folder behind.
    if (!FileSystem::createDirectories(destination)) {
        std::fprintf(stderr, "tavikcrypt: cannot create %s\n", destination.c_str());
        return false;
    }
    // Directory iteration has no specified order; sorting makes the sequence of writes, and so the
    // file a failing run stops at, repeatable.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        // With the prefix "en-glsl-", "blur.fsh" becomes "en-glsl-blur.fsh". The first failure
        // ends the run, and files already written stay in DST.
        if (!encryptFile(FileSystem::joinPath(source, name), FileSystem::joinPath(destination, prefix + name),
                         password))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    auto options = parse(argc, argv);
    if (!options) return usage();
    auto password = resolvePassword(*options);
    if (!password) return 1;
    const std::string& in = options->paths[0];
    const std::string& out = options->paths[1];
    bool ok = false;
    // parse() lets just three commands through, so the final else can only be encrypt-dir.
    if (options->command == "encrypt")
        ok = encryptFile(in, out, *password);
    else if (options->command == "decrypt")
        ok = decryptFile(in, out, *password);
    else
        ok = encryptFolder(in, out, options->prefix, *password);
    return ok ? 0 : 1;
}
