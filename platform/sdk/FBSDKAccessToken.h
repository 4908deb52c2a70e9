#pragma once
// The Facebook login the client holds: the user's id and the token's text. The current one is
// process-wide; a login sets it.

#include <memory>
#include <string>

class FBSDKAccessToken {
public:
    FBSDKAccessToken(std::string tokenString, std::string userID);

    const std::string& tokenString() const { return tokenString_; }
    const std::string& userID() const { return userID_; }

    static std::shared_ptr<FBSDKAccessToken> currentAccessToken();
    static void setCurrentAccessToken(std::shared_ptr<FBSDKAccessToken> token);

private:
    std::string tokenString_;
    std::string userID_;
};
