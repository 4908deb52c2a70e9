#pragma once
// The layer behind every view: the look the compositor gives it (corner radius, border, shadow, masking,
// contents) and its running animations. Geometry, opacity and background live in the view; the layer's
// accessors for them forward there. The presentation answers what is on screen now, with the view
// animations and the explicit animations applied to the model values.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"
#include "platform/ui/CAAnimationList.h"

class UIView;
class UIImage;
class CAStandaloneLayer;
class CAAnimation;
class UIViewAnimationGroup;

// What the compositor shows for a layer at this moment.
struct CALayerPresentation {
    CGPoint position;
    CGRect bounds;
    CGPoint anchorPoint{0.5, 0.5};
    CGAffineTransform transform;
    CGFloat opacity = 1;
    UIColor backgroundColor;
    // The bounding box of the transformed bounds in the superlayer.
    CGRect frame() const;
};

class CALayer {
public:
    explicit CALayer(UIView& view);
    virtual ~CALayer();
    CALayer(const CALayer&) = delete;
    CALayer& operator=(const CALayer&) = delete;

    // The view that owns the layer.
    UIView& delegate() const { return view_; }

    CGPoint position() const;
    void setPosition(CGPoint position);
    CGRect bounds() const;
    void setBounds(CGRect bounds);
    CGRect frame() const;
    void setFrame(CGRect frame);
    CGPoint anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(CGPoint anchorPoint);
    CGAffineTransform affineTransform() const;
    void setAffineTransform(CGAffineTransform transform);
    float opacity() const;
    void setOpacity(float opacity);
    bool isHidden() const;
    void setHidden(bool hidden);
    UIColor backgroundColor() const;
    void setBackgroundColor(UIColor color);

    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks) { masksToBounds_ = masks; }
    CGFloat cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(CGFloat radius) { cornerRadius_ = radius; }
    CGFloat borderWidth() const { return borderWidth_; }
    void setBorderWidth(CGFloat width) { borderWidth_ = width; }
    UIColor borderColor() const { return borderColor_; }
    void setBorderColor(UIColor color) { borderColor_ = color; }
    UIColor shadowColor() const { return shadowColor_; }
    void setShadowColor(UIColor color) { shadowColor_ = color; }
    float shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(float opacity) { shadowOpacity_ = opacity; }
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize offset) { shadowOffset_ = offset; }
    CGFloat shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(CGFloat radius) { shadowRadius_ = radius; }
    // An image shown stretched over the bounds, under the view's own drawing.
    const std::shared_ptr<UIImage>& contents() const { return contents_; }
    void setContents(std::shared_ptr<UIImage> image);
    void setNeedsDisplay();

    // Standalone layers (shape layers, self-drawing layers), drawn in this order (last = front): those
    // added with addSublayer above the view's content and subviews, those inserted below the subviews
    // between the content and the subviews, those inserted below a subview just under that subview (above
    // the subviews once it has left this view). The layer holds them; adding one that is in another layer
    // moves it here.
    const std::vector<std::shared_ptr<CAStandaloneLayer>>& sublayers() const { return sublayers_; }
    void addSublayer(const std::shared_ptr<CAStandaloneLayer>& layer);
    void insertSublayerBelowSubviews(const std::shared_ptr<CAStandaloneLayer>& layer);
    // `subview` should be one of this layer's view's subviews; the layer does not hold it.
    void insertSublayerBelow(const std::shared_ptr<CAStandaloneLayer>& layer, const UIView& subview);
    void removeSublayer(const CAStandaloneLayer* layer);

    // Explicit animations. Adding under a key in use replaces (and stops) the animation there.
    void addAnimation(std::shared_ptr<CAAnimation> animation, const std::string& key);
    std::shared_ptr<CAAnimation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimationForKey(const std::string& key);
    // Also stops the view animations running on this layer (their completions report false).
    void removeAllAnimations();
    bool hasAnimations() const { return !explicit_.empty() || !tweens_.empty(); }

    CALayerPresentation presentationLayer() const;

    // Draws the view and its subviews, as shown now, into the context at its current transform.
    void renderInContext(const CGContextRef& context) const;

    // --- Internal to the view layer: the tweens of view animation blocks. ---
    enum class Property { Position, Bounds, Transform, Opacity, BackgroundColor };
    using PropertyValue = std::array<double, 6>;
    PropertyValue presentationValue(Property property) const;
    void addTween(Property property, const PropertyValue& from, const PropertyValue& to,
                  const std::shared_ptr<UIViewAnimationGroup>& group);
    // The model value changed without animation: a tween of that property stops.
    void stopTween(Property property);
    void finishTweens(const std::shared_ptr<UIViewAnimationGroup>& group);
    static PropertyValue encode(Property property, const UIView& view);

private:
    struct Tween {
        Property property;
        PropertyValue from;
        PropertyValue to;
        std::shared_ptr<UIViewAnimationGroup> group;
    };
    using Running = CAAnimationList<CALayerPresentation>::Running;

    void applyExplicit(const Running& running, CALayerPresentation& p, double now) const;

    UIView& view_;
    CGPoint anchorPoint_{0.5, 0.5};
    bool masksToBounds_ = false;
    CGFloat cornerRadius_ = 0;
    CGFloat borderWidth_ = 0;
    UIColor borderColor_ = UIColor::blackColor();
    UIColor shadowColor_ = UIColor::blackColor();
    float shadowOpacity_ = 0;
    CGSize shadowOffset_{0, -3};
    CGFloat shadowRadius_ = 3;
    std::shared_ptr<UIImage> contents_;
    void addStandalone(const std::shared_ptr<CAStandaloneLayer>& layer, bool belowSubviews);

    std::vector<std::shared_ptr<CAStandaloneLayer>> sublayers_;
    std::vector<Tween> tweens_;
    CAAnimationList<CALayerPresentation> explicit_; // from state: the presentation when added
};
