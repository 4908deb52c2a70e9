#pragma once
// What every screen of `editkit` opens over: the bundle's sample photo, or a photo of the user's.

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"

class UIButton;
class UIImage;
class UIView;

namespace EditKitSample {

// Reads the picture (PNG or JPEG, at scale 1) that photo() gives instead of the sample once read: on the
// global queue, as the image picker reads a pick (up to a second for the largest), decoded to fit in
// kPickedImageMaxPixels and turned upright as its EXIF orientation shows it. `read` runs on the main queue
// once photo() gives it, or once a file that is missing, empty or not a picture the decoder reads has left
// the sample (one line logged, kept as photoNotice()). Until then, and for an empty path, photo() gives the
// sample; an empty path runs `read` at once. A later call drops a read still under way. Main thread.
void readPhotoFile(const std::string& path, std::function<void()> read);
// Why the photo given to readPhotoFile is not used; empty when it is, or when none was given.
const std::string& photoNotice();

// The photo readPhotoFile read, else "editkit-sample.jpg", 750 x 1000 pixels at scale 1; null, logged,
// when the bundle lacks it.
std::shared_ptr<UIImage> photo();

// The platform's camera "captures" the newest photo of the picture folder, and a fresh sandbox has none: then
// the photo (the user's or the sample) goes there, so that a screen that starts over from the camera has a
// picture to take.
// False, logged, when it cannot be written. On any thread, but not while readPhotoFile's `read` is due.
bool stockPhotoLibrary();

// A titled button over `frame` of the view, running the action on a tap.
std::shared_ptr<UIButton> addButton(UIView& view, CGRect frame, const std::string& title,
                                    std::function<void()> action);

// A small "Back" button at the top left of a screen's view that pops the screen (the back key does too); the
// button added.
std::shared_ptr<UIButton> addBackButton(UIView& view);

// The photo, fitted whole on a black view of the screen's size.
void showPhoto(UIView& view);

} // namespace EditKitSample
