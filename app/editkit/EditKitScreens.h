#pragma once
// The editing kit's screens that `editkit` can open: each row names a screen for `--screen NAME`, titles it
// in the list, and builds the host screen that sets the component up as an app would, over the sample photo.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIViewController;

struct EditKitScreen {
    std::string name;
    std::string title;
    // `arguments` are the words after the name on the command line (a movie to open, ...).
    std::function<std::shared_ptr<UIViewController>(const std::vector<std::string>& arguments)> make;
};

const std::vector<EditKitScreen>& editKitScreens();
// The row of that name, else null.
const EditKitScreen* editKitScreenNamed(const std::string& name);
