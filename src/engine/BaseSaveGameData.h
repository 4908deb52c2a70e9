#pragma once
// A scene's game in progress, kept on disk: one file per scene name in the configuration folder, holding
// the keyed archive of the object (root under "archiverObject") followed by the archive's MD5 as 32
// lower-case hex characters, so that a damaged or edited file is never loaded. A subclass lists its game
// fields (see BaseCodingObject); `isExist` and `filePath` are set by every load and not archived.
//
//     auto data = BaseSaveGameData::instanceWithDisplaySceneName<MyGameData>("MyScene");
//     if (!data->isExist()) { /* a new game */ }
//     data->saveGameData();

#include "engine/BaseCodingObject.h"

#include <memory>
#include <string>

class BaseSaveGameData : public BaseCodingObject {
public:
    // The configuration folder joined with the name; the folder is made when missing.
    static std::string getFilePathWithDisplaySceneName(const std::string& sceneName);

    // loadInstanceWithPath on the file of that scene name.
    template <class T = BaseSaveGameData>
    static std::shared_ptr<T> instanceWithDisplaySceneName(const std::string& sceneName) {
        return loadInstanceWithPath<T>(getFilePathWithDisplaySceneName(sceneName));
    }
    // The saved object (`isExist` yes), or, for a missing, short, damaged or edited file, a fresh one
    // (`isExist` no); either way with `filePath` set to the path.
    template <class T = BaseSaveGameData>
    static std::shared_ptr<T> loadInstanceWithPath(const std::string& path) {
        auto object = std::make_shared<T>();
        const bool loaded = object->loadFromPath(path);
        // A refused archive may have set some fields already: start again from a fresh object.
        if (!loaded) object = std::make_shared<T>();
        object->setFilePath(path);
        object->setIsExist(loaded);
        return object;
    }

    // Writes the object to `filePath` atomically; false (the old file kept) when it cannot.
    bool saveGameData() const;
    // Deletes the file at `filePath`, logging whether that worked.
    void removeGameData() const;

    bool isExist() const { return isExist_; }
    void setIsExist(bool exist) { isExist_ = exist; }
    const std::string& filePath() const { return filePath_; }
    void setFilePath(std::string path) { filePath_ = std::move(path); }

    std::vector<Field> ownFields() const override;

private:
    // Fills this fresh object from the file; false when the file is not a valid saved game.
    bool loadFromPath(const std::string& path);

    bool isExist_ = false;
    std::string filePath_;
};
