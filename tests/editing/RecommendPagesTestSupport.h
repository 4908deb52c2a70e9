#pragma once
// Promotion pictures for the recommendation screen's pages, put in the material image cache as if they had
// been downloaded, so the screen shows finished pages without a network.

#include <string>
#include <utility>
#include <vector>

#include "ads/UIImageView+Material.h"
#include "editing/AppRecommendViewController.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/NSStringDrawing.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"

namespace recommendtest {

// A poster: a coloured card with a light band and the app's name. 600 x 860 pixels, the pages' shape.
inline Data posterPNG(const UIColor& colour, const std::string& title) {
    auto c = CGContext::create(600, 860);
    CGContextSetFillColorWithColor(c, colour);
    CGContextFillRect(c, CGRectMake(0, 0, 600, 860));
    CGContextSetFillColorWithColor(c, UIColor(1, 1, 1, 0.25));
    CGContextFillRect(c, CGRectMake(0, 560, 600, 160));
    NSTextAttributes attributes;
    attributes.font = UIFont::boldSystemFontOfSize(64);
    attributes.foregroundColor = UIColor::whiteColor();
    attributes.alignment = NSTextAlignment::Center;
    NSStringDrawInRectWithAttributes(c, title, CGRectMake(0, 590, 600, 100), attributes);
    return UIImagePNGRepresentation(CGBitmapContextCreateImage(c));
}

// Caches a poster under each image name's address, as a finished download leaves it.
inline void cachePosters(const std::vector<std::pair<std::string, std::string>>& imagesAndTitles) {
    const UIColor colours[] = {UIColor(0.90, 0.30, 0.24, 1), UIColor(0.16, 0.50, 0.73, 1),
                               UIColor(0.15, 0.68, 0.38, 1), UIColor(0.56, 0.27, 0.68, 1)};
    std::size_t i = 0;
    for (const auto& [image, title] : imagesAndTitles) {
        const std::string key =
            UIImageViewMaterial::generateFinalImageKey(AppRecommendViewController::imageURL(image));
        UIImageViewMaterial::saveImageData(key, posterPNG(colours[i++ % 4], title), false);
    }
}

} // namespace recommendtest
