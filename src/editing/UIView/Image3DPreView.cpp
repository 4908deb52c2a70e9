/*
 * Fills an HTML template with the view's settings and shows the result in a web view. Drawing and
 * changePreViewImageUrl both end in drawContentView, which creates the web view and engine once,
 * copies the current fields into the engine and loads the page anew. The plain setters only store
 * values, so these wait for the next load.
 */
#include "editing/UIView/Image3DPreView.h"

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/TemplateEngine.h"
#include "platform/ui/UIWebView.h"

std::shared_ptr<Image3DPreView> Image3DPreView::create(CGRect frame) {
    auto view = std::make_shared<Image3DPreView>();
    view->initWithFrame(frame);
    return view;
}

void Image3DPreView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    animationYpos_ = 0;
}

void Image3DPreView::drawRect(CGRect rect) {
    UIView::drawRect(rect);
    drawContentView();
}

void Image3DPreView::drawContentView() {
    if (!webView_) {
        webView_ = UIWebView::create(bounds());
        addSubview(webView_);
        webView_->setBackgroundColor(UIColor::clearColor());
    }
    if (!engine_) engine_ = std::make_shared<TemplateEngine>();

    // The engine outlives a single load, so a URL that is now missing has to be removed by name;
    // otherwise the page would still get the one from the previous load.
    auto setURL = [this](const std::string& name, const std::optional<std::string>& url) {
        if (url)
            engine_->setGlobalValue(name, *url);
        else
            engine_->removeGlobalValue(name);
    };
    setURL("backgroundImage", backgroundImageUrl_);
    engine_->setGlobalValue("width", float(bounds().size.width));
    engine_->setGlobalValue("height", float(bounds().size.height));
    setURL("skinUrl", imageUrl_);
    engine_->setGlobalValue("isRotation", isRotation_);
    engine_->setGlobalValue("isPause", isPause_);
    engine_->setGlobalValue("isRunning", isRunning_);
    engine_->setGlobalValue("ypos", float(animationYpos_));

    Bundle& bundle = Bundle::mainBundle();
    std::string page;
    if (auto path = bundle.pathForResource("index", "html")) {
        page = engine_->processTemplateInFileAtPath(*path).value_or("");
    } else {
        TLOG_ERROR(
            "[Image3DPreView] The page template index.html is missing; the preview shows an empty page");
    }
    // The closing slash marks the bundle path as a folder, so relative links in the page resolve
    // inside it and not beside it.
    webView_->loadHTMLString(page, "file://" + bundle.bundlePath() + "/");
}

void Image3DPreView::reloadDataForPreView() {
    // Iterates over a copy, because removing a view changes the subview list itself.
    const auto views = subviews();
    for (const auto& view : views)
        view->removeFromSuperview();
}

void Image3DPreView::changePreViewImageUrl(const std::optional<std::string>& url, bool rotation, bool paused,
                                           bool running) {
    // All four values are stored before the load, since drawContentView reads them from the
    // fields.
    imageUrl_ = url;
    isRunning_ = running;
    isPause_ = paused;
    isRotation_ = rotation;
    drawContentView();
}
