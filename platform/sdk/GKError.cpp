/*
 * Makes GameKit errors and formats them as text. A description given by the caller is kept; an
 * empty one is replaced by a text chosen from the code, so an error made by withCode has a
 * description unless it is changed later.
 */
#include "platform/sdk/GKError.h"

#include <fmt/core.h>

GKError GKError::withCode(int code, std::string description) {
    GKError error;
    error.code = code;
    if (description.empty()) {
        switch (code) {
        case GKErrorCancelled:
            description = "The requested operation has been cancelled or disabled by the user.";
            break;
        case GKErrorCommunicationsFailure:
            description =
                "The requested operation could not be completed because the server is not reachable.";
            break;
        case GKErrorNotAuthenticated:
            description = "The requesting application is not recognized by Game Center.";
            break;
        case GKErrorInvalidPlayer:
            description =
                "The requested operations could not be completed because one or more players are invalid.";
            break;
        // Codes of the enum without a text of their own also end here: GKErrorScoreNotSet gives
        // "(code 9)".
        default:
            description = fmt::format("The requested operation could not be completed (code {}).", code);
            break;
        }
    }
    error.localizedDescription = std::move(description);
    return error;
}

std::string GKError::userInfoDescription() const {
    // Doubled braces are how fmt writes a literal brace.
    return fmt::format("{{\n    NSLocalizedDescription = \"{}\";\n}}", localizedDescription);
}

std::string GKError::description() const {
    return fmt::format("Error Domain={} Code={} \"{}\"", domain, code, localizedDescription);
}
