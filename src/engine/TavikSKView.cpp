/*
 * The factory creates the view first, then runs the set-up, which applies the frame before the
 * display flags.
 */
#include "engine/TavikSKView.h"

std::shared_ptr<TavikSKView> TavikSKView::viewWithFrame(CGRect frame) {
    auto view = std::make_shared<TavikSKView>();
    view->initWithFrame(frame);
    return view;
}

void TavikSKView::initWithFrame(CGRect frame) {
    SKView::initWithFrame(frame);
    setShowsFPS(false);
    setShowsNodeCount(false);
    setAllowsTransparency(true);
}
