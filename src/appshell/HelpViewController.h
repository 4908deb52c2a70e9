#pragma once
// The help overlay of one editing tool: a full-screen help image over the dimmed current screen, shown at
// most a given number of times per tool, counted across launches under "Tavik-Help-VC" + the tool name.

#include "platform/ui/UIViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class UIInfo;

class HelpViewController : public UIViewController {
public:
    // The tools: 0 "sticker", 1 "eraser", 2 "facedetect", 3 "lasso".
    static constexpr std::int64_t kTypeCount = 4;

    // The tool name of a type; nullopt outside 0 to 3.
    static std::optional<std::string> typeName(std::int64_t type);
    static bool canShowHelp(std::int64_t type, std::int64_t maxCount);
    // Counts, then presents over the current screen. False (logged) when over the limit or for a type
    // outside 0 to 3.
    static bool showHelp(std::int64_t type, std::int64_t maxCount);
    static std::int64_t currentCount(std::int64_t type);
    static void increaseCurrentCount(std::int64_t type);
    static std::string countKey(std::int64_t type);

    static std::shared_ptr<HelpViewController> createWithType(std::int64_t type);
    std::int64_t type() const { return type_; }
    std::string backgroundName() const;
    std::string cancelName() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }
    void pressCancelButton();

private:
    void decodeNetImage();
    void InitNetUI();

    std::int64_t type_ = 0;
    std::shared_ptr<UIInfo> background_;
    std::shared_ptr<UIInfo> cancel_;
};
