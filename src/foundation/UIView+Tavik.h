#pragma once
// Small view chores every layer shares: image badges (selection, favourite, new) kept as tagged
// subviews, snapshots, one-screen moves of paged panels, pattern backgrounds and replacing a subview in
// place. Main thread only; nothing is kept beyond what is attached to the views given.

#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"

class UIView;
class UIImage;

namespace UIViewTavik {

// Badge tags; a host view never carries the tag of a badge added to it.
inline constexpr int kSelectTag = 515;
inline constexpr int kFavoriteTag = 516;
inline constexpr int kNewTag = 517;

inline constexpr const char* kSelectImageName = "select-icon";
inline constexpr const char* kFavoriteImageName = "favorite-icon";
inline constexpr const char* kNewImageName = "new-icon";

// ---- Badges. The search reaches the whole subtree of the host.

// Adds the badge with that tag, or refreshes the one there: the named bundle image fitted with its
// aspect ratio and centred in the host's bounds. Without the image a new badge is an empty image view
// over the host's bounds, and an existing one is left as it is.
void addCommon(const std::shared_ptr<UIView>& view, const std::string& imageName, int tag);
bool needCommon(const std::shared_ptr<UIView>& view, int tag);
void removeCommon(const std::shared_ptr<UIView>& view, int tag);
// The platform's search by tag, except that finding the view itself is an error (logged) and nullptr.
std::shared_ptr<UIView> viewWithTagExcludeSelf(const std::shared_ptr<UIView>& view, int tag);

void addSelect(const std::shared_ptr<UIView>& view, const std::string& imageName);
// Moves the selection badge to this view: removed from every sibling (this view too), then added here.
void beSelect(const std::shared_ptr<UIView>& view, const std::string& imageName);
void beSelect(const std::shared_ptr<UIView>& view);
bool isSelect(const std::shared_ptr<UIView>& view);
void removeSelect(const std::shared_ptr<UIView>& view);

void addFavorite(const std::shared_ptr<UIView>& view);
void addFavorite(const std::shared_ptr<UIView>& view, const std::string& imageName);
bool needFavorite(const std::shared_ptr<UIView>& view);
void removeFavorite(const std::shared_ptr<UIView>& view);

void addNew(const std::shared_ptr<UIView>& view);
void addNew(const std::shared_ptr<UIView>& view, const std::string& imageName);
bool needNew(const std::shared_ptr<UIView>& view);
void removeNew(const std::shared_ptr<UIView>& view);

// ---- Snapshots.

// The view's snapshot re-encoded as PNG, or as JPEG at full quality.
std::shared_ptr<UIImage> createSnapshotWithPNGFormat(const std::shared_ptr<UIView>& view, bool png);
// The snapshot stretched into a transparent bitmap of exactly that size at scale 1.
std::shared_ptr<UIImage> createSnapshotWithSize(const std::shared_ptr<UIView>& view, CGSize size);
// A snapshot at least as large as the largest image (in pixels) among the view's direct image views,
// grown to the view's aspect ratio; never smaller than the view's bounds.
std::shared_ptr<UIImage> createSnapshotInViewWithMaxSize(const std::shared_ptr<UIView>& view);

// ---- Moves.

void moveSelf(const std::shared_ptr<UIView>& view, CGFloat dx, CGFloat dy);
void moveOriginTo(const std::shared_ptr<UIView>& view, CGFloat x, CGFloat y);
// One-screen moves of a paged panel; each moves only from the position it expects (2 points of
// tolerance at the left and right edges).
void moveSelfBelowBottom(const std::shared_ptr<UIView>& view);
void moveSelfAboveBottom(const std::shared_ptr<UIView>& view);
void moveSelfBelowLeft(const std::shared_ptr<UIView>& view);
void moveSelfAboveLeft(const std::shared_ptr<UIView>& view);
void moveSelfBelowRight(const std::shared_ptr<UIView>& view);
void moveSelfAboveRight(const std::shared_ptr<UIView>& view);

// ---- Backgrounds and hierarchy.

// Kept for the factories, which call it on every view they make; it changes nothing.
inline void setDebugBackgroundColor(const std::shared_ptr<UIView>& /*view*/) {}
// The image stretched over the bounds (scale 1) becomes the view's pattern background.
void setBackgroundColorWithImage(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIImage>& image);
void setBackgroundColorWithImageName(const std::shared_ptr<UIView>& view, const std::string& imageName);
// The new view takes the old one's place in the subview order; an old view that is not a subview is an
// error (logged) and the new view goes on top.
void replaceSubView(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& oldView,
                    const std::shared_ptr<UIView>& withView);

// "<UIButton: 0x...; frame = {{x, y}, {w, h}}; tag = n>", or "(null)", for log lines.
std::string description(const UIView* view);

} // namespace UIViewTavik
