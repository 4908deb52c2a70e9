/*
 * Checks a view that hands touches in a chosen rectangle to the subview with a chosen tag, even
 * when they miss that subview's own frame. The fixture's button carries the tag and its panel does
 * not, so the returned view shows which path answered. Captured log lines tell a hidden target,
 * which is reported, from a missing one, which is not.
 */
#include "editing/UIView/SpecialHitTestView.h"

#include "platform/ui/UIButton.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

struct Fixture {
    std::shared_ptr<SpecialHitTestView> view = SpecialHitTestView::create({{0, 0}, {320, 200}});
    std::shared_ptr<UIView> panel = UIView::create({{0, 100}, {320, 100}});
    std::shared_ptr<UIButton> button = UIButton::buttonWithType(UIButtonType::Custom);
    Fixture() {
        button->setFrame({{80, 10}, {20, 20}});
        button->setTag(7);
        view->addSubview(button);
        view->addSubview(panel);
        view->setSpecialTag(7);
    }
};

} // namespace

TEST(SpecialHitTestViewTest, TouchesInTheRectangleGoToTheTaggedViewWhenShown) {
    Fixture f;
    f.view->setSpecialRect({{0, 0}, {100, 44}});
    LogCapture log(true);
    // (5, 5) lies outside the button's frame, which starts at (80, 10), so the redirect alone can
    // return the button.
    EXPECT_EQ(f.view->hitTest({5, 5}, nullptr), f.button);
    // Outside the rectangle the ordinary hit test answers.
    EXPECT_EQ(f.view->hitTest({5, 150}, nullptr), f.panel);
    EXPECT_EQ(f.view->hitTest({200, 20}, nullptr), f.view);

    f.button->setHidden(true);
    EXPECT_EQ(f.view->hitTest({5, 5}, nullptr), f.view);
    const auto lines = log.messages();
    // One line in total: the three hit tests made while the button was shown logged nothing.
    ASSERT_EQ(lines.size(), 1u);
    // rfind from position 0 is a prefix check; it stops before the button's address, which differs
    // from run to run.
    EXPECT_EQ(lines[0].rfind("@@@ [SpecialHitTest]: hit rect[" + NSStringFromCGRect({{0, 0}, {100, 44}}) +
                                 "], view[<UIButton: ",
                             0),
              0u)
        << lines[0];
    EXPECT_NE(lines[0].find("tag = 7>] igonred by hidden"), std::string::npos) << lines[0];
}

TEST(SpecialHitTestViewTest, AZeroRectangleOrAnUnknownTagLeavesThePlainHitTest) {
    LogCapture log(true);
    Fixture zero;
    // The rectangle was never set. Even its own corner (0, 0) does not count as inside, though tag
    // 7 exists.
    EXPECT_EQ(zero.view->hitTest({0, 0}, nullptr), zero.view);
    EXPECT_EQ(zero.view->hitTest({85, 15}, nullptr), zero.button);

    Fixture unknown;
    unknown.view->setSpecialRect({{0, 0}, {100, 44}});
    unknown.view->setSpecialTag(99);
    EXPECT_EQ(unknown.view->hitTest({5, 5}, nullptr), unknown.view);
    EXPECT_TRUE(log.messages().empty());
}
