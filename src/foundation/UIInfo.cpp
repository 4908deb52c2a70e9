// The layout record: building it from image names and layout dictionaries, and the grids laid out from it.
#include "foundation/UIInfo.h"

#include "foundation/CommonUtility.h"
#include "foundation/FolderConstants.h"
#include "foundation/FolderUtility.h"
#include "foundation/LookUp.h"
#include "foundation/NSString+Tavik.h"
#include "foundation/UIDeviceHardware.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Plain main-thread switches, as the layout code has always used them.
bool forceToUseNewVersion = false;
// Consulted only when a record is built from an image name prefix, so it must be set before that;
// existing records do not change.
bool adjustForIPhone4Switch = false;

constexpr const char* kPadSuffix = "-pad";
constexpr const char* kPhone4Suffix = "-i4";
constexpr const char* kPhoneSuffix = "-i6plus";
constexpr const char* kUniversalSuffix = "-uni";

// Knows only pad and phone; code that wants "-i4" resources has to add that suffix itself.
std::string deviceSuffix() {
    return UIDeviceHardware::isPad() ? kPadSuffix : kPhoneSuffix;
}

// Canvas pixels to screen fractions (when any number of the group is above 1), then fractions to points.
struct Layout {
    CGRect frame;
    double gapX, gapY;
};

// Axis 1 measures against the canvas width and axis 2 against its height, so callers can swap them
// for landscape. The layout is a by-value copy, changed in place and returned.
Layout toScreen(Layout in, int xAxis, int yAxis, bool special) {
    CGRect& f = in.frame;
    // One number above 1 marks the whole frame as canvas pixels. Otherwise it is taken as
    // fractions: {0.5, 0.1, 0.25, 0.2} on a 400 x 800 screen becomes {200, 80, 100, 160}, and {0,
    // 0, 1, 1} is the full screen.
    if (f.origin.x > 1 || f.origin.y > 1 || f.size.width > 1 || f.size.height > 1) {
        f.origin.x = CommonUtility::transValueFromCanvasToDevice(f.origin.x, xAxis, special);
        f.size.width = CommonUtility::transValueFromCanvasToDevice(f.size.width, xAxis, special);
        f.origin.y = CommonUtility::transValueFromCanvasToDevice(f.origin.y, yAxis, special);
        f.size.height = CommonUtility::transValueFromCanvasToDevice(f.size.height, yAxis, special);
    }
    // Gaps are judged apart from the frame, so a pixel frame may carry fractional gaps. Gaps of 1
    // and 0 mean a full screen width, not one pixel.
    if (in.gapX > 1 || in.gapY > 1) {
        in.gapX = CommonUtility::transValueFromCanvasToDevice(in.gapX, xAxis, special);
        in.gapY = CommonUtility::transValueFromCanvasToDevice(in.gapY, yAxis, special);
    }
    const CGSize screen = CommonUtility::screenBounds().size;
    f.origin.x *= screen.width;
    f.size.width *= screen.width;
    in.gapX *= screen.width;
    f.origin.y *= screen.height;
    f.size.height *= screen.height;
    in.gapY *= screen.height;
    return in;
}

// A layout dictionary's string value; nullopt when absent, and logged when it is no string.
std::optional<std::string> stringEntry(const Value& entry, const char* key, const std::string& prefix) {
    const Value& value = entry[key];
    if (value.isNull()) return std::nullopt;
    if (!value.isString()) {
        TLOG_ERROR("[UIInfo+Game] {} of [{}] is not a string: {}", key, prefix, value.description());
        return std::nullopt;
    }
    return value.string();
}

// A count from a floating-point quotient, held inside the integer range; 0 where there is no number.
long toCount(double value) {
    // Converting NaN or an out-of-range double to long is undefined behaviour, so these cases are
    // settled before the cast.
    if (std::isnan(value)) return 0;
    if (value >= double(LONG_MAX)) return LONG_MAX;
    if (value <= double(LONG_MIN)) return LONG_MIN;
    return long(value);
}

// Counts items of one size along a line that starts at the margin. It first assumes the margin at
// both ends, then allows one more item if that still ends within the available length.
long itemsThatFit(double available, double margin, double size, double gap) {
    const double step = size + gap;
    // No step between items means no count to give (and nothing to divide by).
    if (step == 0) return 0;
    // n items take n sizes and n - 1 gaps, so one gap is added before dividing by the step. For
    // 320 available, margin 10, size 70 and gap 10 this is 310 / 80, rounded down to 3.
    const long m = toCount(std::floor((available - 2 * margin + gap) / step));
    // In the same example a further item would end at 10 + 3 * 80 + 70 = 320, which fits, so the
    // answer is 4 and the far margin is given up. The LONG_MAX test keeps m + 1 from overflowing.
    return m < LONG_MAX && margin + double(m) * step + size <= available ? m + 1 : m;
}

} // namespace

// ---- Building.

bool UIInfo::initWithImageNamePrefix(const std::string& prefix) {
    // A process-wide side effect: it happens even when the build fails, and it lasts until
    // setForceToUseNewVersion(false).
    forceToUseNewVersion = true;

    // Candidates run from most to least specific. For "icon" on an iPhone 4-class phone:
    // "icon-i4", "icon-i6plus" with and without the language suffix, then "icon-uni" likewise.
    std::vector<std::string> candidates;
    if (UIDeviceHardware::isPad()) {
        addPrefix(prefix + kPadSuffix, candidates);
    } else {
        // Must stay the first entry: position 0 is how the code below recognises the phone's own
        // artwork.
        if (UIDeviceHardware::isPhone4()) candidates.push_back(prefix + kPhone4Suffix);
        addPrefix(prefix + kPhoneSuffix, candidates);
    }
    addPrefix(prefix + kUniversalSuffix, candidates);

    std::optional<std::string> fileName;
    std::size_t position = 0;
    for (; position < candidates.size(); ++position) {
        fileName = FolderUtility::getFileNameInBundleWithPrefix(candidates[position]);
        if (fileName) break;
    }
    if (!fileName) {
        TLOG_ERROR("[UIInfo] GetFileError: prefix={}", prefix);
        return false;
    }
    // Set before the size is parsed, so a failed build can leave a name behind;
    // infoWithImageNamePrefix discards such a record.
    imageName_ = fileName;
    if (!readSizePart(*fileName)) {
        TLOG_ERROR("[UIInfo] GetSizeStringError: prefix={}", prefix);
        return false;
    }

    // An iPhone 4-class phone reads its own "-i4" artwork on the 640 x 960 canvas, any other file on the
    // common one.
    const bool special = UIDeviceHardware::isPhone4() && position != 0;
    // The axes are fixed here, whereas transSizeToDevice swaps them in landscape.
    const Layout layout = toScreen({imageRect_, imageAdditionalInfo_, imageAdditionalInfo1_}, 1, 2, special);
    imageRect_ = layout.frame;
    imageAdditionalInfo_ = layout.gapX;
    imageAdditionalInfo1_ = layout.gapY;

    // Comes after the conversion, so it works on screen points.
    if (adjustForIPhone4Switch) adjustForIPhone4();
    return true;
}

bool UIInfo::initWithData(const Value& data, const std::string& prefix) {
    std::vector<std::string> keys;
    // An iPhone 4-class phone reads these records on its 640 x 960 canvas, so a list can give it records of
    // its own, as its artwork has: the "-i4" entry first (no language variant), then the phone's.
    if (UIDeviceHardware::isPhone4()) keys.push_back(prefix + kPhone4Suffix);
    addResource(prefix + deviceSuffix(), keys);
    addResource(prefix, keys);

    const Value* entry = nullptr;
    // The first key present decides, so the order of the list is the order of preference; an entry
    // of the wrong type is an error and does not lead on to the next key.
    for (const auto& key : keys) {
        if (data.contains(key)) {
            // Points into the caller's data and is used only during this call.
            entry = &data[key];
            break;
        }
    }
    if (!entry) {
        TLOG_ERROR("[UIInfo+Game] GetResourceError: prefix={}", prefix);
        return false;
    }
    if (!entry->isDictionary()) {
        TLOG_ERROR("[UIInfo+Game] Resource of prefix={} is not a dictionary: {}", prefix,
                   entry->description());
        return false;
    }

    // The resolved name is stored, not the one written in the entry. An image that can't be found
    // is logged, yet the record is still made without a name.
    if (auto path = stringEntry(*entry, "path", prefix)) {
        imageName_ = realImageName(*path);
        if (!imageName_) TLOG_ERROR("[path]={}, but can't find image...", *path);
    }
    if (auto color = stringEntry(*entry, "color", prefix)) {
        // {{r, g}, {b, a}}: components 0 ... 255, alpha as it is.
        const CGRect c = CGRectFromString(*color);
        // "{{255, 0}, {0, 0.5}}" gives red 1, green 0, blue 0 and alpha 0.5, half-transparent red.
        color_ = UIColor(c.origin.x / 255, c.origin.y / 255, c.size.width / 255, c.size.height);
    }
    if (auto rect = stringEntry(*entry, "rect", prefix)) imageRect_ = CGRectFromString(*rect);
    if (auto interval = stringEntry(*entry, "interval", prefix)) {
        const CGSize gaps = CGSizeFromString(*interval);
        imageAdditionalInfo_ = gaps.width;
        imageAdditionalInfo1_ = gaps.height;
    }
    // Runs last because it converts the frame and the gaps just read, and it must run once: a
    // second pass would take points for canvas pixels.
    transSizeToDevice();
    return true;
}

// Uses the path as given, without trying device or language variants; the layout numbers come from
// the size part of the name.
bool UIInfo::initWithImagePath(const std::string& path) {
    imageName_ = path;
    if (!readSizePart(path)) {
        TLOG_ERROR("[UIInfo] GetSizeStringError: path={}", path);
        return false;
    }
    transSizeToDevice();
    return true;
}

// The size is taken as points already, so no canvas conversion follows.
bool UIInfo::initWithSize(CGSize size) {
    imageName_.reset();
    imageRect_ = {CGPointZero, size};
    imageAdditionalInfo_ = 0;
    imageAdditionalInfo1_ = 0;
    return true;
}

// The factories return either a record whose build succeeded or nullptr, so callers don't see one
// abandoned halfway.
std::shared_ptr<UIInfo> UIInfo::infoWithImageNamePrefix(const std::string& prefix) {
    auto info = std::make_shared<UIInfo>();
    return info->initWithImageNamePrefix(prefix) ? info : nullptr;
}

std::shared_ptr<UIInfo> UIInfo::infoWithData(const Value& data, const std::string& prefix) {
    auto info = std::make_shared<UIInfo>();
    return info->initWithData(data, prefix) ? info : nullptr;
}

std::shared_ptr<UIInfo> UIInfo::infoWithImagePath(const std::string& path) {
    auto info = std::make_shared<UIInfo>();
    return info->initWithImagePath(path) ? info : nullptr;
}

std::shared_ptr<UIInfo> UIInfo::infoWithSize(CGSize size) {
    auto info = std::make_shared<UIInfo>();
    info->initWithSize(size);
    return info;
}

// Reads frame and gaps as written in the file name; callers must still convert them to points.
// Without a size part the fields stay untouched.
bool UIInfo::readSizePart(const std::string& fileName) {
    auto sizePart = NSStringTavik::sizeString(fileName);
    if (!sizePart) return false;
    // A malformed frame reads as zeros (logged) and the record is still made.
    imageRect_ = NSStringTavik::getRectFromString(*sizePart);
    imageAdditionalInfo_ = NSStringTavik::getAdditionalInfoFromString(*sizePart, 0);
    imageAdditionalInfo1_ = NSStringTavik::getAdditionalInfoFromString(*sizePart, 1);
    return true;
}

void UIInfo::transSizeToDevice() {
    // Sideways, the canvas is read sideways too: x against its height, y against its width.
    const bool landscape = UIDeviceHardware::isLandscape();
    const Layout layout = toScreen({imageRect_, imageAdditionalInfo_, imageAdditionalInfo1_},
                                   landscape ? 2 : 1, landscape ? 1 : 2, false);
    imageRect_ = layout.frame;
    imageAdditionalInfo_ = layout.gapX;
    imageAdditionalInfo1_ = layout.gapY;
}

void UIInfo::adjustForIPhone4() {
    imageRect_ = CommonUtility::scaleHeight(imageRect_, 0);
}

// Puts the language variant ahead of the plain name. An empty language suffix makes both the same
// string, which is then listed once.
void UIInfo::addPrefix(const std::string& candidate, std::vector<std::string>& list) {
    auto addOnce = [&list](const std::string& item) {
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    };
    addOnce(candidate + languageSuffix());
    addOnce(candidate);
}

// ---- Grids.

CGRect UIInfo::getIconFrame(long index, long oneLineIconNum, bool startAtZero) const {
    // Zero columns would divide by zero, and LONG_MIN divided by -1 overflows; both answer the
    // zero rectangle.
    if (oneLineIconNum == 0 || (oneLineIconNum == -1 && index == LONG_MIN)) return CGRectZero;
    // Index 5 with 3 columns is column 2, row 1; cells of 80 x 60 with gaps 10 and 20 put it at
    // (180, 80).
    const long column = index % oneLineIconNum;
    const long row = index / oneLineIconNum;
    CGRect frame{{double(column) * (imageRect_.size.width + imageAdditionalInfo_),
                  double(row) * (imageRect_.size.height + imageAdditionalInfo1_)},
                 imageRect_.size};
    // The record's own origin serves as the grid's top left corner unless the caller wants to
    // start at zero.
    if (!startAtZero) frame = CGRectOffset(frame, imageRect_.origin.x, imageRect_.origin.y);
    return frame;
}

CGRect UIInfo::getIconFrame(long index, long oneLineIconNum, long onePageLineNum, bool startAtZero) const {
    if (oneLineIconNum == 0 || onePageLineNum == 0) return CGRectZero;
    if ((oneLineIconNum == -1 && index == LONG_MIN)) return CGRectZero;
    const long row = index / oneLineIconNum;
    // The second division needs its own overflow test, as a single column leaves row equal to
    // index.
    if (onePageLineNum == -1 && row == LONG_MIN) return CGRectZero;
    const long page = row / onePageLineNum;
    // With 3 columns and 2 rows a page, index 7 is in row 2, hence page 1, row 0, column 1. That
    // is the fifth column overall, so x is 4 * (80 + 10) = 360 for cells 80 wide with gap 10.
    const long rowOnPage = row % onePageLineNum;
    const long column = index % oneLineIconNum;
    // Pages lie side by side, each oneLineIconNum columns wide.
    const double columns = double(page) * double(oneLineIconNum) + double(column);
    CGRect frame{{columns * (imageRect_.size.width + imageAdditionalInfo_),
                  double(rowOnPage) * (imageRect_.size.height + imageAdditionalInfo1_)},
                 imageRect_.size};
    if (!startAtZero) frame = CGRectOffset(frame, imageRect_.origin.x, imageRect_.origin.y);
    return frame;
}

double UIInfo::getScrollViewWidth(long count) const {
    // The last cell has no gap after it: 4 cells of 80 with gap 10 need 4 * 90 - 10 = 350. The
    // record's origin is not included.
    return double(count) * (imageRect_.size.width + imageAdditionalInfo_) - imageAdditionalInfo_;
}

long UIInfo::getIconNumPerRowByWidth(double width) const {
    // The frame's x serves as the side margin, so the same record that places the first cell also
    // decides how many fit.
    return itemsThatFit(width, imageRect_.origin.x, imageRect_.size.width, imageAdditionalInfo_);
}

long UIInfo::getIconNumPerColumnByHeight(double height) const {
    return itemsThatFit(height, imageRect_.origin.y, imageRect_.size.height, imageAdditionalInfo1_);
}

// ---- Switches.

void UIInfo::setForceToUseNewVersion(bool force) {
    forceToUseNewVersion = force;
}

bool UIInfo::getForceToUseNewVersion() {
    return forceToUseNewVersion;
}

void UIInfo::setAdjustForIPhone4(bool adjust) {
    adjustForIPhone4Switch = adjust;
}

// ---- Name resolution.

std::optional<std::string> UIInfo::realImageNameByPrefix(const std::string& prefix) {
    return checkImagePrefix(prefix, deviceSuffix());
}

// A prefix that already names the device or "-uni" is only localized. Otherwise the device's file
// is preferred, then the universal one, then the bare prefix. The suffix is looked for anywhere in
// the prefix, not just at its end.
std::optional<std::string> UIInfo::checkImagePrefix(const std::string& prefix, const std::string& device) {
    if (prefix.find(device) != std::string::npos || prefix.find(kUniversalSuffix) != std::string::npos)
        return localizedImageNameByPrefix(prefix);
    if (auto name = localizedImageNameByPrefix(prefix + device)) return name;
    if (auto name = localizedImageNameByPrefix(prefix + kUniversalSuffix)) return name;
    return localizedImageNameByPrefix(prefix);
}

std::optional<std::string> UIInfo::localizedImageNameByPrefix(const std::string& prefix) {
    // The search is by prefix because file names go on with a size part and extension the caller
    // does not know.
    if (auto name = FolderUtility::getFileNameInBundleWithPrefix(prefix + languageSuffix())) return name;
    return FolderUtility::getFileNameInBundleWithPrefix(prefix);
}

// Works on full file names, unlike the prefix search. On a phone "bg.png" tries "bg-i6plus.png"
// and then "bg.png", each first with the language suffix before the dot.
std::optional<std::string> UIInfo::realImageName(const std::string& name) {
    const std::string device = deviceSuffix();
    if (name.find(device) != std::string::npos) return localizedImageName(name);
    if (auto withDevice = appendImageName(name, device)) {
        if (auto found = localizedImageName(*withDevice)) return found;
    }
    return localizedImageName(name);
}

std::optional<std::string> UIInfo::localizedImageName(const std::string& name) {
    if (auto withLanguage = appendImageName(name, languageSuffix())) {
        if (fileExists(*withLanguage)) return withLanguage;
    }
    if (fileExists(name)) return name;
    return std::nullopt;
}

// A name counts as existing in either the main bundle or the image folder, so resolution also
// finds images kept outside the bundle.
bool UIInfo::fileExists(const std::string& name) {
    return LookUp::pathOfImageNamed(name, Bundle::mainBundle().bundlePath()).has_value() ||
           LookUp::pathOfImageNamed(name, FolderConstants::imageDirectory()).has_value();
}

std::optional<std::string> UIInfo::appendImageName(const std::string& name, const std::string& suffix) {
    // Splits at the first dot, so "a.b.png" with "-pad" becomes "a-pad.b.png". A name without a
    // dot has no place for the suffix and is refused.
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) {
        TLOG_ERROR("image name no suffix: {}", name);
        return std::nullopt;
    }
    std::string result = name;
    result.insert(dot, suffix);
    return result;
}

// ---- Record edits.

void UIInfo::inset(const std::shared_ptr<UIInfo>& info, CGSize scale) {
    if (info) info->setImageRect(insetRect(info->imageRect(), scale));
}

// The shrinkage is taken off both ends, so the centre stays put: scale 0.9 on a width of 100 moves
// x by 10 and leaves 80, not 90.
CGRect UIInfo::insetRect(CGRect rect, CGSize scale) {
    const double dx = rect.size.width * (1 - scale.width);
    const double dy = rect.size.height * (1 - scale.height);
    return CGRectMake(rect.origin.x + dx, rect.origin.y + dy, rect.size.width - 2 * dx,
                      rect.size.height - 2 * dy);
}

// Makes the frame relative to the other record's origin: {50, 60} against {20, 10} becomes {30,
// 50}. Sizes and gaps stay, and applying it twice subtracts twice.
void UIInfo::adjust(const std::shared_ptr<UIInfo>& info, const std::shared_ptr<const UIInfo>& relateTo) {
    if (!info || !relateTo) return;
    const CGPoint origin = relateTo->imageRect().origin;
    info->setImageRect(CGRectOffset(info->imageRect(), -origin.x, -origin.y));
}

// The origin and gaps scale with the size, so a grid laid out from the record keeps its
// proportions.
void UIInfo::adjust(const std::shared_ptr<UIInfo>& info, double scale) {
    if (!info) return;
    const CGRect r = info->imageRect();
    info->setImageRect(
        CGRectMake(r.origin.x * scale, r.origin.y * scale, r.size.width * scale, r.size.height * scale));
    info->setImageAdditionalInfo(info->imageAdditionalInfo() * scale);
    info->setImageAdditionalInfo1(info->imageAdditionalInfo1() * scale);
}
