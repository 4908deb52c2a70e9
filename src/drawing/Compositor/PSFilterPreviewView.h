#pragma once
// The preview of a filtered picture: an image preview view as it is, under its own name for filter screens.

#include <memory>

#include "drawing/Compositor/PSImagePreviewView.h"

class PSFilterPreviewView : public PSImagePreviewView {
public:
    static std::shared_ptr<PSFilterPreviewView> create(CGRect frame);
};
