#pragma once
// The freehand lasso: a clear view laid over an image view (same frame, same parent) that records and draws
// the path of one finger in its line colour and tells its delegate when the finger lifts. cutImage answers
// the image view's picture cut along the closed path: cropped to the path's box, transparent outside it. A
// line of fewer than three points, or one whose box is empty, is no line: the cut answers nullptr, logged.

#include <memory>
#include <vector>

#include "platform/graphics/UIColor.h"
#include "platform/ui/UIView.h"

class CAShapeLayer;
class UIImage;
class UIImageView;
class UILassoPathView;

class UILassoPathViewDelegate {
public:
    virtual ~UILassoPathViewDelegate() = default;
    virtual void lassoPathViewDidEndLine(UILassoPathView& view) = 0;
};

class UILassoPathView : public UIView {
public:
    // Over the image view: its frame, in its parent (added there).
    static std::shared_ptr<UILassoPathView>
    createOverImageView(const std::shared_ptr<UIImageView>& imageView);

    std::shared_ptr<UILassoPathViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UILassoPathViewDelegate>& delegate) { delegate_ = delegate; }
    const UIColor& lineColor() const { return lineColor_; }
    void setLineColor(UIColor color);
    // The line in this view's points.
    const std::vector<CGPoint>& points() const { return points_; }
    bool hasLine() const;

    // The image view's picture cut along the closed line, at the picture's pixel size per point of the view.
    std::shared_ptr<UIImage> cutImage(const UIImageView& imageView) const;

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

private:
    void redraw();

    std::weak_ptr<UILassoPathViewDelegate> delegate_;
    UIColor lineColor_ = UIColor::greenColor();
    std::vector<CGPoint> points_;
    std::shared_ptr<CAShapeLayer> lineLayer_;
    bool drawing_ = false;
};
