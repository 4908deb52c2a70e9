/*
 * Joins domain, code and quoted message into text, escaping nothing.
 */
#include "platform/sdk/AdError.h"

#include <fmt/core.h>

std::string AdError::description() const {
    return fmt::format("Error Domain={} Code={} \"{}\"", domain, code, message);
}
