#pragma once
// What a screen sets for its guide: an optional background record, one image record per page and
// optional page titles.

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIInfo;

class GuideParam {
public:
    std::shared_ptr<UIInfo> bgImageInfo;
    std::vector<std::shared_ptr<UIInfo>> helpImageInfos;
    std::optional<std::vector<std::string>> helpTitles;
};
