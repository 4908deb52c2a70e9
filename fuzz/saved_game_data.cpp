// Saved-game files: any bytes on disk. The input is loaded as it is (the digest check) and, signed with its
// own digest, as an archive (the archive and field decoding). Loading must always give an object with its
// path set, and a loaded one must save again.
#include "engine/BaseSaveGameData.h"
#include "platform/core/Crypto.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>

namespace {

class FuzzGameData : public BaseSaveGameData {
public:
    std::int64_t score_ = 0;
    int level_ = 0;
    float ratio_ = 0;
    bool sound_ = false;
    std::string title_;
    Value extra_;

    std::vector<Field> ownFields() const override {
        return {field("_score", &FuzzGameData::score_), field("_level", &FuzzGameData::level_),
                field("_ratio", &FuzzGameData::ratio_), field("_sound", &FuzzGameData::sound_),
                field("_title", &FuzzGameData::title_), field("_extra", &FuzzGameData::extra_)};
    }
};

std::string gSavedGameDataPath;

void loadSavedGameData(const Data& bytes) {
    if (!FileSystem::writeFileAtomically(gSavedGameDataPath, bytes)) return;
    auto loaded = BaseSaveGameData::loadInstanceWithPath<FuzzGameData>(gSavedGameDataPath);
    if (!loaded || loaded->filePath() != gSavedGameDataPath) __builtin_trap();
    if (loaded->isExist() && !loaded->saveGameData()) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsoleEnabled(false);
    Log::setAsynchronous(false);
    gSavedGameDataPath = "/tmp/fuzz-saved-game-data-" + std::to_string(::getpid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Data bytes(data, data + size);
    loadSavedGameData(bytes);
    const std::string digest = Crypto::md5Hex(std::string_view(reinterpret_cast<const char*>(data), size));
    bytes.insert(bytes.end(), digest.begin(), digest.end());
    loadSavedGameData(bytes);
    return 0;
}
