#pragma once
// General questions and helpers: system version, host lookup, page counts, the App Store short link,
// gesture states.

#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>

class UIGestureRecognizer;
class UIImage;
class UIInfo;

class CommonUtility {
public:
    // Whether the system version's leading number, read in single precision, is at least `version`.
    static bool versionEqualOrAbove(double version);

    // One IPv4 address of the host in dotted form, picked at random among its first eight; nullopt on
    // failure (logged). Blocks for the lookup.
    static std::optional<std::string> getIPFromHost(const std::optional<std::string>& host);

    // The number of pages for `totalNum` items at `onePageNum` a page; 0 (logged) when either is 0.
    static long pageNum(long totalNum, long onePageNum);

    // Debug hooks; they do nothing.
    static void showDebugAlert(const std::string& title, const std::string& message);
    static void logImage(const std::shared_ptr<UIImage>& image, double first, double second);

    // The App Store short link for an app name: "http://appstore.com/" and the name lower-cased, without
    // blanks, commas and dashes, "&" spelled "and".
    static std::string convertToAppStoreURL(const std::string& appName);
    static void jumpToAppStoreWithName(const std::string& appName);

    // The platform's name of a gesture recognizer state (0 possible ... 5 failed); nullopt otherwise.
    static std::optional<std::string> gestureStateString(int state);
    // The recognizer's state is began; false for none.
    static bool gestureBegan(const UIGestureRecognizer* gesture);
    // The recognizer's state is ended, cancelled or failed; false for none.
    static bool gestureEnded(const UIGestureRecognizer* gesture);
    // True exactly when one is a pinch recognizer and the other a rotation recognizer, in either order.
    static bool gestureRecognizer(const UIGestureRecognizer* gesture,
                                  const UIGestureRecognizer* shouldRecognizeSimultaneouslyWith);

    // ---- Design canvas to screen (CommonUtility+Canvas.cpp).

    // Canvas pixels to a screen fraction, rounded to single precision. Axis 1 divides by the canvas width,
    // any other axis by its height: 1536 x 2048 on a pad, 640 x 960 on an iPhone 4-class phone unless
    // needSpecialHandleI4Image, else 1242 x 2208.
    static float transValueFromCanvasToDevice(double value, int orientation, bool needSpecialHandleI4Image);
    // 1136 / 960 on an iPhone 4-class phone, 1 otherwise.
    static double getHeightAdjustment();
    // The iPhone 4 height factor: 1.183 (single precision) on an iPhone 4-class phone, 1 elsewhere, fixed
    // at first use; only an iPhone 4-class phone takes a new one.
    static void setScaleFactor(double factor);
    static double getScaleFactor();
    static void setInternalFactor(double factor);
    static double getInternalFactor();
    // The frame's height times the scale factor; move type 1 moves y up by the change, 2 down, 3 up by half.
    static CGRect scaleHeight(CGRect frame, unsigned long withOriginMove);
    static void scaleUIInfoHeight(const std::shared_ptr<UIInfo>& info, unsigned long withOriginMove);
    // Width and height times the scale factor, the frame kept centred.
    static CGRect scaleRect(CGRect frame);
    // value x screen width / 320.
    static double scaleAccordingToIPhone5(double value);
    // The main screen's bounds as the interface is turned: width and height exchanged in landscape.
    static CGRect screenBounds();
    // The factors are worked out again at the next use (after a device change).
    static void resetScaleFactorsForTesting();
};
