#pragma once
// A view that lets a finger paint over whatever lies beneath it, drawn with Core Graphics in drawRect. It
// keeps an ordered list of strokes, each a colour stroke (midpoint quadratics with a colour and width) or a
// stamp stroke (an image stamped every imageOffset points along the finger's track), with an undo cursor,
// and redraws only the rectangles a move invalidates, skipping every stroke and stamp outside them.
//
//     auto view = TavikColorSplashView::create(CGRectMake(0, 0, 414, 736));
//     view->setBrushColor(UIColor::redColor());       // colour mode
//     view->setBrushImage(stamp); view->setBrushSize({40, 40}); // or stamp mode
//
// The background is clear; a stroke in the clear colour erases the strokes under it.

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "drawing/CoreGraphic/BrushColorInfo.h"
#include "drawing/CoreGraphic/BrushImageInfo.h"
#include "drawing/CoreGraphic/TavikColorBaseView.h"

class TavikColorSplashView : public TavikColorBaseView {
public:
    using Stroke = std::variant<BrushColorInfo, BrushImageInfo>;

    static std::shared_ptr<TavikColorSplashView> create(CGRect frame);
    void initWithFrame(CGRect frame) override;

    // Redraws the strokes that meet the rectangle, in order, and logs how many were drawn and skipped.
    void drawRect(CGRect rect) override;

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;

    // Removes every stroke.
    void clearPathInfo();
    void resetDrawing() override;
    // Undo: the last live stroke becomes part of the redo tail, kept until the next touch-down.
    void backward() override;
    // Redo: the first stroke of the redo tail is live again.
    void forward() override;
    // Colour mode with c; every colour stroke, undone ones too, takes c's red, green and blue and keeps its
    // own alpha, except strokes of the clear colour, which stay erasers.
    void changeColor(UIColor c);

    bool canBackward() const override { return currentPathCount_ > 0; }

    // Colour of new colour strokes; a colour clears brushImage.
    const std::optional<UIColor>& brushColor() const { return brushColor_; }
    void setBrushColor(std::optional<UIColor> color);
    // Line width of new colour strokes, points; a change shows the guide.
    double brushWidth() const { return brushWidth_; }
    void setBrushWidth(double width);
    // From the finger up to the painting point, points; a change shows the guide.
    double brushOffset() const { return brushOffset_; }
    void setBrushOffset(double offset);
    // The stamp image; one selects stamp mode and clears brushColor. brushSize is not refitted.
    const std::shared_ptr<UIImage>& brushImage() const { return brushImage_; }
    void setBrushImage(std::shared_ptr<UIImage> image);
    // Spacing between stamps, points.
    double imageOffset() const { return imageOffset_; }
    void setImageOffset(double offset) { imageOffset_ = offset; }
    // Stamp size, points: with a stamp image set, the image's aspect fitted inside s.
    CGSize brushSize() const { return brushSize_; }
    void setBrushSize(CGSize s);

    CGPoint currentPoint() const { return currentPoint_; }
    CGPoint lastPoint() const { return lastPoint_; }
    CGPoint lastLastPoint() const { return lastLastPoint_; }
    // Strokes in painting order; the first currentPathCount are live.
    const std::vector<Stroke>& pathInfo() const { return pathInfo_; }
    std::uint64_t currentPathCount() const { return currentPathCount_; }

private:
    void beginStampStroke();
    void beginColorStroke(const UITouchSet& touches, UIEvent* event);
    void moveColorStroke(const UITouch& touch);
    void moveStampStroke(const UITouch& touch);

    std::vector<Stroke> pathInfo_;
    std::uint64_t currentPathCount_ = 0;
    bool oneTap_ = false;
    bool newForward_ = false;
    std::optional<UIColor> brushColor_ = UIColor::blackColor();
    double brushWidth_ = 128;
    double brushOffset_ = 0;
    std::shared_ptr<UIImage> brushImage_;
    double imageOffset_ = 40;
    CGSize brushSize_;
    CGPoint currentPoint_;
    CGPoint lastPoint_;
    CGPoint lastLastPoint_;
};
