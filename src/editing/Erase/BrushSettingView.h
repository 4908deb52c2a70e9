#pragma once
// The erase editor's brush panel: a strip drawn from layout records with a brush-size slider (32 to 256
// backing pixels), a finger-offset slider (0 to 153.6 points) and three brush-shape buttons, plus a red
// preview of the size and the offset shown while a slider is dragged. It reports every change to its weak
// delegate and never talks to the canvas itself; the first layout pass reports the starting values (128, 0,
// 1), so a screen learns them even while the panel is hidden. The stored values are not pushed back into
// the sliders.
//
// The four layout records are class-wide and rebuilt by every create(): a panel already on screen keeps
// what it drew.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editing/Erase/BrushSettingViewDelegate.h"
#include "platform/ui/UIView.h"

class CAShapeLayer;
class UIButton;
class UIImage;
class UIInfo;
class UISlider;

class BrushSettingView : public UIView {
public:
    inline static constexpr float kMinimumBrushSize = 32;
    inline static constexpr float kMaximumBrushSize = 256;
    inline static constexpr float kStartBrushSize = 128;
    inline static constexpr float kMaximumBrushOffset = 153.6f;
    inline static constexpr std::int64_t kStartBrushShapeIndex = 1;
    inline static constexpr int kBrushShapeCount = 3;
    inline static constexpr const char* kSelectBadgeName = "brush-shape-select-icon";

    // The records named by the prefix, a panel in the background record's rectangle (absolute screen
    // points) and its controls. The caller adds it to its view and controls its alpha.
    static std::shared_ptr<BrushSettingView> create(const std::shared_ptr<BrushSettingViewDelegate>& delegate,
                                                    const std::string& namePrefix);
    // Rebuilds the class-wide records: prefix + "-bottom-edit-bg-image", "-bottom-slider-a-image",
    // "-bottom-slider-b-image" and "-bottom-pencil-shape-a/b/c-button".
    static void initGlobal(const std::string& namePrefix);

    void layoutSubviews() override;

    double brushSize() const { return brushSize_; }
    void setBrushSize(double size) { brushSize_ = size; }
    double brushOffset() const { return brushOffset_; }
    void setBrushOffset(double offset) { brushOffset_ = offset; }
    // The three stamps, index = shape index; a missing bundle image is replaced by a plain round stamp.
    const std::vector<std::shared_ptr<UIImage>>& brushShapes() const { return brushShapes_; }
    void setBrushShapes(std::vector<std::shared_ptr<UIImage>> shapes) { brushShapes_ = std::move(shapes); }
    std::int64_t brushShapeIndex() const { return brushShapeIndex_; }
    void setBrushShapeIndex(std::int64_t index) { brushShapeIndex_ = index; }
    std::shared_ptr<BrushSettingViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<BrushSettingViewDelegate>& delegate) { delegate_ = delegate; }

    // The controls, for the screen's tests and scripted roads.
    const std::shared_ptr<UISlider>& sizeSlider() const { return sizeSlider_; }
    const std::shared_ptr<UISlider>& offsetSlider() const { return offsetSlider_; }
    const std::vector<std::shared_ptr<UIButton>>& shapeButtons() const { return shapeButtons_; }
    const std::shared_ptr<UIButton>& selectedButton() const { return selectedButton_; }
    const std::shared_ptr<CAShapeLayer>& circleLayer() const { return circleLayer_; }
    const std::shared_ptr<CAShapeLayer>& offsetCircleLayer() const { return offsetCircleLayer_; }

private:
    void initUI();
    void notifySize();
    void notifyOffset();
    void notifyShapeIndex();
    void sizeSliderValueChanged();
    void offsetSliderValueChanged();
    void shapeButtonTapped(const std::shared_ptr<UIButton>& button);
    void createTip();
    void showTip();
    void hideTip();
    void drawTip();
    std::shared_ptr<BrushSettingView> self();

    std::shared_ptr<UIButton> selectedButton_;
    bool initialized_ = false;
    std::shared_ptr<CAShapeLayer> circleLayer_;
    std::shared_ptr<CAShapeLayer> offsetCircleLayer_;
    double brushSize_ = 0;
    double brushOffset_ = 0;
    std::vector<std::shared_ptr<UIImage>> brushShapes_;
    std::int64_t brushShapeIndex_ = 0;
    std::weak_ptr<BrushSettingViewDelegate> delegate_;
    std::shared_ptr<UISlider> sizeSlider_;
    std::shared_ptr<UISlider> offsetSlider_;
    std::vector<std::shared_ptr<UIButton>> shapeButtons_;
};
