/*
 * Makes the view first and then runs initWithFrame on it, which ends in doInit.
 */
#include "drawing/Compositor/PSFilterPreviewView.h"

std::shared_ptr<PSFilterPreviewView> PSFilterPreviewView::create(CGRect frame) {
    auto view = std::make_shared<PSFilterPreviewView>();
    view->initWithFrame(frame);
    return view;
}
