#pragma once
// The class-wide list of buttons built with fake states. A fake state swaps the button's normal-state
// background (and its interaction flag) instead of using the platform's control states, so a button can
// show its selected or disabled artwork while staying an ordinary button. One row per such button: the
// button, held without keeping it alive, and its normal, highlighted, selected and disabled image names.
// A row leaves the list when its button is torn down. Main thread only.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIButton;

struct ButtonFakeStateRow {
    // Slots 1 to 4 of a row; slot 0 is the button.
    enum Slot : std::size_t { Normal = 0, Highlighted = 1, Selected = 2, Disabled = 3 };

    // The button's identity, compared but never followed; `button` reaches it while it lives.
    const UIButton* identity = nullptr;
    std::weak_ptr<UIButton> button;
    std::array<std::optional<std::string>, 4> names;

    // "(<UIButton: 0x...>, normal.png, <null>, selected.png, <null>)".
    std::string description() const;
};

class ButtonFakeStateRegistry {
public:
    // Created empty on first use, once.
    static ButtonFakeStateRegistry& sharedInstance();

    void append(ButtonFakeStateRow row);
    // The button's row, searched from the start.
    std::optional<ButtonFakeStateRow> find(const UIButton* button) const;
    // Removes the button's row and answers it.
    std::optional<ButtonFakeStateRow> remove(const UIButton* button);
    std::size_t count() const { return rows_.size(); }

    void resetForTesting() { rows_.clear(); }

private:
    ButtonFakeStateRegistry() = default;
    std::vector<ButtonFakeStateRow> rows_;
};
