/*
 * Picks both alert texts by asking UIInfo for the interface language at each call, then creates
 * the alert and shows it.
 */
#include "foundation/UIAlertView+Tavik.h"

#include "foundation/UIInfo.h"
#include "platform/ui/UIAlertView.h"

namespace UIAlertViewTavik {

void showProblemAlert() {
    const bool chinese = UIInfo::isChinese();
    auto alert =
        UIAlertView::create(chinese ? "出错了，请稍后再试" : "Enconter a problem, please try again later.",
                            "", nullptr, std::string(chinese ? "好的" : "OK"));
    alert->show();
}

} // namespace UIAlertViewTavik
