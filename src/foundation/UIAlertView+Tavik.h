#pragma once
// The generic "try again later" alert in the interface language.

namespace UIAlertViewTavik {

// Title and an "OK" button only: "出错了，请稍后再试" / "好的" in a Chinese interface, else
// "Enconter a problem, please try again later." / "OK".
void showProblemAlert();

} // namespace UIAlertViewTavik
