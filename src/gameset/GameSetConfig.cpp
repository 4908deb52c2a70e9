/*
 * Chooses the games of the menu and the locked cross-promotion items, and keeps the result in user
 * defaults. A call first looks for a stored set; without one it filters the types, corrects the
 * parameters, selects the games and writes the dictionary back. The parameters sit in one
 * process-wide object and have to be set before the first call to data for an app version.
 */
#include "gameset/GameSetConfig.h"

#include <algorithm>

#include "appshell/Lauvio.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/UserDefaults.h"

namespace {

GameSetConfig& storage() {
    static GameSetConfig config;
    return config;
}

bool containsType(const GameSetConfig::GameTypes& types, std::int64_t type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

} // namespace

GameSetConfig& GameSetConfig::sharedInstance() {
    return storage();
}

void GameSetConfig::resetForTesting() {
    // Only the parameters go back; a set already in user defaults stays and is still returned.
    storage() = GameSetConfig();
}

Value GameSetConfig::data() {
    return randomData(firstGames_, excludeGames_, gameSetSize_);
}

std::string GameSetConfig::storageKey(const std::string& appVersion) {
    return "Tavik-Random-Game-Set@" + appVersion;
}

Value GameSetConfig::randomData(const std::optional<GameTypes>& firstGames,
                                const std::optional<GameTypes>& excludeGames, std::int64_t gameSetSize) {
    auto& defaults = UserDefaults::standardUserDefaults();
    const std::string key = storageKey(Lauvio::applicationVersion());
    Value stored = defaults.objectForKey(key);
    // A stored set wins over the arguments, so changed parameters show only under a new app
    // version's key.
    if (!stored.isNull()) {
        TLOG_INFO("[GameSetConfig] Get data from NSUserDefaults");
        return stored;
    }

    GameTypes candidates;
    for (std::int64_t type = 0; type < kGameTypeCount; ++type) {
        if (excludeGames && containsType(*excludeGames, type)) {
            TLOG_WARN("[GameSetConfig] Ignore game type: {}", type);
            continue;
        }
        candidates.push_back(type);
    }
    std::int64_t size = gameSetSize;
    // A size that cannot be met becomes the number of candidates: 37 with two types excluded
    // becomes 35.
    if (size < 1 || size > static_cast<std::int64_t>(candidates.size())) {
        TLOG_ERROR("[GameSetConfig] GameSetSize param error...");
        size = static_cast<std::int64_t>(candidates.size());
    }
    std::optional<GameTypes> first = firstGames;
    // A list that is too long is dropped whole, not cut, because its length is subtracted from the
    // size below.
    if (first && static_cast<std::int64_t>(first->size()) > size) {
        TLOG_ERROR("[GameSetConfig] FirstGames param error...");
        first.reset();
    }

    ValueArray selected;
    if (randomGameSet_) {
        if (first) {
            for (std::int64_t type : *first) {
                selected.emplace_back(type);
                // Taken out of the candidates so that the draw below cannot pick a first game
                // again.
                candidates.erase(std::remove(candidates.begin(), candidates.end(), type), candidates.end());
            }
            // Of a size of 10 with three first games, seven are left to draw.
            size -= static_cast<std::int64_t>(first->size());
        }
        for (std::int64_t i = 0; i < size && !candidates.empty(); ++i) {
            const auto index = arc4random_uniform(static_cast<std::uint32_t>(candidates.size()));
            selected.emplace_back(candidates[index]);
            // Removing the drawn type keeps it from coming up twice.
            candidates.erase(candidates.begin() + index);
        }
    } else {
        // The fixed order is ascending by type and takes no account of the first games. The size
        // was limited to the candidates above, so the index stays in range.
        for (std::int64_t i = 0; i < size; ++i) {
            selected.emplace_back(candidates[static_cast<std::size_t>(i)]);
        }
    }

    ValueArray locked;
    // A count of 3 locks the items 0, 1 and 2; zero gives an empty list.
    for (std::int64_t i = 0; i < exGameNum_; ++i) {
        locked.emplace_back(i);
    }
    ValueDictionary set{{"selectedGames", Value(std::move(selected))},
                        {"lockedExGames", Value(std::move(locked))}};
    Value result(std::move(set));
    defaults.setObject(key, result);
    defaults.synchronize();
    return result;
}
