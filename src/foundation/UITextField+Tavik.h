#pragma once
// Text fields built from layout records, and the width of a line of the keyboard's text.

#include <memory>

class UIView;
class UITextField;
class UITextFieldDelegate;
class UIInfo;

namespace UITextFieldTavik {

// The record's frame (relative to the parent when adjustRect), white background, the numbers-and-
// punctuation keyboard, centred text, touches on, cleared when editing begins, the delegate; added to the
// parent.
std::shared_ptr<UITextField> textFieldWithBGImagePrefix(const std::shared_ptr<const UIInfo>& info,
                                                        const std::shared_ptr<UIView>& addToView,
                                                        const std::shared_ptr<UITextFieldDelegate>& delegate,
                                                        bool adjustRect = true);

// 210 on iPhone 4 and 5-class phones, 270 on 6-class, 310 on 6s-class, 650 on a pad, 270 otherwise.
double keyboardLineWidth();

} // namespace UITextFieldTavik
