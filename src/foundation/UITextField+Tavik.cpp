/*
 * Makes a text field from a layout record and picks a line width by device class. The parent view
 * is used twice, first to work out the frame and last as the view the finished field is attached
 * to.
 */
#include "foundation/UITextField+Tavik.h"

#include "foundation/UIDeviceHardware.h"
#include "foundation/UIInfo.h"
#include "foundation/UIView+Tavik.h"
#include "foundation/ViewFactoryFrame.h"
#include "platform/ui/UITextField.h"

namespace UITextFieldTavik {

std::shared_ptr<UITextField> textFieldWithBGImagePrefix(const std::shared_ptr<const UIInfo>& info,
                                                        const std::shared_ptr<UIView>& addToView,
                                                        const std::shared_ptr<UITextFieldDelegate>& delegate,
                                                        bool adjustRect) {
    auto field = UITextField::create(ViewFactoryFrame::frameForRecord(info, addToView, adjustRect));
    field->setBackgroundColor(UIColor::whiteColor());
    field->setKeyboardType(UIKeyboardType::NumbersAndPunctuation);
    field->setTextAlignment(NSTextAlignment::Center);
    field->setUserInteractionEnabled(true);
    field->setClearsOnBeginEditing(true);
    field->setDelegate(delegate);
    UIViewTavik::setDebugBackgroundColor(field);
    // Attached only after the setup above, so the field enters the parent fully configured.
    ViewFactoryFrame::addToParent(addToView, field);
    return field;
}

double keyboardLineWidth() {
    // The tests run in order and the first match wins; a device that matches none of them gets
    // 270, the same as the 6 class.
    if (UIDeviceHardware::isPhone4() || UIDeviceHardware::isPhone5()) return 210;
    if (UIDeviceHardware::isPhone6()) return 270;
    if (UIDeviceHardware::isPhone6S()) return 310;
    if (UIDeviceHardware::isPad()) return 650;
    return 270;
}

} // namespace UITextFieldTavik
