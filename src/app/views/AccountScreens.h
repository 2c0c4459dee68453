#pragma once

#include "app/views/ContentView.h"

#include <functional>

namespace quorvel {

class UserStore;

namespace AccountScreens {

// The account screen shown in `screen`'s popover, bound to the account store.
// `dismiss` is called for both of the screen's callbacks (closed, and signed in /
// registered / done) and only clears the popover's flag.
QWidget *make(ContentView::AccountScreen screen, UserStore *userStore, std::function<void()> dismiss);

} // namespace AccountScreens

} // namespace quorvel
