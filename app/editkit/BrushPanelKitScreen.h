#pragma once
// "brush-panel": the erase editor's brush panel shown over the sample photo, logging each report.

#include <string>
#include <vector>

#include "editing/Erase/BrushSettingViewDelegate.h"
#include "platform/ui/UIViewController.h"

class BrushPanelKitScreen : public UIViewController, public BrushSettingViewDelegate {
public:
    static std::shared_ptr<UIViewController> make(const std::vector<std::string>& arguments);

    void viewDidLoad() override;

    bool brushSettingViewChangeBrushSize(double brushSize) override;
    bool brushSettingViewChangeBrushOffset(double brushOffset) override;
    bool brushSettingViewChangeBrushShapeIndex(std::int64_t brushShapeIndex) override;
};
