/*
 * Tests a preview that shows pictures in at most two image views, one showing and one spare. A
 * plain change puts the picture into the showing view; an animated one puts it into the other
 * view, swaps the two roles at once and cross-fades over 0.3 s. The manual clock lets the tests
 * stop in the middle of a fade, and shownOpacity reads what is on screen then.
 */
#include "drawing/Compositor/PSImagePreviewView.h"
#include "drawing/Compositor/PSFilterPreviewView.h"

#include "drawing/UIImage/PSTools/ImageToolsTestSupport.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/UIImageView.h"

#include <gtest/gtest.h>

using namespace imagetoolstest;

namespace {

class PSImagePreviewViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
        preview = PSImagePreviewView::create(CGRectMake(0, 0, 120, 80));
    }
    void TearDown() override { RunLoop::main().resetForTesting(); }

    std::shared_ptr<PSImagePreviewView> preview;
    // The tests tell these two apart by object identity, not by their pixels.
    std::shared_ptr<UIImage> first = filledPicture(4, 4, {255, 0, 0, 255});
    std::shared_ptr<UIImage> second = filledPicture(4, 4, {0, 0, 255, 255});
};

// Reads the presentation layer because a view's alpha already holds the final value while an
// animation is still running.
double shownOpacity(const std::shared_ptr<UIImageView>& view) {
    return view->layer().presentationLayer().opacity;
}

TEST_F(PSImagePreviewViewTest, MakesItsImageViewsOnlyWhenNeeded) {
    EXPECT_TRUE(preview->subviews().empty());
    EXPECT_TRUE(preview->showImage(first));
    ASSERT_EQ(preview->subviews().size(), 1u);
    auto view = preview->showingImageView();
    ASSERT_TRUE(view);
    EXPECT_EQ(preview->subviews()[0], view);
    EXPECT_EQ(view->frame(), preview->bounds());
    EXPECT_EQ(view->autoresizingMask(), UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    EXPECT_EQ(view->image(), first);
    EXPECT_EQ(view->alpha(), 1);
    EXPECT_FALSE(view->isHidden());
    EXPECT_EQ(preview->currentImage(), first);
    EXPECT_EQ(preview->backupImageView(), nullptr);
    // The views follow the preview's size.
    preview->setFrame(CGRectMake(0, 0, 200, 100));
    // Forces the pending layout now, so the resized frame can be checked without waiting for the
    // run loop.
    preview->layoutIfNeeded();
    EXPECT_EQ(view->frame(), CGRectMake(0, 0, 200, 100));
}

TEST_F(PSImagePreviewViewTest, AnimatedChangesSwapRolesAtOnceAndCrossFadeEaseIn) {
    EXPECT_TRUE(preview->showImage(first, true));
    auto firstView = preview->showingImageView();
    ASSERT_TRUE(firstView);
    EXPECT_EQ(preview->backupImageView(), nullptr); // no view showed before
    // Lets a full fade time pass before the next change, so the second fade starts from a settled
    // state.
    RunLoop::main().runFor(0.3);

    EXPECT_TRUE(preview->showImage(second, true));
    ASSERT_EQ(preview->subviews().size(), 2u);
    auto secondView = preview->showingImageView();
    EXPECT_NE(secondView, firstView);
    // The roles have already swapped here, before the clock has moved at all.
    EXPECT_EQ(preview->backupImageView(), firstView);
    EXPECT_EQ(secondView->image(), second);
    // Halfway through an ease-in fade less than half has changed.
    RunLoop::main().runFor(0.15);
    EXPECT_GT(shownOpacity(secondView), 0.05);
    EXPECT_LT(shownOpacity(secondView), 0.5);
    // The old view fades out on the same curve, so it is still mostly visible at half time.
    EXPECT_GT(shownOpacity(firstView), 0.5);
    RunLoop::main().runFor(0.15);
    EXPECT_EQ(shownOpacity(secondView), 1);
    EXPECT_EQ(shownOpacity(firstView), 0);
    EXPECT_EQ(firstView->image(), first); // the spare keeps its old picture, unhidden
    EXPECT_FALSE(firstView->isHidden());

    // A third change reuses the spare rather than making a view.
    preview->showImage(first, true);
    EXPECT_EQ(preview->subviews().size(), 2u);
    EXPECT_EQ(preview->showingImageView(), firstView);
}

TEST_F(PSImagePreviewViewTest, PlainChangeAfterAnAnimatedOneShowsInTheViewTheAnimationBroughtIn) {
    preview->showImage(first);
    auto plainView = preview->showingImageView();
    preview->showImage(second, true);
    auto animatedView = preview->showingImageView();
    // Stops a third of the way into the fade, so the plain change has to cut a running animation
    // short.
    RunLoop::main().runFor(0.1);
    preview->showImage(first);
    EXPECT_EQ(preview->showingImageView(), animatedView);
    EXPECT_EQ(animatedView->image(), first);
    EXPECT_EQ(animatedView->alpha(), 1);
    EXPECT_FALSE(animatedView->isHidden());
    EXPECT_TRUE(plainView->isHidden());
    // Runs past the time the interrupted fade would have ended, to show that its ending does not
    // dim the showing view.
    RunLoop::main().runFor(0.3);
    EXPECT_EQ(shownOpacity(animatedView), 1);
}

// Reset empties both views but keeps their roles, with the showing one at alpha 1 and the spare at
// 0, ready for the next picture.
TEST_F(PSImagePreviewViewTest, ResetClearsThePicturesButKeepsTheViews) {
    preview->showImage(first);
    preview->showImage(second, true);
    RunLoop::main().runFor(0.3);
    preview->reset();
    EXPECT_EQ(preview->currentImage(), nullptr);
    ASSERT_EQ(preview->subviews().size(), 2u);
    // The cast holds because the preview's only subviews here are the image views it made itself.
    for (const auto& view : preview->subviews())
        EXPECT_EQ(std::static_pointer_cast<UIImageView>(view)->image(), nullptr);
    EXPECT_EQ(preview->showingImageView()->alpha(), 1);
    EXPECT_EQ(preview->backupImageView()->alpha(), 0);
}

TEST_F(PSImagePreviewViewTest, ANilPictureClearsTheShowingView) {
    preview->showImage(first);
    // A null picture counts as a normal change and returns true; the view stays in place, just
    // without an image.
    EXPECT_TRUE(preview->showImage(nullptr));
    EXPECT_EQ(preview->currentImage(), nullptr);
    EXPECT_EQ(preview->showingImageView()->image(), nullptr);
}

// A subclass's hook runs inside initWithFrame, once the view has its frame.
class HookedPreview : public PSFilterPreviewView {
public:
    CGRect boundsAtInit{};
    int inits = 0;
    void doInit() override {
        ++inits;
        // Copied inside the hook, since reading the bounds after initWithFrame would not show that
        // the frame was set before the hook ran.
        boundsAtInit = bounds();
    }
};

TEST_F(PSImagePreviewViewTest, FilterPreviewIsAPreviewAndSubclassesGetTheInitHook) {
    auto filterPreview = PSFilterPreviewView::create(CGRectMake(0, 0, 50, 50));
    filterPreview->showImage(first, true);
    EXPECT_EQ(filterPreview->currentImage(), first);
    EXPECT_EQ(filterPreview->subviews().size(), 1u);

    // Construction and initWithFrame are separate steps, so the object is already a complete
    // HookedPreview when the virtual hook is called; from a base constructor the override would
    // not be reached.
    auto hooked = std::make_shared<HookedPreview>();
    hooked->initWithFrame(CGRectMake(0, 0, 30, 40));
    EXPECT_EQ(hooked->inits, 1);
    EXPECT_EQ(hooked->boundsAtInit, CGRectMake(0, 0, 30, 40));
    // Initialising makes no image views; the first picture does.
    EXPECT_TRUE(hooked->subviews().empty());
}

} // namespace
