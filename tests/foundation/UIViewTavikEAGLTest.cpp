// A view's own GL context and display link (UIView(Tavik)'s GL calls), and which recognizers may work
// together (a pinch with a rotation only).
#include "foundation/UIView+TavikEAGL.h"

#include <gtest/gtest.h>

#include "foundation/CommonUtility.h"
#include "platform/core/RunLoop.h"
#include "platform/gl/CADisplayLink.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/EAGLContext.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIPinchGestureRecognizer.h"
#include "platform/ui/UIRotationGestureRecognizer.h"
#include "platform/ui/UITapGestureRecognizer.h"
#include "platform/ui/UIView.h"
#include "support/LogCapture.h"

namespace {

// Hands out a CAEAGLLayer in place of the plain layer, which gives setupEAGLContext a layer it can
// draw to and makes the static_cast in the first test valid.
class EAGLTestView : public UIView {
public:
    std::unique_ptr<CALayer> makeLayer() const override {
        // makeLayer is const, but the layer's constructor takes a mutable view, hence the
        // const_cast.
        return std::make_unique<CAEAGLLayer>(const_cast<EAGLTestView&>(*this));
    }
};

class UIViewTavikEAGLTest : public ::testing::Test {
protected:
    // The main run loop is shared by the whole process, so it is reset before and after each test;
    // a link or timer left by one test cannot fire in the next.
    void SetUp() override {
        RunLoop::main().resetForTesting();
        RunLoop::main().useManualClock();
    }
    void TearDown() override { RunLoop::main().resetForTesting(); }
};

TEST_F(UIViewTavikEAGLTest, AGLViewGetsItsOwnContextMadeCurrentAndLetsItGo) {
    auto view = std::make_shared<EAGLTestView>();
    view->initWithFrame(CGRectMake(0, 0, 10, 10));
    UIViewTavik::setupEAGLContext(view, true);
    auto context = UIViewTavik::myEAGLContext(*view);
    // The skip has to come before the comparisons: with no context, a null current context would
    // equal a null context and the check would pass without proving anything.
    if (!context) GTEST_SKIP() << "No OpenGL ES 2 through EGL here";
    EXPECT_EQ(EAGLContext::currentContext(), context);
    auto& layer = static_cast<CAEAGLLayer&>(view->layer());
    EXPECT_TRUE(layer.isOpaque());
    EXPECT_FALSE(layer.drawableProperties().retainedBacking);
    EXPECT_EQ(layer.drawableProperties().colorFormat, kEAGLColorFormatRGBA8);

    // Clearing the current context first shows that beCurrentEAGLContext sets it again, rather
    // than finding it left over from the setup.
    EAGLContext::setCurrentContext(nullptr);
    UIViewTavik::beCurrentEAGLContext(*view);
    EXPECT_EQ(EAGLContext::currentContext(), context);
    UIViewTavik::destroyEAGLContext(*view);
    EXPECT_EQ(UIViewTavik::myEAGLContext(*view), nullptr);
    EXPECT_EQ(EAGLContext::currentContext(), nullptr);
}

TEST_F(UIViewTavikEAGLTest, CallsOnAViewWithoutAGLLayerOrContextSayWhy) {
    auto plain = UIView::create(CGRectMake(0, 0, 10, 10));
    LogCapture log;
    // The plain view has no GL layer, so setup logs the type error and stores no context. The two
    // calls that follow then log "Nil context..." once each, which makes the count 2.
    UIViewTavik::setupEAGLContext(plain, false);
    EXPECT_TRUE(log.contains("Layer type error: "));
    EXPECT_EQ(UIViewTavik::myEAGLContext(*plain), nullptr);
    UIViewTavik::beCurrentEAGLContext(*plain);
    UIViewTavik::destroyEAGLContext(*plain);
    EXPECT_EQ(log.count("Nil context..."), 2);
}

TEST_F(UIViewTavikEAGLTest, TheDisplayLinkTicksOncePerSixtyRefreshesAndEndsWithItsView) {
    auto view = UIView::create(CGRectMake(0, 0, 10, 10));
    int ticks = 0;
    auto link = UIViewTavik::setupEAGLDisplayLink(view, [&ticks](UIView&) { ++ticks; });
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->frameInterval(), 60);
    // At 60 refreshes a second, 2.5 seconds hold 150 refreshes: two full groups of 60 and 30 left
    // over, so two ticks.
    RunLoop::main().runFor(2.5);
    EXPECT_EQ(ticks, 2);
    std::weak_ptr<UIView> weak = view;
    view.reset();
    EXPECT_TRUE(weak.expired()); // the link holds the view weakly
    // Another second passes the third tick, due at 3.0. With the view gone the link ends itself
    // there and the block is not run, so the count stays at 2. The test's own pointer keeps the
    // link alive for the isValid question.
    RunLoop::main().runFor(1.0);
    EXPECT_FALSE(link->isValid());
    EXPECT_EQ(ticks, 2);
}

TEST(CommonUtilityGestures, OnlyAPinchAndARotationRecognizeTogether) {
    auto pinch = std::make_shared<UIPinchGestureRecognizer>();
    auto rotation = std::make_shared<UIRotationGestureRecognizer>();
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    auto tap = std::make_shared<UITapGestureRecognizer>();
    // The pinch and rotation pair is listed in both orders because the answer must not depend on
    // which comes first. Two pinches do not count as a pair, and a null recognizer gives false
    // instead of being dereferenced.
    const struct {
        UIGestureRecognizer* a;
        UIGestureRecognizer* b;
        bool together;
    } cases[] = {
        {pinch.get(), rotation.get(), true}, {rotation.get(), pinch.get(), true},
        {pinch.get(), pinch.get(), false},   {pinch.get(), pan.get(), false},
        {pan.get(), rotation.get(), false},  {tap.get(), pan.get(), false},
        {nullptr, rotation.get(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommonUtility::gestureRecognizer(c.a, c.b), c.together);
}

} // namespace
