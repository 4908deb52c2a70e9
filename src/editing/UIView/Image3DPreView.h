#pragma once
// A picture previewed inside a web page: the bundle template "index.html" filled with the picture's URL
// ("skinUrl"), a background picture's URL, the view's size, three animation flags and a vertical position,
// shown in a web view over the whole preview. What the page draws with them is the page's own.
//
//     auto preview = Image3DPreView::create(frame);
//     preview->setBackgroundImageUrl(backgroundUrl);
//     preview->changePreViewImageUrl(skinUrl, true, false, true);

#include "platform/ui/UIView.h"

#include <memory>
#include <optional>
#include <string>

class TemplateEngine;
class UIWebView;

class Image3DPreView : public UIView {
public:
    static std::shared_ptr<Image3DPreView> create(CGRect frame);
    void initWithFrame(CGRect frame) override;

    // The superclass drawing, then drawContentView.
    void drawRect(CGRect rect) override;
    // Makes the web view and engine on first use, sets the page variables from the settings and loads
    // the filled page with the bundle folder as base URL. A missing URL leaves its variable unset; a
    // missing template gives an empty page (logged).
    void drawContentView();
    // Takes every subview (the web view among them) off the preview; later loads go to the web view,
    // which is no longer shown.
    void reloadDataForPreView();
    // Sets the picture and the three flags, then reloads at once.
    void changePreViewImageUrl(const std::optional<std::string>& url, bool rotation, bool paused,
                               bool running);

    // Setting these does not redraw by itself. URLs are absolute strings.
    const std::optional<std::string>& backgroundImageUrl() const { return backgroundImageUrl_; }
    void setBackgroundImageUrl(std::optional<std::string> url) { backgroundImageUrl_ = std::move(url); }
    const std::optional<std::string>& imageUrl() const { return imageUrl_; }
    void setImageUrl(std::optional<std::string> url) { imageUrl_ = std::move(url); }
    bool isRotation() const { return isRotation_; }
    void setIsRotation(bool rotation) { isRotation_ = rotation; }
    bool isPause() const { return isPause_; }
    void setIsPause(bool pause) { isPause_ = pause; }
    bool isRunning() const { return isRunning_; }
    void setIsRunning(bool running) { isRunning_ = running; }
    double animationYpos() const { return animationYpos_; }
    void setAnimationYpos(double ypos) { animationYpos_ = ypos; }

    const std::shared_ptr<UIWebView>& webView() const { return webView_; }
    const std::shared_ptr<TemplateEngine>& engine() const { return engine_; }

private:
    std::shared_ptr<UIWebView> webView_;
    std::shared_ptr<TemplateEngine> engine_;
    bool isRotation_ = false;
    bool isPause_ = false;
    bool isRunning_ = false;
    std::optional<std::string> backgroundImageUrl_;
    std::optional<std::string> imageUrl_;
    double animationYpos_ = 0;
};
