/*
 * Each factory starts from the struct's default values and changes the fields its case needs.
 * failShow() builds on fail() and closedEarly() on fill(), so a change to either base reaches
 * both. Delays are stored as given, without a range check.
 */
#include "platform/sdk/AdOutcome.h"

#include <utility>

AdOutcome AdOutcome::fill(double delay) {
    AdOutcome outcome;
    outcome.delay = delay;
    return outcome;
}

AdOutcome AdOutcome::fail(int code, std::string message, double delay) {
    AdOutcome outcome;
    outcome.result = Result::Fail;
    outcome.errorCode = code;
    outcome.errorMessage = std::move(message);
    outcome.delay = delay;
    return outcome;
}

AdOutcome AdOutcome::failShow(int code, std::string message, double delay) {
    AdOutcome outcome = fail(code, std::move(message), delay);
    outcome.result = Result::FailShow;
    return outcome;
}

AdOutcome AdOutcome::closedEarly(double delay) {
    AdOutcome outcome = fill(delay);
    outcome.watched = false;
    return outcome;
}
