#pragma once
// A layer that belongs to no view. Added to a view's layer (CALayer::addSublayer above the subviews,
// insertSublayerBelowSubviews between the view's content and its subviews, or insertSublayerBelow just
// under one subview), it is drawn there by the host
// in that layer's coordinates, over its own frame. What it shows is its drawInContext, which a subclass
// overrides to draw its own content in the layer's own coordinates (the bounds). Explicit animations of
// "bounds" (and of what a subclass adds, such as a shape layer's "path") run on the run-loop clock, like
// those of a view's layer; the frame keeps its centre while the bounds change, as on the platform.
//
//     class GuideLayer : public CAStandaloneLayer {
//         void drawInContext(const CGContextRef& context) const override { ... }
//     };
//     auto guide = std::make_shared<GuideLayer>();
//     guide->setFrame(view->bounds());
//     view->layer().insertSublayerBelowSubviews(guide);

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/CAAnimationList.h"
#include "platform/ui/CABasicAnimation.h"

class CALayer;
class UIView;

class CAStandaloneLayer : public std::enable_shared_from_this<CAStandaloneLayer> {
public:
    CAStandaloneLayer();
    virtual ~CAStandaloneLayer();
    CAStandaloneLayer(const CAStandaloneLayer&) = delete;
    CAStandaloneLayer& operator=(const CAStandaloneLayer&) = delete;

    // The frame in the superlayer's coordinates; a zero frame (the default) puts the layer's own
    // coordinates on the superlayer's.
    CGRect frame() const;
    void setFrame(CGRect frame);
    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds);
    // The centre of the frame.
    CGPoint position() const { return position_; }
    void setPosition(CGPoint position);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    void setNeedsDisplay() { changed(); }

    // The layer it was added to; nullptr when in none.
    CALayer* superlayer() const { return superlayer_; }
    void removeFromSuperlayer();
    // Drawn between the view's content and its subviews rather than above the subviews.
    bool isBelowSubviews() const { return belowSubviews_; }
    // The subview it is drawn just under (CALayer::insertSublayerBelow); null for the others. One whose
    // subview has left the view is drawn above the subviews.
    std::shared_ptr<const UIView> belowView() const { return belowView_.lock(); }
    // Whether it is drawn just under one of `view`'s subviews.
    bool isBelowSubviewOf(const UIView& view) const;

    // Explicit animations (CABasicAnimation). Adding under a key in use replaces (and stops) the one there.
    void addAnimation(std::shared_ptr<CAAnimation> animation, const std::string& key);
    std::shared_ptr<CAAnimation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    bool hasAnimations() const { return !animations_.empty(); }

    // The bounds and frame shown now, with the running animations applied.
    CGRect presentationBounds() const;
    CGRect presentationFrame() const;

    // What the layer covers in its superlayer's coordinates, as shown now (null when nothing shows).
    virtual CGRect drawnBounds() const;
    // Draws the layer's own content in its own coordinates (the bounds); nothing by default.
    virtual void drawInContext(const CGContextRef& context) const;
    // Draws the layer as shown now into `context`, whose user space is the superlayer's coordinates.
    void renderInContext(const CGContextRef& context) const;

    // A number no other layer has, and one that changes with every change of the picture (also while an
    // animation runs, as the picture then changes with time).
    std::uint64_t identity() const { return identity_; }
    std::uint64_t contentVersion() const { return contentVersion_; }
    // A number for the picture shown at this moment: the content version, and the animation's progress.
    std::string presentationSignature() const;

protected:
    void changed() { ++contentVersion_; }
    // The model value of an animatable key path ("bounds" here; subclasses add theirs), empty when the
    // layer has no such property.
    virtual CAAnimationValue modelValue(const std::string& keyPath) const;
    // The value of `keyPath` shown now: the model value with the running animations of that path applied.
    CAAnimationValue presentationValue(const std::string& keyPath) const;
    // Whether the layer clips its drawing to its bounds (a shape layer's path may reach past them).
    virtual bool clipsToBounds() const { return true; }

private:
    friend class CALayer;

    CGPoint position_{0, 0};
    CGRect bounds_{{0, 0}, {0, 0}};
    bool hidden_ = false;
    bool belowSubviews_ = false;
    std::weak_ptr<const UIView> belowView_;
    CALayer* superlayer_ = nullptr;
    std::uint64_t identity_;
    std::uint64_t contentVersion_ = 1;
    CAAnimationList<CAAnimationValue> animations_{[this] { changed(); }};
};

// The value between `from` and `to` at progress t (0...1): rectangles, sizes, points and numbers blend;
// paths blend point by point when they have the same elements, and jump at the end otherwise.
CAAnimationValue CAAnimationInterpolate(const CAAnimationValue& from, const CAAnimationValue& to, double t);
