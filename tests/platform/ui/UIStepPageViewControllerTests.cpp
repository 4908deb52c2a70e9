/*
 * Drives a three-page step controller inside a window and checks which page is current, where its
 * view lies and what the subclass is told at both ends. The fixture builds the controller in
 * SetUp, and show() attaches it later, so a test can change the page count first. Moves start a
 * slide, and runFor(1) gives that slide time to finish before frames and superviews are read.
 */
#include "UITestSupport.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIStepPageViewController.h"

namespace {

class Steps : public UIStepPageViewController {
public:
    int pageCount = 3;
    std::vector<std::string> events;
    // Builds new controllers on each call, so the tests reach the pages in use through pages() and
    // do not call this again.
    std::vector<std::shared_ptr<UIStepViewController>> stepViewControllers() override {
        std::vector<std::shared_ptr<UIStepViewController>> pages;
        for (int i = 0; i < pageCount; ++i)
            pages.push_back(std::make_shared<UIStepViewController>());
        return pages;
    }
    void finishedAllSteps() override { events.push_back("finished"); }
    void canceled() override { events.push_back("canceled"); }
};

} // namespace

class StepPageTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        window = makeWindow();
        steps = std::make_shared<Steps>();
    }
    void show() {
        window->setRootViewController(steps);
        window->layoutIfNeeded();
    }
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<Steps> steps;
};

TEST_F(StepPageTest, MovesSlideBetweenPagesAndEndAtBothEnds) {
    show();
    ASSERT_EQ(steps->pages().size(), 3u);
    EXPECT_EQ(steps->currentStepIndex(), 0);
    EXPECT_EQ(steps->pages()[0]->stepPageController(), steps);
    EXPECT_EQ(steps->pages()[0]->view()->frame(), steps->pageFrame());

    steps->showNextStep();
    RunLoop::main().runFor(1);
    EXPECT_EQ(steps->currentStepIndex(), 1);
    EXPECT_EQ(steps->pages()[1]->view()->frame(), steps->pageFrame());
    // viewIfLoaded reads the old page's view without loading one. The page that slid out must
    // leave the view tree as well as the child controllers.
    EXPECT_EQ(steps->pages()[0]->viewIfLoaded()->superview(), nullptr);
    EXPECT_EQ(steps->childViewControllers().size(), 1u);

    steps->showNextStep();
    // The call before moved from 1 to 2, the last page, so this one has nowhere to go and reports
    // "finished" while the index stays 2.
    steps->showNextStep();
    RunLoop::main().runFor(1);
    EXPECT_EQ(steps->currentStepIndex(), 2);
    EXPECT_EQ(steps->events, std::vector<std::string>{"finished"});

    steps->showStepForIndex(0, true);
    // No time passes after the jump to 0, yet this call already counts from page 0 and reports
    // "canceled". The index therefore changes when a slide starts, not when it ends.
    steps->showPreviousStep();
    RunLoop::main().runFor(1);
    EXPECT_EQ(steps->currentStepIndex(), 0);
    EXPECT_EQ(steps->events, (std::vector<std::string>{"finished", "canceled"}));
}

TEST_F(StepPageTest, StepsBarShowsTitlesAndItsButtonsWork) {
    show();
    steps->pages()[1]->setStepTitle("Two");
    ASSERT_EQ(steps->stepButtons().size(), 3u);
    // A page without a title shows its number counted from 1. The title given to page 1 after
    // show() still reaches its button.
    EXPECT_EQ(steps->stepButtons()[0]->titleForState(UIControlStateNormal), "1");
    EXPECT_EQ(steps->stepButtons()[1]->titleForState(UIControlStateNormal), "Two");
    steps->stepButtons()[2]->sendActionsForControlEvents(UIControlEventTouchUpInside);
    RunLoop::main().runFor(1);
    EXPECT_EQ(steps->currentStepIndex(), 2);
    steps->cancelButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(steps->events, std::vector<std::string>{"canceled"});
}

TEST_F(StepPageTest, APageThatComesBackWhileSlidingOutStays) {
    show();
    steps->showNextStep();
    // Page 0 is still sliding out when it is called back. The end of the first slide must not
    // remove its view, which now belongs on screen again.
    steps->showPreviousStep();
    RunLoop::main().runFor(1);
    EXPECT_EQ(steps->currentStepIndex(), 0);
    ASSERT_NE(steps->pages()[0]->viewIfLoaded(), nullptr);
    EXPECT_EQ(steps->pages()[0]->viewIfLoaded()->superview(), steps->view());
    EXPECT_EQ(steps->pages()[0]->view()->frame(), steps->pageFrame());
}

TEST_F(StepPageTest, WithoutPagesNothingMovesButTheEnds) {
    steps->pageCount = 0;
    show();
    EXPECT_EQ(steps->currentPage(), nullptr);
    // With no pages, index 0 is out of range too, so this changes nothing. The next step then
    // counts as passing the end.
    steps->showStepForIndex(0, false);
    steps->showNextStep();
    EXPECT_EQ(steps->events, std::vector<std::string>{"finished"});
}
