#pragma once

namespace quorvel {

// One key press as the region overlay sees it: which arrow (or none of them)
// and whether the fine-step and alternate-action modifiers were held.
struct KeyEvent {
    enum class Code { left, right, up, down, other };

    Code code = Code::other;
    bool shift = false;
    // Alt, or Ctrl where the window manager keeps Alt+arrow for itself.
    bool option = false;

    friend bool operator==(const KeyEvent &, const KeyEvent &) = default;
};

} // namespace quorvel
