#pragma once
// The photo cell: the view that carries one photo inside a cell of a decorated canvas. It sizes itself to
// the photo fitted into an area and keeps a 1-point border band around it (bounds = photo size + 2 on each
// axis). While the photo is edited it draws a thirds grid with an outline (normalColor, width 1), and a
// highlighted border (highlightedColor, width 2) when the photo snaps to an edge. Its first subview, when
// it is an image view, shows the photo.

#include <memory>

#include "platform/graphics/UIColor.h"
#include "platform/ui/UIView.h"

class CAShapeLayer;
class UIImage;

class SNSPhotoEditControl : public UIView {
public:
    static std::shared_ptr<SNSPhotoEditControl> create(CGRect frame);
    void initWithFrame(CGRect frame) override;

    // setEditingPhoto(image, canvasSize) with the image's own size.
    void setEditingPhoto(const std::shared_ptr<UIImage>& image);
    // Bounds to the fit size of the image in canvasSize, plus the border band; shows the image.
    void setEditingPhoto(const std::shared_ptr<UIImage>& image, CGSize canvasSize);
    // Bounds (0, 0, w + 2, h + 2), logged before and after.
    void setPhotoSize(CGSize size);
    // The bounds inset by the border band.
    CGSize photoSize() const;

    void hideAuxiliary();
    // These two do nothing while the grid is not allowed (needShowAuxiliary off).
    void showAuxiliary();
    void showAuxiliaryWithHighlighted(bool highlighted);
    // The grid with `bounds` as its outline and, highlighted, the border; draws whatever needShowAuxiliary.
    void showAuxiliaryWithBounds(CGRect outline, bool highlighted);

    bool needShowAuxiliary() const { return needShowAuxiliary_; }
    void setNeedShowAuxiliary(bool allowed) { needShowAuxiliary_ = allowed; }
    bool isEditing() const { return isEditing_; }
    void setIsEditing(bool editing) { isEditing_ = editing; }
    const std::shared_ptr<UIImage>& image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image) { image_ = std::move(image); }
    const UIColor& normalColor() const { return normalColor_; }
    void setNormalColor(UIColor color) { normalColor_ = color; }
    const UIColor& highlightedColor() const { return highlightedColor_; }
    void setHighlightedColor(UIColor color) { highlightedColor_ = color; }
    const std::shared_ptr<CAShapeLayer>& auxiliaryLayer() const { return auxiliaryLayer_; }
    const std::shared_ptr<CAShapeLayer>& highlightedBordeLayer() const { return highlightedBordeLayer_; }

private:
    bool needShowAuxiliary_ = true;
    bool isEditing_ = false;
    std::shared_ptr<UIImage> image_;
    UIColor normalColor_ = UIColor::blackColor();
    UIColor highlightedColor_ = UIColor::redColor();
    std::shared_ptr<CAShapeLayer> auxiliaryLayer_;
    std::shared_ptr<CAShapeLayer> highlightedBordeLayer_;
};
