#pragma once
// An error GameKit reports: the domain "GKErrorDomain", a code and its description, which the error's
// user information carries.

#include <string>

enum GKErrorCode : int {
    GKErrorUnknown = 1,
    GKErrorCancelled = 2,
    GKErrorCommunicationsFailure = 3,
    GKErrorUserDenied = 4,
    GKErrorInvalidCredentials = 5,
    GKErrorNotAuthenticated = 6,
    GKErrorAuthenticationInProgress = 7,
    GKErrorInvalidPlayer = 8,
    GKErrorScoreNotSet = 9,
    GKErrorMatchRequestInvalid = 13,
};

struct GKError {
    std::string domain = "GKErrorDomain";
    int code = GKErrorUnknown;
    std::string localizedDescription;

    static GKError withCode(int code, std::string description = {});
    // { NSLocalizedDescription = "..."; }, as the platform prints an error's user information.
    std::string userInfoDescription() const;
    // Error Domain=GKErrorDomain Code=6 "...".
    std::string description() const;
};
