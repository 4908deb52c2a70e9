#pragma once
// One recommendation of the discover screen: its promotion image, its head title and the App Store id of
// the app (empty for the Game Center page).

#include <optional>
#include <string>

class AppRecommendMaterialConfig {
public:
    std::optional<std::string> adImageName;
    std::optional<std::string> titleName;
    std::optional<std::string> ad_Id;
};
