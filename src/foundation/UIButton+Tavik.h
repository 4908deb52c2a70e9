#pragma once
// Buttons built from layout records, buttons with fake states, and title fitting.
//
// A fake-state button is an ordinary button whose normal-state background (and interaction flag) is
// swapped to show its highlighted, selected or disabled artwork (setSelectedNew and its sisters); its image
// names live in ButtonFakeStateRegistry until the button is torn down. The game engine's button helpers
// use these same operations, so there is one registry.
//
// Target-action: the action is sent on touch-up-inside when both a target and an action are given.

#include <memory>
#include <optional>
#include <string>

#include "foundation/ButtonFakeStateRegistry.h"
#include "platform/ui/UIControl.h"

class UIButton;
class UIView;
class UIInfo;

namespace UIButtonTavik {

// The class initialiser: creates the empty registry, once.
void initialize();

// A system-type button with the record's frame relative to the parent and the record's image as its
// normal background; added to the parent.
std::shared_ptr<UIButton> buttonWithBGImagePrefix(const std::shared_ptr<const UIInfo>& info,
                                                  const std::shared_ptr<UIView>& addToView,
                                                  const void* target = nullptr,
                                                  UIControl::Action action = {});

// As above with per-state artwork; the last three records may be null. With useFakeState the names go to
// the registry instead of the platform's control states (every record must then carry an image name).
std::shared_ptr<UIButton> buttonWithNormalInfo(const std::shared_ptr<const UIInfo>& normalInfo,
                                               const std::shared_ptr<const UIInfo>& highlightedInfo,
                                               const std::shared_ptr<const UIInfo>& selectedInfo,
                                               const std::shared_ptr<const UIInfo>& disabledInfo,
                                               const std::shared_ptr<UIView>& addToView, const void* target,
                                               UIControl::Action action, bool useFakeState);
std::shared_ptr<UIButton> buttonWithNormalInfo(const std::shared_ptr<const UIInfo>& normalInfo,
                                               const std::shared_ptr<const UIInfo>& selectedInfo,
                                               const std::shared_ptr<UIView>& addToView, const void* target,
                                               UIControl::Action action, bool useFakeState);
// The same from bundle image names: a custom-type button whose frame the caller sets.
std::shared_ptr<UIButton> buttonWithNormalImage(const std::optional<std::string>& normalImage,
                                                const std::optional<std::string>& highlightedImage,
                                                const std::optional<std::string>& selectedImage,
                                                const std::optional<std::string>& disabledImage,
                                                const std::shared_ptr<UIView>& addToView, const void* target,
                                                UIControl::Action action, bool useFakeState);

// The button's registry row, if it was built with fake states.
std::optional<ButtonFakeStateRow> findMyself(const UIButton& button);
// Show the row's normal, highlighted or selected artwork and take touches; nothing without a row or a name.
void setNormalNew(const std::shared_ptr<UIButton>& button);
void setHighlightedNew(const std::shared_ptr<UIButton>& button);
void setSelectedNew(const std::shared_ptr<UIButton>& button);
// Show the row's disabled artwork and stop taking touches; nothing without a disabled name.
void setDisabledNew(const std::shared_ptr<UIButton>& button);

// Fits the named font to the text: the largest size (shrinking by 5% from 100, never below the minimum
// size) whose one-line width is below contentFactor (0.8 when 0) times the button's width. The title
// label gets that font, one line, shrinking to fit and centred baselines; the title itself is not set.
// Answers the size.
double setAdjustableFontWithName(const std::shared_ptr<UIButton>& button, const std::string& fontName,
                                 const std::string& text, double contentFactor);

} // namespace UIButtonTavik
