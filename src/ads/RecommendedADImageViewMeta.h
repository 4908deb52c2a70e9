#pragma once
// Ties a shelf item's views to its position in the reply while its icon and name are fetched.

#include <cstdint>
#include <memory>

class UIImageView;
class UILabel;

struct RecommendedADImageViewMeta {
    std::int64_t index = 0; // 0 is the large first app
    std::shared_ptr<UIImageView> iconView;
    std::shared_ptr<UIImageView> screenshotView; // the shelf has none
    std::shared_ptr<UILabel> nameView;
};
