#pragma once
// Fonts resolved through fontconfig and measured with Pango. A small value type.

#include <functional>
#include <optional>
#include <string>

#include "platform/graphics/Geometry.h"

class UIFont {
public:
    // nullopt (with a logged error) when no installed or registered font has that family or name.
    static std::optional<UIFont> fontWithName(const std::string& name, CGFloat size);
    static UIFont systemFontOfSize(CGFloat size);
    static UIFont boldSystemFontOfSize(CGFloat size);
    // The app maps names it uses for fonts it ships under other faces ("Khmer UI Bold" → "DejaVu Sans-Bold");
    // consulted before fontconfig. An empty answer leaves the name as it is.
    using NameResolver = std::function<std::optional<std::string>(const std::string& name)>;
    static void setNameResolver(NameResolver resolver);
    // Loads a font the app will soon draw with when the main thread is next idle (RunLoop::postWhenIdle):
    // finding a face and loading a size take milliseconds, which the frame that first shows the text then
    // does not spend.
    static void preloadFont(const std::string& name, CGFloat size);
    // Whether a font of that name and size is loaded already: its face found and its size measured (it
    // loads nothing).
    static bool isFontLoaded(const std::string& name, CGFloat size);
    // Forgets the faces found and the sizes measured, so that a test sees what it loads itself.
    static void resetForTesting();

    const std::string& fontName() const { return fontName_; }
    const std::string& familyName() const { return family_; }
    CGFloat pointSize() const { return pointSize_; }
    bool isBold() const { return bold_; }
    bool isItalic() const { return italic_; }
    CGFloat lineHeight() const { return lineHeight_; }
    CGFloat ascender() const { return ascender_; }
    CGFloat descender() const { return descender_; } // negative, as the platform reports it

    UIFont fontWithSize(CGFloat size) const;

    bool operator==(const UIFont& other) const;

    // The Pango description of the face without its size (what tells two faces of one name apart).
    const std::string& faceDescription() const { return face_; }
    // The Pango font description of this face and size, for the text renderer.
    std::string pangoDescription() const;

private:
    UIFont(std::string fontName, std::string family, std::string face, CGFloat size, bool bold, bool italic);
    void loadMetrics();

    std::string fontName_;
    std::string face_; // the Pango description of the face, without size
    std::string family_;
    CGFloat pointSize_ = 0;
    bool bold_ = false;
    bool italic_ = false;
    CGFloat lineHeight_ = 0;
    CGFloat ascender_ = 0;
    CGFloat descender_ = 0;
};

enum class NSTextAlignment { Left, Center, Right };
enum class NSLineBreakMode { WordWrap, TruncatingTail };

// Text size in points; maxWidth 0 means no wrapping.
CGSize NSStringSizeWithFont(const std::string& text, const UIFont& font, CGFloat maxWidth = 0);
