#pragma once
// The checks of a screen as a user sees it on a device: buttons and labels inside the screen, no two buttons
// over each other, no text cut off by its frame. The game set's profile table and editkit's screens share
// them. Header only: test_support links the platform's core alone, and these need its views.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/NSStringDrawing.h"
#include "platform/graphics/UIImage.h"
#include "platform/sprite/SKView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIView.h"

namespace screenchecks {

// Half a point of rounding either way.
constexpr CGFloat kSlack = 0.5;

inline bool inside(CGRect inner, CGRect outer) {
    return CGRectGetMinX(inner) >= CGRectGetMinX(outer) - kSlack &&
           CGRectGetMinY(inner) >= CGRectGetMinY(outer) - kSlack &&
           CGRectGetMaxX(inner) <= CGRectGetMaxX(outer) + kSlack &&
           CGRectGetMaxY(inner) <= CGRectGetMaxY(outer) + kSlack;
}

inline bool overlap(CGRect a, CGRect b) {
    const CGRect both = CGRectIntersection(a, b);
    return !CGRectIsNull(both) && both.size.width > 1 && both.size.height > 1;
}

inline std::string describe(CGRect r) {
    return "(" + std::to_string(int(r.origin.x)) + ", " + std::to_string(int(r.origin.y)) + ", " +
           std::to_string(int(r.size.width)) + " x " + std::to_string(int(r.size.height)) + ")";
}

// What a case saw: the places of buttons and labels and the pictures shown, in screen points.
struct Shown {
    std::vector<std::pair<std::string, CGRect>> buttons;
    std::vector<std::pair<std::string, CGRect>> labels;
    std::vector<std::shared_ptr<UIImage>> images;
    std::vector<std::string> problems;
};

inline bool visible(const UIView& view) {
    return !view.isHidden() && view.alpha() > 0.01;
}

inline void collectViews(const std::shared_ptr<UIView>& view, bool scrolled, Shown& shown) {
    if (!visible(*view)) return;
    const CGRect frame = view->convertRectToView(view->bounds(), nullptr);
    if (auto button = std::dynamic_pointer_cast<UIButton>(view)) {
        if (!scrolled)
            shown.buttons.emplace_back(
                "button \"" + button->titleForState(UIControlStateNormal).value_or("") + "\"", frame);
        for (auto image : {button->currentImage(), button->currentBackgroundImage()})
            if (image) shown.images.push_back(image);
    }
    if (auto label = std::dynamic_pointer_cast<UILabel>(view); label && !label->text().empty()) {
        const std::string name = "label \"" + label->text() + "\"";
        if (!scrolled) shown.labels.emplace_back(name, frame);
        // The text must fit its frame as the font lays it out: a single line must not be cut short; wrapped
        // text must not lose a line (half a line of slack: a label centres its text); a label that clips
        // must hold its text's whole height.
        NSTextAttributes attributes;
        attributes.font = label->font();
        const CGSize bounds = view->bounds().size;
        const bool oneLine = label->numberOfLines() == 1;
        const CGSize used = NSStringSizeWithAttributes(label->text(), attributes, oneLine ? 0 : bounds.width);
        const CGFloat line = NSStringSizeWithAttributes("Ag", attributes).height;
        const bool cutShort =
            oneLine && !label->adjustsFontSizeToFitWidth() && used.width > bounds.width + kSlack;
        const bool lostLine = !oneLine && used.height > bounds.height + line / 2;
        const bool clipped = view->clipsToBounds() && used.height > bounds.height + kSlack;
        if (cutShort || lostLine || clipped)
            shown.problems.push_back(name + " needs " + std::to_string(int(used.width)) + " x " +
                                     std::to_string(int(used.height)) + " but has " +
                                     describe(view->bounds()));
    }
    if (auto imageView = std::dynamic_pointer_cast<UIImageView>(view); imageView && imageView->image())
        shown.images.push_back(imageView->image());
    // What a scroll view holds may lie beyond the screen until scrolled to.
    const bool inScroll = scrolled || std::dynamic_pointer_cast<UIScrollView>(view) != nullptr;
    // A sprite view filling its parent hides what lies under it.
    const auto& subs = view->subviews();
    std::size_t first = 0;
    for (std::size_t i = 0; i < subs.size(); ++i)
        if (std::dynamic_pointer_cast<SKView>(subs[i]) && visible(*subs[i]) &&
            CGRectContainsRect(subs[i]->frame(), view->bounds()))
            first = i;
    for (std::size_t i = first; i < subs.size(); ++i)
        collectViews(subs[i], inScroll, shown);
}

// Fails the running test for each button or label outside the screen, each pair of buttons over each other
// and each text cut off.
inline void expectFitsScreen(const Shown& shown, CGRect screen) {
    for (const auto& [name, frame] : shown.buttons)
        EXPECT_TRUE(inside(frame, screen)) << name << " at " << describe(frame) << " leaves the screen";
    for (const auto& [name, frame] : shown.labels)
        EXPECT_TRUE(inside(frame, screen)) << name << " at " << describe(frame) << " leaves the screen";
    for (std::size_t i = 0; i < shown.buttons.size(); ++i)
        for (std::size_t j = i + 1; j < shown.buttons.size(); ++j)
            EXPECT_FALSE(overlap(shown.buttons[i].second, shown.buttons[j].second))
                << shown.buttons[i].first << " at " << describe(shown.buttons[i].second) << " and "
                << shown.buttons[j].first << " at " << describe(shown.buttons[j].second) << " overlap";
    for (const auto& problem : shown.problems)
        ADD_FAILURE() << problem;
}

} // namespace screenchecks
