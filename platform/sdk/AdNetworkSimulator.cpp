/*
 * Keeps one behaviour per pair of network and kind, and a log of events, in a single process-wide
 * object. Setters and lookups of a behaviour go through entry(), which first reads the script file
 * in the data folder, so values set by code land on top of the file's. For a load, nextOutcome()
 * supplies the result, errorFor() turns a failing one into an error, and record() logs the
 * exchange. Script text is parsed into a copy of a behaviour and stored when the whole entry is
 * valid. No lock guards this state, so its callers must share one thread.
 */
#include "platform/sdk/AdNetworkSimulator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyList.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Value.h"

namespace {

// Compares text, since key is a std::string; two plain char pointers would be compared by address.
bool isKnown(const std::string& key, std::initializer_list<const char*> keys) {
    return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; });
}

// A script's value as an error line quotes it: one long value once made a line of 349,715 characters.
std::string shown(const Value& value) {
    return Log::excerpt(value.description());
}

// Accepts finite numbers from 0 up and leaves `out` untouched on failure. Booleans are refused
// explicitly, so true can't pass as a delay of one second.
bool readSeconds(const Value& value, const char* key, double& out, std::string& error) {
    if (!value.isNumber() || value.isBool() || !std::isfinite(value.asDouble()) || value.asDouble() < 0) {
        error = fmt::format("\"{}\" must be a number of seconds, not {}", key, shown(value));
        return false;
    }
    out = value.asDouble();
    return true;
}

// The outcome fields of a dictionary over `base`; empty with `error` set when one is malformed.
std::optional<AdOutcome> parseOutcome(const Value& fields, AdOutcome base, std::string& error) {
    if (!fields.isDictionary()) {
        error = fmt::format("an outcome must be a dictionary, not {}", shown(fields));
        return std::nullopt;
    }
    // Keys with no branch here are passed over without an error, because applyScript hands in the
    // whole entry, including "ready", "refreshInterval" and "outcomes", and deals with those
    // itself.
    for (const auto& [key, value] : fields.dictionary()) {
        if (key == "result") {
            const std::string& result = value.string();
            if (result == "fill")
                base.result = AdOutcome::Result::Fill;
            else if (result == "fail")
                base.result = AdOutcome::Result::Fail;
            else if (result == "failShow")
                base.result = AdOutcome::Result::FailShow;
            else {
                error = fmt::format("\"result\" must be \"fill\", \"fail\" or \"failShow\", not {}",
                                    shown(value));
                return std::nullopt;
            }
        } else if (key == "delay") {
            if (!readSeconds(value, "delay", base.delay, error)) return std::nullopt;
        } else if (key == "autoClose") {
            if (!readSeconds(value, "autoClose", base.autoCloseAfter, error)) return std::nullopt;
        } else if (key == "code") {
            if (!value.isInteger()) {
                error = fmt::format("\"code\" must be an integer, not {}", shown(value));
                return std::nullopt;
            }
            // Clamping comes before the narrowing to int, so a code of 3000000000 becomes
            // 2147483647 instead of wrapping to a negative number.
            base.errorCode = int(std::clamp<std::int64_t>(value.asInt(), INT32_MIN, INT32_MAX));
        } else if (key == "message" || key == "rewardType") {
            if (!value.isString()) {
                error = fmt::format("\"{}\" must be a string, not {}", key, shown(value));
                return std::nullopt;
            }
            (key == "message" ? base.errorMessage : base.rewardType) = value.string();
        } else if (key == "watched" || key == "click") {
            if (!value.isBool()) {
                error = fmt::format("\"{}\" must be true or false, not {}", key, shown(value));
                return std::nullopt;
            }
            (key == "watched" ? base.watched : base.clickThrough) = value.asBool();
        } else if (key == "rewardAmount") {
            // Unlike the seconds above, a negative amount is accepted; only booleans, other
            // non-numbers and non-finite values are refused.
            if (!value.isNumber() || value.isBool() || !std::isfinite(value.asDouble())) {
                error = fmt::format("\"rewardAmount\" must be a number, not {}", shown(value));
                return std::nullopt;
            }
            base.rewardAmount = value.asDouble();
        }
    }
    // `base` is the function's own copy, so an early return on a malformed field leaves the
    // caller's outcome as it was.
    return base;
}

} // namespace

AdNetworkSimulator& AdNetworkSimulator::sharedInstance() {
    static AdNetworkSimulator simulator;
    return simulator;
}

std::string AdNetworkSimulator::scriptFilePath() {
    return FileSystem::joinPath(Sandbox::dataDirectory(), kScriptFileName);
}

// Finds or creates the behaviour of a pair. The script file has to be read before the lookup, or a
// later first read would overwrite what a setter stored through the returned reference. Names
// aren't checked: an unfamiliar pair simply gets a default behaviour. The reference survives later
// insertions, as std::map doesn't move its elements, but not resetForTesting().
AdBehaviour& AdNetworkSimulator::entry(const std::string& network, const std::string& kind) {
    readScriptFileOnce();
    auto [it, inserted] = behaviours_.try_emplace(Key{network, kind});
    // The default applies just when the pair is new. Without the `inserted` test, a refresh
    // interval set to 0 by a test would jump back to 60 at the next lookup.
    if (inserted && network == AdNetworks::AdMob && kind == AdKinds::Banner)
        it->second.refreshInterval = kDefaultBannerRefreshInterval;
    return it->second;
}

void AdNetworkSimulator::script(const std::string& network, const std::string& kind,
                                std::vector<AdOutcome> outcomes) {
    auto& behaviour = entry(network, kind);
    // Assigning drops what was left of an earlier queue, so an empty vector cancels the scripted
    // outcomes and the next load takes the kind's own.
    behaviour.scripted.assign(std::make_move_iterator(outcomes.begin()),
                              std::make_move_iterator(outcomes.end()));
}

void AdNetworkSimulator::setDefaultOutcome(const std::string& network, const std::string& kind,
                                           AdOutcome outcome) {
    entry(network, kind).outcome = std::move(outcome);
}

void AdNetworkSimulator::setReady(const std::string& network, const std::string& kind,
                                  std::optional<bool> ready) {
    entry(network, kind).ready = ready;
}

void AdNetworkSimulator::setRefreshInterval(const std::string& network, const std::string& kind,
                                            double seconds) {
    // Negative, infinite and NaN values all become 0, which means no refresh, so readers of the
    // interval only need to compare it with 0.
    entry(network, kind).refreshInterval = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

// Returns a copy: changing it has no effect on later loads, and reading it takes nothing from the
// queue.
AdBehaviour AdNetworkSimulator::behaviour(const std::string& network, const std::string& kind) {
    return entry(network, kind);
}

AdOutcome AdNetworkSimulator::nextOutcome(const std::string& network, const std::string& kind) {
    // Each call uses up one queued outcome, so a load must call this exactly once. With two
    // outcomes queued, the first two loads take them in order and the third gets the kind's own,
    // which is never used up.
    auto& behaviour = entry(network, kind);
    if (behaviour.scripted.empty()) return behaviour.outcome;
    // The outcome is moved out before the pop, because pop_front() destroys the element that
    // `behaviour.scripted.front()` refers to.
    AdOutcome outcome = std::move(behaviour.scripted.front());
    behaviour.scripted.pop_front();
    return outcome;
}

std::optional<bool> AdNetworkSimulator::readyOverride(const std::string& network, const std::string& kind) {
    return entry(network, kind).ready;
}

double AdNetworkSimulator::refreshInterval(const std::string& network, const std::string& kind) {
    return entry(network, kind).refreshInterval;
}

// The domain depends on the network alone, while a message given in the outcome wins over the
// built-in text. For "GDT" with code 3 and no message, the result is the domain "GDTErrorDomain"
// and the text "GDT could not serve an ad (code 3)."
AdError AdNetworkSimulator::errorFor(const std::string& network, const AdOutcome& outcome) {
    AdError error;
    error.code = outcome.errorCode;
    error.message = outcome.errorMessage;
    if (network == AdNetworks::AdMob) {
        error.domain = "com.google.admob";
        if (error.message.empty()) {
            switch (error.code) {
            case 0:
                error.message = "Request Error: Invalid request.";
                break;
            case 1:
                error.message = "Request Error: No ad to show.";
                break;
            case 2:
                error.message = "A network error occurred.";
                break;
            case 3:
                error.message = "Received invalid response from the ad server.";
                break;
            case 5:
                error.message = "The ad request timed out.";
                break;
            case 6:
                error.message = "The interstitial has already been used.";
                break;
            default:
                // Codes without a text above end here: code 4 gives "Request Error: code 4."
                error.message = fmt::format("Request Error: code {}.", error.code);
                break;
            }
        }
    } else {
        error.domain = network + "ErrorDomain";
        if (error.message.empty())
            error.message = fmt::format("{} could not serve an ad (code {}).", network, error.code);
    }
    return error;
}

void AdNetworkSimulator::record(const std::string& network, const std::string& kind, const std::string& call,
                                const std::string& adUnitID, bool callback, std::string detail) {
    // Dropping a quarter at once keeps the costly shift of the vector rare. At 4096 events the
    // oldest 1024 go, 3072 stay, and the next trim comes after another 1024 records. Both the trim
    // and a growing push_back can invalidate references into events(), so don't hold one across a
    // call to record().
    if (events_.size() >= kEventLimit) events_.erase(events_.begin(), events_.begin() + kEventLimit / 4);
    events_.push_back(
        AdEvent{network, kind, call, adUnitID, RunLoop::main().now(), callback, std::move(detail)});
}

std::vector<AdEvent> AdNetworkSimulator::events(const std::string& network, const std::string& kind) const {
    std::vector<AdEvent> out;
    for (const auto& event : events_) {
        // Events are copied, so this list, unlike the reference the other overload returns, stays
        // valid and unchanged while recording goes on.
        if (event.network == network && event.kind == kind) out.push_back(event);
    }
    return out;
}

std::vector<std::string> AdNetworkSimulator::calls(const std::string& network, const std::string& kind,
                                                   bool withCallbacks) const {
    std::vector<std::string> out;
    for (const auto& event : events_) {
        if (event.network == network && event.kind == kind && (withCallbacks || !event.callback))
            out.push_back(event.call);
    }
    return out;
}

int AdNetworkSimulator::count(const std::string& network, const std::string& kind,
                              const std::string& call) const {
    // Callbacks are counted along with calls, since the callback flag isn't compared. Events
    // already trimmed from the record no longer count.
    return int(std::count_if(events_.begin(), events_.end(), [&](const AdEvent& event) {
        return event.network == network && event.kind == kind && event.call == call;
    }));
}

void AdNetworkSimulator::resetForTesting() {
    behaviours_.clear();
    events_.clear();
    // Clearing the flag together with the behaviours makes the next entry() read the file again;
    // otherwise the file's settings would be gone for the rest of the run.
    scriptFileRead_ = false;
}

void AdNetworkSimulator::readScriptFileOnce() {
    if (scriptFileRead_) return;
    // The flag is set before loading because loadScriptFile() and entry() both call back into this
    // method; set afterwards, they would recurse without end. It also means that a missing or
    // malformed file isn't tried again until a reset.
    scriptFileRead_ = true;
    const std::string path = scriptFilePath();
    if (!FileSystem::fileExists(path)) return;
    loadScriptFile(path);
}

bool AdNetworkSimulator::loadScriptFile(const std::string& path) {
    // The data folder's file comes first, so this one is read over it.
    readScriptFileOnce();
    std::string reason;
    // Both steps are given the same `reason`, and parsing is tried only when reading gave a text,
    // so the log line below can serve either failure.
    auto text = FileSystem::readTextFile(path, kMaxScriptFileSize, &reason);
    auto root = text ? PropertyList::fromJSON(*text, {kMaxScriptFileSize, kMaxScriptElements}, &reason)
                     : std::nullopt;
    if (!root) {
        TLOG_ERROR("[AdSimulator] Script file[{}] unreadable ({}), ads keep their defaults", path, reason);
        return false;
    }
    return applyScript(*root, path);
}

// Applies entries one by one: a malformed one is logged and skipped while the others still take
// effect. A false result therefore doesn't mean that nothing changed.
bool AdNetworkSimulator::applyScript(const Value& root, const std::string& source) {
    if (!root.isDictionary()) {
        TLOG_ERROR("[AdSimulator] Script file[{}] is no dictionary, ads keep their defaults", source);
        return false;
    }
    bool clean = true;
    for (const auto& [network, kinds] : root.dictionary()) {
        if (!kinds.isDictionary()) {
            TLOG_ERROR("[AdSimulator] Script file[{}]: network[{}] must map kinds to behaviours", source,
                       Log::excerpt(network));
            clean = false;
            continue;
        }
        for (const auto& [kind, fields] : kinds.dictionary()) {
            // Works on a copy, so an entry that turns out malformed halfway leaves the stored
            // behaviour as it was. Starting from the current values also means that keys absent
            // from the script keep their earlier setting.
            AdBehaviour behaviour = entry(network, kind);
            std::string error;
            // The kind's own outcome is parsed before the loop, since items of "outcomes" take
            // their missing fields from it, whatever the order of the keys.
            auto outcome = parseOutcome(fields, behaviour.outcome, error);
            if (outcome) {
                behaviour.outcome = *outcome;
                for (const auto& [key, value] : fields.dictionary()) {
                    if (key == "ready") {
                        if (!value.isBool()) {
                            error = fmt::format("\"ready\" must be true or false, not {}", shown(value));
                            break;
                        }
                        behaviour.ready = value.asBool();
                    } else if (key == "refreshInterval") {
                        if (!readSeconds(value, "refreshInterval", behaviour.refreshInterval, error)) break;
                    } else if (key == "outcomes") {
                        if (!value.isArray()) {
                            error = fmt::format("\"outcomes\" must be an array, not {}", shown(value));
                            break;
                        }
                        // A list in the script replaces the queue instead of extending it, and an
                        // empty list clears it.
                        behaviour.scripted.clear();
                        for (const auto& item : value.array()) {
                            // With "delay": 2 and "outcomes": [{"result": "fail"}, {}], the first
                            // load fails after 2 seconds and the second uses the kind's own
                            // result, also after 2 seconds.
                            auto scripted = parseOutcome(item, behaviour.outcome, error);
                            if (!scripted) break;
                            behaviour.scripted.push_back(*scripted);
                        }
                        // The break above leaves just the loop over the items; this one leaves the
                        // loop over the keys, so the error reaches the check that skips the entry.
                        if (!error.empty()) break;
                    } else if (!isKnown(key, {"result", "delay", "code", "message", "watched", "click",
                                              "autoClose", "rewardType", "rewardAmount"})) {
                        // An unknown key is only a warning: the rest of the entry is applied and
                        // the return value stays unaffected.
                        TLOG_WARN("[AdSimulator] Script file[{}]: {}.{} has an unknown key[{}]", source,
                                  Log::excerpt(network), Log::excerpt(kind), Log::excerpt(key));
                    }
                }
            }
            if (!error.empty()) {
                TLOG_ERROR("[AdSimulator] Script file[{}]: {}.{} skipped: {}", source, Log::excerpt(network),
                           Log::excerpt(kind), error);
                clean = false;
                continue;
            }
            entry(network, kind) = std::move(behaviour);
        }
    }
    return clean;
}
