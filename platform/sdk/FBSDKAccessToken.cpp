/*
 * Keeps the process's one current login token in a function-local static, built on first use; the
 * getter returns null until a token is set and again after null is set.
 */
#include "platform/sdk/FBSDKAccessToken.h"

namespace {
std::shared_ptr<FBSDKAccessToken>& current() {
    static std::shared_ptr<FBSDKAccessToken> token;
    return token;
}
} // namespace

FBSDKAccessToken::FBSDKAccessToken(std::string tokenString, std::string userID)
    : tokenString_(std::move(tokenString)), userID_(std::move(userID)) {}

std::shared_ptr<FBSDKAccessToken> FBSDKAccessToken::currentAccessToken() {
    return current();
}

void FBSDKAccessToken::setCurrentAccessToken(std::shared_ptr<FBSDKAccessToken> token) {
    current() = std::move(token);
}
