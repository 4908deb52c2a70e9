#pragma once
// The view that shows an item while it is edited. Its behaviour belongs to a concrete editor.

#include "platform/ui/UIImageView.h"

class PSEditableImageView : public UIImageView {};
