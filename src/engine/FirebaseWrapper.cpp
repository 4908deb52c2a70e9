/*
 * Adds usage counts to a realtime database through transactions, so that devices adding to the
 * same counter don't overwrite each other. One addition builds three paths and runs an independent
 * transaction on each, so one may fail while the others succeed. Paths take the base name at the
 * moment of the call, so setBaseName() has to come before the first addition.
 */
#include "engine/FirebaseWrapper.h"

#include "foundation/TimeUtils.h"
#include "platform/core/Log.h"
#include "platform/sdk/FIRDatabase.h"
#include "platform/ui/UIDevice.h"

#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace {

std::string& firebaseWrapperBaseName() {
    static std::string name = "unknown-name";
    return name;
}

// Written by the observer that connected() installs and read back by it.
bool gFirebaseWrapperConnected = false;

void firebaseWrapperLogFailure(const std::optional<FIRDatabaseError>& error, bool, const FIRDataSnapshot&) {
    if (error) TLOG_ERROR("{}", error->localizedDescription());
}

// A counter at a limit stays there: wrapping would turn a huge count negative.
std::int64_t saturatedSum(std::int64_t stored, std::int64_t value) {
    std::int64_t sum = 0;
    // The builtin reports overflow instead of wrapping. Overflow needs both operands of the same
    // sign, so the sign of value alone picks the limit: the maximum plus 1 stays the maximum.
    if (!__builtin_add_overflow(stored, value, &sum)) return sum;
    return value > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

} // namespace

bool FirebaseWrapper::connected() {
    // A function-local static is initialised once, so repeated calls install a single observer.
    // The variable's value carries no meaning.
    static const bool observing = [] {
        FIRDatabase::database()
            .referenceWithPath(".info/connected")
            ->observeEventType(FIRDataEventType::Value, [](const FIRDataSnapshot& snapshot) {
                gFirebaseWrapperConnected = snapshot.value.asBool();
            });
        return true;
    }();
    (void)observing;
    return gFirebaseWrapperConnected;
}

// Firebase wants persistence chosen before any other use of the database, so call this ahead of
// connected() and the additions.
void FirebaseWrapper::enablePersistence() {
    FIRDatabase::database().setPersistenceEnabled(true);
}

void FirebaseWrapper::unablePersistence() {
    FIRDatabase::database().setPersistenceEnabled(false);
}

void FirebaseWrapper::setBaseName(const std::string& name) {
    firebaseWrapperBaseName() = name;
}

void FirebaseWrapper::addInt(std::int64_t value, const std::string& path) {
    addIntToFullPath(value, summaryPath(path));
    addIntToFullPath(value, datePath(path));
    addIntToFullPath(value, devicePath(path));
}

void FirebaseWrapper::addFloat(double value, const std::string& path) {
    addFloatToFullPath(value, summaryPath(path));
    addFloatToFullPath(value, datePath(path));
    addFloatToFullPath(value, devicePath(path));
}

void FirebaseWrapper::addIntToFullPath(std::int64_t value, const std::string& fullPath) {
    FIRDatabase::database().reference()->child(fullPath)->runTransactionBlock(
        [value](FIRMutableData& data) {
            // Firebase may run this block several times, first with a null from an empty cache and
            // again with the server's value. It therefore derives the result from data alone and
            // changes nothing outside it.
            data.setValue(data.value().isNull() ? Value(value)
                                                : Value(saturatedSum(data.value().asInt(), value)));
            return FIRTransactionResult::successWithValue(data);
        },
        firebaseWrapperLogFailure);
}

void FirebaseWrapper::addFloatToFullPath(double value, const std::string& fullPath) {
    FIRDatabase::database().reference()->child(fullPath)->runTransactionBlock(
        [value](FIRMutableData& data) {
            // Narrowing loses digits: a stored 16777217 is read as 16777216 before the addition.
            const double stored = data.value().asDouble();
            // Read as a float, as the counters always were; a value beyond a float's range stays as it is.
            const double current = std::fabs(stored) <= double(std::numeric_limits<float>::max())
                                       ? double(float(stored))
                                       : stored;
            data.setValue(Value(data.value().isNull() ? value : current + value));
            return FIRTransactionResult::successWithValue(data);
        },
        firebaseWrapperLogFailure);
}

std::string FirebaseWrapper::summaryPath(const std::string& path) {
    return FirebaseWrapper::path(path, "summary");
}

std::string FirebaseWrapper::datePath(const std::string& path) {
    // The arguments trade places: the caller's path goes in as the key, which puts the date last.
    return FirebaseWrapper::path(TimeUtils::dateString(), path);
}

std::string FirebaseWrapper::devicePath(const std::string& path) {
    return FirebaseWrapper::path(path, "device/" + UID());
}

std::string FirebaseWrapper::path(const std::string& path, const std::string& key) {
    return fmt::format("{}/{}/{}", firebaseWrapperBaseName(), key, path);
}

std::string FirebaseWrapper::UID() {
    return UIDevice::currentDevice().identifierForVendor();
}
