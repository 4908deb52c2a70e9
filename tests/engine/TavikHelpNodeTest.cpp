// The paged help panel: pages one panel width apart, swipes that change the page past 20 points, the close
// button on the last page, and the fade-in switching.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/TavikHelpNode.h"
#include "engine/TavikSpriteNode.h"
#include "foundation/UIInfo.h"
#include "platform/sprite/SKCropNode.h"
#include "platform/sprite/SKScene.h"
#include "platform/sprite/SKView.h"
#include "support/LogCapture.h"

namespace {

std::shared_ptr<UIInfo> record(CGRect rect, UIColor color = UIColor::whiteColor()) {
    auto info = std::make_shared<UIInfo>();
    info->setImageRect(rect);
    info->setColor(color);
    return info;
}

struct Closer : TavikHelpNodeDelegate {
    std::vector<std::shared_ptr<SKNode>> closed;
    void onHelpClose(const std::shared_ptr<SKNode>& closeNode) override { closed.push_back(closeNode); }
};

// A 400 x 200 panel in an 800 x 400 scene (finger movement counts half), three pages of 360 x 150.
struct Help {
    std::shared_ptr<SKScene> scene = SKScene::sceneWithSize(CGSizeMake(800, 400));
    std::shared_ptr<SKView> view = SKView::viewWithFrame(CGRectMake(0, 0, 800, 400));
    std::shared_ptr<TavikHelpNode> help;
    std::shared_ptr<Closer> closer = std::make_shared<Closer>();
    int frame = 0;
    CGPoint finger = CGPointMake(400, 200);

    Help() {
        view->presentScene(scene);
        help = TavikHelpNode::helpWithBGInfo(record(CGRectMake(200, 100, 400, 200), UIColor::grayColor()),
                                             scene);
        help->setDelegate(closer);
        help->addClose(record(CGRectMake(350, 10, 40, 40), UIColor::redColor()), 1.0);
        auto indicator = record(CGRectMake(170, 180, 10, 10));
        indicator->setImageAdditionalInfo(10);
        LogCapture quiet(true); // the page images are not in the bundle
        help->addPage(record(CGRectMake(20, 10, 360, 150)), indicator, {"help-1", "help-2", "help-3"});
    }
    void run(double seconds) {
        const int last = frame + int(std::lround(seconds * 60));
        while (frame <= last)
            view->stepFrame(frame++ / 60.0);
    }
    // A pan of `dx` scene points, then time to settle.
    void swipe(CGFloat dx) {
        help->onScrollStart(finger);
        help->onScrolling(CGPointMake(finger.x + dx / 2, finger.y));
        help->onScrollEnd(CGPointMake(finger.x + dx, finger.y), CGPointMake(dx * 10, 0));
        run(1.0);
    }
    std::vector<double> indicatorAlphas() const {
        std::vector<double> alphas;
        for (const auto& indicator : help->indicators())
            alphas.push_back(indicator->alpha());
        return alphas;
    }
};

const CGPoint kClosePoint = CGPointMake(170, 70); // the close button's centre in the panel's space

} // namespace

TEST(TavikHelpNodeTest, PagesSitOnePanelWidthApartInsideTheCrop) {
    Help h;
    EXPECT_EQ(h.help->scrollRateBetweenSceneAndBG(), 0.5);
    EXPECT_EQ(h.help->currentPageIndex(), 0);
    auto crop = h.help->visualNode();
    EXPECT_EQ(crop->position(), CGPointMake(-200, -100));
    auto mask = std::dynamic_pointer_cast<SKSpriteNode>(crop->maskNode());
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->size(), CGSizeMake(400, 200));
    EXPECT_EQ(mask->position(), CGPointMake(200, 100));

    ASSERT_EQ(h.help->itemNodes().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(h.help->itemNodes()[i]->parent(), h.help->scrollLayer());
        EXPECT_EQ(h.help->itemNodes()[i]->position(), CGPointMake(200 + 400.0 * double(i), 115));
        EXPECT_EQ(h.help->indicators()[i]->parent(), crop);
        EXPECT_EQ(h.help->indicators()[i]->position(), CGPointMake(175 + 20.0 * double(i), 15));
    }
    EXPECT_EQ(h.indicatorAlphas(), (std::vector<double>{1, 0.3, 0.3}));

    auto hit = h.help->closeNodeForHit();
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->isHidden());
    EXPECT_EQ(hit->color(), UIColor::clearColor());
    auto button = std::dynamic_pointer_cast<TavikSpriteNode>(hit->childNodeWithName("enlarged_node"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->position(), CGPointZero);
    EXPECT_FALSE(button->isUserInteractionEnabled());
    EXPECT_FALSE(hit->isUserInteractionEnabled());
}

TEST(TavikHelpNodeTest, SwipesChangePagesAndTheLastPageShowsTheClose) {
    Help h;
    struct Row {
        CGFloat dx; // scene points; half of it in the panel
        std::int64_t page;
        bool closeShown;
    };
    const Row rows[] = {
        {-38, 0, false}, // 19 after scaling: stays
        {-40, 1, false}, // 20: next page
        {-200, 2, true}, // the last page shows the close
        {-200, 2, true}, // no page after the last
        {40, 1, false},  // back: hidden again
        {38, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dx);
        h.swipe(row.dx);
        EXPECT_EQ(h.help->currentPageIndex(), row.page);
        EXPECT_NEAR(h.help->scrollLayer()->position().x, -400.0 * double(row.page), 1e-6);
        EXPECT_EQ(h.help->scrollLayer()->position().y, 0);
        EXPECT_EQ(!h.help->closeNodeForHit()->isHidden(), row.closeShown);
        std::vector<double> alphas{0.3, 0.3, 0.3};
        alphas[std::size_t(row.page)] = 1;
        EXPECT_EQ(h.indicatorAlphas(), alphas);
    }
}

TEST(TavikHelpNodeTest, TheSlideTakesItsDistanceOverTheSwitchSpeed) {
    Help h;
    h.help->onScrollStart(h.finger);
    h.help->onScrollEnd(CGPointMake(h.finger.x - 80, h.finger.y), CGPointZero);
    // The layer followed the finger to -40 and slides the other 360 points at 900 per second: 0.4 s.
    EXPECT_EQ(h.help->scrollLayer()->position().x, -40);
    h.run(0.3);
    EXPECT_GT(h.help->scrollLayer()->position().x, -400);
    h.run(0.15);
    EXPECT_NEAR(h.help->scrollLayer()->position().x, -400, 1e-6);
}

TEST(TavikHelpNodeTest, TheCloseAnswersOnlyWhenShown) {
    Help h;
    EXPECT_EQ(h.help->clickAt(kClosePoint), TavikSKTapDelegate::kNotFound);
    EXPECT_TRUE(h.closer->closed.empty());

    h.swipe(-40);
    h.swipe(-40);
    ASSERT_FALSE(h.help->closeNodeForHit()->isHidden());
    EXPECT_EQ(h.help->clickAt(CGPointMake(0, 0)), TavikSKTapDelegate::kNotFound);
    EXPECT_EQ(h.help->clickAt(kClosePoint), 0);
    ASSERT_EQ(h.closer->closed.size(), 1u);
    EXPECT_EQ(h.closer->closed[0]->name(), "enlarged_node");

    // Shown from the start when not hidden; a scale above 1 enlarges the hit area.
    Help always;
    always.help->addClose(record(CGRectMake(350, 10, 40, 40)), 1.5, false);
    EXPECT_FALSE(always.help->closeNodeForHit()->isHidden());
    EXPECT_EQ(always.help->closeNodeForHit()->size(), CGSizeMake(80, 80));
    EXPECT_EQ(always.help->clickAt(CGPointMake(kClosePoint.x + 35, kClosePoint.y)), 0);
}

TEST(TavikHelpNodeTest, FadeInSwitchingHidesPagesWhileMovingAndFadesTheChosenOneIn) {
    Help h;
    h.help->setSwitchType(TavikHelpNode::SwitchTypeFadeIn);
    h.help->onScrollStart(h.finger);
    for (const auto& page : h.help->itemNodes())
        EXPECT_EQ(page->alpha(), 0);
    h.help->onScrolling(CGPointMake(h.finger.x - 20, h.finger.y));
    h.help->onScrollEnd(CGPointMake(h.finger.x - 40, h.finger.y), CGPointZero);
    EXPECT_EQ(h.help->currentPageIndex(), 1);
    h.run(0.05);
    // The layer jumps at once; the page takes half a second to appear.
    EXPECT_NEAR(h.help->scrollLayer()->position().x, -400, 1e-6);
    EXPECT_LT(h.help->itemNodes()[1]->alpha(), 1);
    h.run(0.5);
    EXPECT_EQ(h.help->itemNodes()[1]->alpha(), 1);
    EXPECT_EQ(h.help->itemNodes()[0]->alpha(), 0);
    EXPECT_EQ(h.indicatorAlphas(), (std::vector<double>{0.3, 1, 0.3}));
}
