// Tries the editing kit's components, one screen at a time over a sample photo: the game set's host options,
// plus `--screen NAME [ARG...]` to open one screen directly instead of the list and `--photo FILE` to edit a
// picture of one's own instead of the sample photo.

#include <iostream>
#include <string>
#include <vector>

#include "EditKitAppDelegate.h"
#include "EditKitScreens.h"

#include "platform/host/Host.h"

int main(int argc, char** argv) {
    std::vector<char*> hostArguments{argv[0]};
    std::string screen;
    std::vector<std::string> screenArguments;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--screen") {
            if (i + 1 >= argc) {
                std::cerr << "editkit: --screen needs a name\n";
                return 2;
            }
            screen = argv[++i];
            // Its arguments run up to the next option.
            while (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0)
                screenArguments.emplace_back(argv[++i]);
            continue;
        }
        if (argument == "--photo") {
            if (i + 1 >= argc) {
                std::cerr << "editkit: --photo needs a file\n";
                return 2;
            }
            EditKitAppDelegate::setPhotoFile(argv[++i]);
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            std::cout << "editkit: --photo FILE edits that picture instead of the sample photo;\n"
                         "         --screen NAME [ARG...] opens one screen; the names:\n";
            for (const auto& row : editKitScreens())
                std::cout << "  " << row.name << "  " << row.title << "\n";
        }
        hostArguments.push_back(argv[i]);
    }
    if (!screen.empty() && !editKitScreenNamed(screen)) {
        std::cerr << "editkit: no screen is named \"" << screen << "\" (--help lists them)\n";
        return 2;
    }
    EditKitAppDelegate::setScreen(screen, screenArguments);
    return Host::main(int(hostArguments.size()), hostArguments.data(), EditKitAppDelegate::hostApp());
}
