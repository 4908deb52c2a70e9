#pragma once
// A view kept for the text screen's family: it holds its parts' fields but does nothing beyond a plain view;
// the text screen does not use it.

#include <memory>

#include "platform/ui/UIView.h"

class UIPanGestureRecognizer;
class UIPinchGestureRecognizer;
class UITapGestureRecognizer;

class TavikTextView : public UIView {
public:
    static std::shared_ptr<TavikTextView> create(CGRect frame);

private:
    std::shared_ptr<UIView> rotateBgView_, shadowView_, gradientView_, textViewBgView_;
    std::shared_ptr<UIPanGestureRecognizer> rolateGesture_;
    std::shared_ptr<UITapGestureRecognizer> doubleGesture_;
    std::shared_ptr<UIPinchGestureRecognizer> pinchGesture_;
};
