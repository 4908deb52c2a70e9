#pragma once
// What every screen of `editkit` opens over: the bundle's sample photo.

#include <memory>

class UIImage;
class UIView;

namespace EditKitSample {

// "editkit-sample.jpg", 750 x 1000 pixels at scale 1; null, logged, when the bundle lacks it.
std::shared_ptr<UIImage> photo();

// The platform's camera "captures" the newest photo of the picture folder, and a fresh sandbox has none: then
// the sample photo goes there, so that a screen that starts over from the camera has a picture to take.
// False, logged, when it cannot be written.
bool stockPhotoLibrary();

// A small "Back" button at the top left of a screen's view that pops the screen (the back key does too).
void addBackButton(UIView& view);

} // namespace EditKitSample
