#pragma once
// The app's home: one data directory holding Documents, Library/Caches, Library/Preferences and tmp.
// The default lies under $XDG_DATA_HOME (or ~/.local/share); the app and tests point it elsewhere.

#include <string>

class Sandbox {
public:
    // Makes the folder the home and creates its standard folders. An empty path or one that cannot be
    // created is logged and leaves the home as it was.
    static bool setDataDirectory(const std::string& path);
    static std::string defaultDataDirectory();
    // Whether what is written in the home is kept: false when its folders exist but take no file (a
    // read-only data folder). Then nothing the app saves outlives the run; the host says so once at launch
    // and writers that would fail at every change (the user defaults) keep quiet.
    static bool keepsFiles();

    static std::string dataDirectory();
    static std::string homeDirectory() { return dataDirectory(); }
    static std::string documentsDirectory();
    static std::string libraryDirectory();
    static std::string cachesDirectory();
    static std::string preferencesDirectory();
    static std::string tmpDirectory();
    // What the platform itself keeps for every app of this machine, outside the app's home (compiled GL
    // programs, as a driver keeps them): $XDG_CACHE_HOME/<app> or ~/.cache/<app>. Not created here.
    static std::string machineCachesDirectory();
};
