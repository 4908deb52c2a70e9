/*
 * Turns a request's test devices and keywords into one short text for the call record.
 */
#include "platform/sdk/GADRequest.h"

#include <fmt/format.h>

std::string GADRequest::recordDetail() const {
    std::string detail;
    if (!testDevices_.empty()) detail = fmt::format("testDevices={}", fmt::join(testDevices_, ","));
    // The space is added only after devices: devices a and b with keyword x give "testDevices=a,b
    // keywords=x".
    if (!keywords_.empty())
        detail += fmt::format("{}keywords={}", detail.empty() ? "" : " ", fmt::join(keywords_, ","));
    return detail;
}
