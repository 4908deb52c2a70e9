/*
 * Makes a shared TavikTextView and gives it its frame before returning.
 */
#include "editing/TextViewController/TavikTextView.h"

std::shared_ptr<TavikTextView> TavikTextView::create(CGRect frame) {
    auto view = std::make_shared<TavikTextView>();
    view->initWithFrame(frame);
    return view;
}
