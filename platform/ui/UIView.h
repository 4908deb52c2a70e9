#pragma once
// The view: a rectangle in its superview's coordinates with a transform, alpha, background and an
// ordered list of subviews (last = front). It hit-tests touches, converts points between views, lays
// out its subviews, draws its own content on demand and animates its geometry, alpha and background.
//
// Views live in std::shared_ptr: `auto v = UIView::create(frame);` or make_shared + initWithFrame.
// The superview is a weak back reference; a superview owns its subviews.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIResponder.h"

class UIImage;
class UIWindow;
class UIViewController;
class UIGestureRecognizer;

enum class UIViewContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// Where content of `contentSize` goes inside `bounds` for a content mode.
CGRect UIViewContentModeRect(UIViewContentMode mode, CGSize contentSize, CGRect bounds);

using UIViewAutoresizing = unsigned;
enum : UIViewAutoresizing {
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleLeftMargin = 1 << 0,
    UIViewAutoresizingFlexibleWidth = 1 << 1,
    UIViewAutoresizingFlexibleRightMargin = 1 << 2,
    UIViewAutoresizingFlexibleTopMargin = 1 << 3,
    UIViewAutoresizingFlexibleHeight = 1 << 4,
    UIViewAutoresizingFlexibleBottomMargin = 1 << 5,
};

using UIViewAnimationOptions = unsigned;
enum : UIViewAnimationOptions {
    UIViewAnimationOptionLayoutSubviews = 1 << 0,
    UIViewAnimationOptionAllowUserInteraction = 1 << 1,
    UIViewAnimationOptionBeginFromCurrentState = 1 << 2,
    UIViewAnimationOptionRepeat = 1 << 3,
    UIViewAnimationOptionAutoreverse = 1 << 4,
    UIViewAnimationOptionOverrideInheritedDuration = 1 << 5,
    UIViewAnimationOptionOverrideInheritedCurve = 1 << 6,
    UIViewAnimationOptionAllowAnimatedContent = 1 << 7,
    UIViewAnimationOptionShowHideTransitionViews = 1 << 8,
    UIViewAnimationOptionOverrideInheritedOptions = 1 << 9,
    UIViewAnimationOptionCurveEaseInOut = 0 << 16,
    UIViewAnimationOptionCurveEaseIn = 1 << 16,
    UIViewAnimationOptionCurveEaseOut = 2 << 16,
    UIViewAnimationOptionCurveLinear = 3 << 16,
    UIViewAnimationOptionTransitionNone = 0 << 20,
    UIViewAnimationOptionTransitionFlipFromLeft = 1 << 20,
    UIViewAnimationOptionTransitionFlipFromRight = 2 << 20,
    UIViewAnimationOptionTransitionCurlUp = 3 << 20,
    UIViewAnimationOptionTransitionCurlDown = 4 << 20,
    UIViewAnimationOptionTransitionCrossDissolve = 5 << 20,
    UIViewAnimationOptionTransitionFlipFromTop = 6 << 20,
    UIViewAnimationOptionTransitionFlipFromBottom = 7 << 20,
};

enum class UIViewAnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

class UIView : public UIResponder, public std::enable_shared_from_this<UIView> {
public:
    UIView();
    ~UIView() override;
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    static std::shared_ptr<UIView> create(CGRect frame = CGRectZero);
    // Subclasses set themselves up here and call the base.
    virtual void initWithFrame(CGRect frame);

    // --- Geometry ---
    // The setters are virtual so that a view can pass its geometry on (a canvas to the view that follows it)
    // or adjust what it is given (a photo view fitting its photo's ratio).
    CGRect frame() const;
    virtual void setFrame(CGRect frame);
    CGRect bounds() const { return bounds_; }
    virtual void setBounds(CGRect bounds);
    CGPoint center() const { return center_; }
    virtual void setCenter(CGPoint center);
    CGAffineTransform transform() const { return transform_; }
    virtual void setTransform(CGAffineTransform transform);

    // --- Appearance ---
    CGFloat alpha() const { return alpha_; }
    void setAlpha(CGFloat alpha);
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    bool clipsToBounds() const { return layer().masksToBounds(); }
    void setClipsToBounds(bool clips) { layer().setMasksToBounds(clips); }
    const UIColor& backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(UIColor color);
    // A pattern background (the platform's pattern colour): the image tiled from the bounds' origin.
    const std::shared_ptr<UIImage>& backgroundPatternImage() const { return backgroundPattern_; }
    void setBackgroundPatternImage(std::shared_ptr<UIImage> image);
    // Shorthand for the layer's corner radius.
    CGFloat cornerRadius() const { return layer().cornerRadius(); }
    void setCornerRadius(CGFloat radius) { layer().setCornerRadius(radius); }
    UIViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(UIViewContentMode mode);
    CGFloat contentScaleFactor() const;
    void setContentScaleFactor(CGFloat scale) { contentScaleFactor_ = scale; }
    // Inherited from the superviews when not set; the platform's blue at the top.
    UIColor tintColor() const;
    void setTintColor(std::optional<UIColor> color);
    virtual void tintColorDidChange() {}

    CALayer& layer() const;
    // The platform's layerClass: the layer made for this view at its first use (GL views answer a
    // CAEAGLLayer). Called once, after construction.
    virtual std::unique_ptr<CALayer> makeLayer() const;

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // This view when its tag matches, else the first match in its subviews, depth first.
    std::shared_ptr<UIView> viewWithTag(int tag);

    // --- Hierarchy ---
    std::shared_ptr<UIView> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    // The window the view is in (nullptr when it is not in one).
    std::shared_ptr<UIWindow> window() const;
    void addSubview(const std::shared_ptr<UIView>& view);
    void insertSubview(const std::shared_ptr<UIView>& view, std::size_t index);
    void insertSubviewAbove(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    void insertSubviewBelow(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    void bringSubviewToFront(const std::shared_ptr<UIView>& view);
    void sendSubviewToBack(const std::shared_ptr<UIView>& view);
    void exchangeSubviewAtIndex(std::size_t index1, std::size_t index2);
    virtual void removeFromSuperview();
    bool isDescendantOfView(const UIView* view) const;

    // Hooks around changes of the hierarchy.
    virtual void willMoveToSuperview(UIView* newSuperview) { (void)newSuperview; }
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(UIWindow* newWindow) { (void)newWindow; }
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(UIView* subview) { (void)subview; }
    virtual void willRemoveSubview(UIView* subview) { (void)subview; }

    // --- Touches ---
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
    // The deepest visible, interactive view under the point (in this view's coordinates), front first;
    // nullptr outside. Subclasses may widen or narrow it.
    virtual std::shared_ptr<UIView> hitTest(CGPoint point, const class UIEvent* event);
    virtual bool pointInside(CGPoint point, const class UIEvent* event) const;

    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const {
        return recognizers_;
    }
    // Asked before a recognizer that sees this view's touches begins; controls refuse some.
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer);

    UIResponder* nextResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;
    // Resigns the first responder in this view's subtree (the keyboard goes away).
    bool endEditing(bool force);

    // --- Coordinates ---
    // A null view means the window (or the root of a tree that is in no window).
    CGPoint convertPointToView(CGPoint point, const UIView* view) const;
    CGPoint convertPointFromView(CGPoint point, const UIView* view) const;
    CGRect convertRectToView(CGRect rect, const UIView* view) const;
    CGRect convertRectFromView(CGRect rect, const UIView* view) const;
    CGPoint convertPointToWindow(CGPoint point) const;
    CGPoint convertPointFromWindow(CGPoint point) const;

    // --- Layout ---
    virtual void layoutSubviews();
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out this view and its subviews now when they asked for it.
    void layoutIfNeeded();
    virtual CGSize sizeThatFits(CGSize size) const;
    void sizeToFit();
    UIViewAutoresizing autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(UIViewAutoresizing mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool autoresizes) { autoresizesSubviews_ = autoresizes; }

    // --- Drawing ---
    // Custom drawing into the current UIGraphics context, in bounds coordinates.
    virtual void drawRect(CGRect rect);
    // The whole view is drawn again at the next render.
    void setNeedsDisplay();
    // Only `rect` (bounds coordinates) is drawn again: from the first call on, the view keeps its last
    // raster, and the next render clears the union of the rectangles asked for since the last one, clips to
    // it and hands it to drawRect. An empty rectangle asks for nothing.
    void setNeedsDisplayInRect(CGRect rect);
    // Changes whenever the content must be drawn again, so the compositor can keep textures.
    std::uint64_t contentVersion() const { return contentVersion_; }
    // The view's own content (drawRect and layer contents, without background and subviews) at
    // `scale` (0 = the screen's); nullptr when the view draws nothing of its own.
    std::shared_ptr<UIImage> renderContent(CGFloat scale = 0);
    // A text naming everything the view's own drawing depends on, so that views drawing the same picture
    // (labels with the same text, font and size) share one; empty when the picture is the view's own.
    std::string sharedContentSignature() const;
    // The view and its subviews as shown now, composited with Cairo into an image of the bounds size.
    std::shared_ptr<UIImage> renderToImage(CGFloat scale = 0);
    void drawHierarchy(const CGContextRef& context);

    // --- Animations ---
    static void animateWithDuration(double duration, std::function<void()> animations,
                                    std::function<void(bool)> completion = {});
    static void animateWithDuration(double duration, double delay, UIViewAnimationOptions options,
                                    std::function<void()> animations,
                                    std::function<void(bool)> completion = {});
    // A spring: damping ratio 0...1 (1 = no overshoot), initial velocity in distances per second.
    static void animateWithDuration(double duration, double delay, CGFloat dampingRatio, CGFloat velocity,
                                    UIViewAnimationOptions options, std::function<void()> animations,
                                    std::function<void(bool)> completion = {});
    // The changes happen at once; the view's content takes `duration` to change over, then completion.
    static void transitionWithView(const std::shared_ptr<UIView>& view, double duration,
                                   UIViewAnimationOptions options, std::function<void()> animations,
                                   std::function<void(bool)> completion = {});
    // Replaces `from` by `to` in from's superview after the transition.
    static void transitionFromView(const std::shared_ptr<UIView>& from, const std::shared_ptr<UIView>& to,
                                   double duration, UIViewAnimationOptions options,
                                   std::function<void(bool)> completion = {});
    static void performWithoutAnimation(const std::function<void()>& actions);
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    // The begin/commit form: changes between the two calls are animated with the settings made there.
    static void beginAnimations(const std::string& animationID);
    static void commitAnimations();
    static void setAnimationDuration(double duration);
    static void setAnimationDelay(double delay);
    static void setAnimationCurve(UIViewAnimationCurve curve);
    static void setAnimationBeginsFromCurrentState(bool fromCurrentState);
    static void setAnimationRepeatAutoreverses(bool autoreverses);
    static void setAnimationRepeatCount(float count);
    // The delegate's will-start and did-stop selectors.
    static void setAnimationWillStartHandler(std::function<void(const std::string& animationID)> handler);
    static void
    setAnimationDidStopHandler(std::function<void(const std::string& animationID, bool finished)> handler);
    // Any view animation still running (the host keeps drawing frames while there is one).
    static std::size_t runningAnimationCount();

    // --- Attached values (the platform's associated objects) ---
    // Kept and released with the view; an empty value removes the key.
    void setAssociatedObject(const std::string& key, std::any value);
    const std::any* associatedObject(const std::string& key) const;

    // The view controller whose view this is.
    UIViewController* viewController() const { return viewController_; }

protected:
    // Bumps the content version and asks for a whole redraw; drawing subclasses call it when what they show
    // changes.
    void contentChanged();
    // What the view's drawRect depends on, for sharedContentSignature; empty (the default) when the
    // drawing is the view's own. A class answers only for itself, not for subclasses that draw otherwise.
    virtual std::string contentSignature() const { return {}; }

private:
    friend class UIViewController;
    friend class UIWindow;

    void setSuperviewInternal(UIView* superview);
    void moveToWindow(UIWindow* oldWindow, UIWindow* newWindow);
    UIWindow* windowPtr() const;
    void detachSubview(const std::shared_ptr<UIView>& view);
    void boundsSizeChanged(CGSize oldSize);
    void willChangeAnimatable(CALayer::Property property, const CALayer::PropertyValue& newValue);
    void drawLayer(const CGContextRef& context, bool isRoot);
    // Draws the dirty rectangle again into the kept raster; false when a whole redraw is needed instead.
    bool redrawKeptRaster(CGFloat scale);
    CGAffineTransform transformToSuperview() const;

    std::weak_ptr<UIView> superview_;
    std::vector<std::shared_ptr<UIView>> subviews_;
    CGPoint center_;
    CGRect bounds_;
    CGAffineTransform transform_;
    CGFloat alpha_ = 1;
    bool hidden_ = false;
    bool opaque_ = true;
    UIColor backgroundColor_;
    std::shared_ptr<UIImage> backgroundPattern_;
    UIViewContentMode contentMode_ = UIViewContentMode::ScaleToFill;
    CGFloat contentScaleFactor_ = 0;
    std::optional<UIColor> tintColor_;
    int tag_ = 0;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    bool needsLayout_ = true;
    bool drawsNothing_ = false;
    UIViewAutoresizing autoresizingMask_ = UIViewAutoresizingNone;
    bool autoresizesSubviews_ = true;
    std::uint64_t contentVersion_ = 1;
    // The kept raster of setNeedsDisplayInRect and what must be drawn again into it.
    CGContextRef keptRaster_;
    CGRect keptRasterBounds_;
    bool keepsRaster_ = false;
    bool needsWholeRedraw_ = true;
    CGRect dirtyRect_ = CGRectNull;
    std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers_;
    mutable std::unique_ptr<CALayer> layer_;
    std::map<std::string, std::any> associated_;
    UIViewController* viewController_ = nullptr;
};
