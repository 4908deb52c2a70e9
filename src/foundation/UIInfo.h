#pragma once
// The layout record and the interface language.
//
// A layout record places one element: an image name, a frame in screen points and two extra values that
// grid layouts read as the horizontal and vertical gaps between items. Layouts travel with the artwork:
// the prefix form reads them from the name of the bundle image that best fits the device and language
// (title-i6plus-en_121_300_1000_180.png), the dictionary form from an entry of a layout dictionary, the
// path form from a given image name. Numbers above 1 are pixels of the design canvas (1242 x 2208 on
// phones, 1536 x 2048 on a pad, 640 x 960 for "-i4" files on iPhone 4-class phones; one frame number
// above 1 makes all four pixels), others fractions of the screen.

#include "platform/core/Value.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SKTexture;

// One row of the language table: a preferred language beginning with `language` picks the row, and
// `suffix` marks the row's language-specific artwork.
struct UIInfoLanguageRow {
    const char* language;
    const char* suffix;
};

inline constexpr std::array<UIInfoLanguageRow, 3> UIInfoLanguageTable{{
    {"en", "-en"},
    {"zh-Hans", "-cn"},
    {"ar", "-ar"},
}};

class UIInfo {
public:
    // ---- Building a record. Each initialiser answers false (logged) where the record would be nil.

    UIInfo() = default;
    // Prefix form: the bundle file that best fits the device and the interface language.
    [[nodiscard]] bool initWithImageNamePrefix(const std::string& prefix);
    // Dictionary form: the entry of the layout dictionary for the prefix (with the device and language
    // suffixes tried first; on an iPhone 4-class phone its own "-i4" entry before them); its optional
    // "path", "color", "rect" and "interval" strings.
    [[nodiscard]] bool initWithData(const Value& data, const std::string& prefix);
    // Path form: the layout from the given image name's size part.
    [[nodiscard]] bool initWithImagePath(const std::string& path);
    // Frame (0, 0, width, height), no name, extra values 0.
    bool initWithSize(CGSize size);

    static std::shared_ptr<UIInfo> infoWithImageNamePrefix(const std::string& prefix);
    static std::shared_ptr<UIInfo> infoWithData(const Value& data, const std::string& prefix);
    static std::shared_ptr<UIInfo> infoWithImagePath(const std::string& path);
    static std::shared_ptr<UIInfo> infoWithSize(CGSize size);
    // A new record with the same fields, colour and texture.
    std::shared_ptr<UIInfo> copy() const { return std::make_shared<UIInfo>(*this); }

    // ---- Fields.
    // The resolved image file name (prefix form: the bundle file's full name).
    const std::optional<std::string>& imageName() const { return imageName_; }
    void setImageName(std::optional<std::string> name) { imageName_ = std::move(name); }
    CGRect imageRect() const { return imageRect_; }
    void setImageRect(CGRect rect) { imageRect_ = rect; }
    // The horizontal and vertical gaps between grid items, in points.
    double imageAdditionalInfo() const { return imageAdditionalInfo_; }
    void setImageAdditionalInfo(double value) { imageAdditionalInfo_ = value; }
    double imageAdditionalInfo1() const { return imageAdditionalInfo1_; }
    void setImageAdditionalInfo1(double value) { imageAdditionalInfo1_ = value; }
    // Attached by the game engine's builders and the dictionary form.
    const std::optional<UIColor>& color() const { return color_; }
    void setColor(std::optional<UIColor> color) { color_ = std::move(color); }
    const std::shared_ptr<SKTexture>& texture() const { return texture_; }
    void setTexture(std::shared_ptr<SKTexture> texture) { texture_ = std::move(texture); }

    // ---- Grids laid out from the record: items of the record's size, gaps from the extra values.
    // Item `index` at `oneLineIconNum` a row; relative to the record's origin when startAtZero.
    CGRect getIconFrame(long index, long oneLineIconNum, bool startAtZero) const;
    // The same with pages of `onePageLineNum` rows side by side, each `oneLineIconNum` columns wide.
    CGRect getIconFrame(long index, long oneLineIconNum, long onePageLineNum, bool startAtZero) const;
    // count x (width + gap) - gap.
    double getScrollViewWidth(long count) const;
    // How many items fit across the width (down the height), margins as the record's origin.
    long getIconNumPerRowByWidth(double width) const;
    long getIconNumPerColumnByHeight(double height) const;

    // Scales the frame's height by the iPhone 4 factor, origin kept.
    void adjustForIPhone4();
    // Converts the frame and extra values (canvas pixels or fractions) to screen points.
    void transSizeToDevice();
    // Appends the candidate followed by the language suffix, then the candidate, each only once.
    static void addPrefix(const std::string& candidate, std::vector<std::string>& list);
    static void addResource(const std::string& candidate, std::vector<std::string>& list) {
        addPrefix(candidate, list);
    }

    // ---- Class-level switches. The device-variant switch is set by every prefix build.
    static void setForceToUseNewVersion(bool force);
    static bool getForceToUseNewVersion();
    // When set, every prefix build ends with adjustForIPhone4.
    static void setAdjustForIPhone4(bool adjust);

    // ---- Name resolution.
    // checkImagePrefix with "-pad" on a pad, "-i6plus" otherwise.
    static std::optional<std::string> realImageNameByPrefix(const std::string& prefix);
    // The first bundle file for prefix + device suffix, prefix + "-uni", the prefix (or, when the prefix
    // already carries the device suffix or "-uni", for the prefix alone); each with the language first.
    static std::optional<std::string> checkImagePrefix(const std::string& prefix, const std::string& device);
    // The first bundle file beginning with prefix + language suffix, else with the prefix.
    static std::optional<std::string> localizedImageNameByPrefix(const std::string& prefix);
    // The dictionary form's name: name with device and language suffixes, with the device suffix, with the
    // language suffix, the name itself; the first that exists.
    static std::optional<std::string> realImageName(const std::string& name);
    // The name with the language suffix if that image exists, else the name if it exists.
    static std::optional<std::string> localizedImageName(const std::string& name);
    // Whether the image is in the bundle's top folder or the app's image folder.
    static bool fileExists(const std::string& name);
    // The suffix inserted before the name's first "." (bg.png, "-cn" → bg-cn.png); nullopt (logged)
    // when the name has no ".".
    static std::optional<std::string> appendImageName(const std::string& name, const std::string& suffix);

    // ---- Record edits; a null record is left alone.
    // The frame inset by width x (1 - sx) left and right, height x (1 - sy) top and bottom.
    static void inset(const std::shared_ptr<UIInfo>& info, CGSize scale);
    static CGRect insetRect(CGRect rect, CGSize scale);
    // Makes the record's frame relative to the reference record's origin.
    static void adjust(const std::shared_ptr<UIInfo>& info, const std::shared_ptr<const UIInfo>& relateTo);
    // Multiplies the frame and both extra values by the factor.
    static void adjust(const std::shared_ptr<UIInfo>& info, double scale);

    // ---- Interface language. Nothing is cached: each question reads the preferences again.

    // The first entry of the user's preferred languages ("AppleLanguages"); nullopt when there is none.
    static std::optional<std::string> preferredLanguage();
    // The first row whose language begins the preferred language; 0 when none does.
    static int preferredLanguageIndex();
    static bool isChinese();
    static bool isArabic();
    // Accepted and ignored: the language always comes from the preferences.
    static void setIsChinese(bool isChinese);
    // The resource suffix of the current row ("-en", "-cn" or "-ar").
    static std::string languageSuffix();

private:
    // Frame and extra values from the file name's size part; false when it has none.
    bool readSizePart(const std::string& fileName);

    std::optional<std::string> imageName_;
    double imageAdditionalInfo_ = 0;
    double imageAdditionalInfo1_ = 0;
    CGRect imageRect_ = CGRectZero;
    std::optional<UIColor> color_;
    std::shared_ptr<SKTexture> texture_;
};
