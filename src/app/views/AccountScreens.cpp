/*
 * Turns an account screen value into a new widget bound to the given store. The widget is made
 * without a parent, so the caller must give it one or delete it.
 */
#include "app/views/AccountScreens.h"

#include "account/views/LoginView.h"
#include "account/views/ProfileView.h"
#include "account/views/RegisterView.h"
#include "account/views/ResetPasswordView.h"

namespace quorvel::AccountScreens {

QWidget *make(ContentView::AccountScreen screen, UserStore *userStore, std::function<void()> dismiss)
{
    switch (screen) {
    case ContentView::AccountScreen::login:
        return new LoginView(userStore, dismiss, dismiss);
    case ContentView::AccountScreen::registration:
        return new RegisterView(userStore, dismiss, dismiss);
    case ContentView::AccountScreen::reset:
        return new ResetPasswordView(userStore, dismiss, dismiss);
    case ContentView::AccountScreen::profile:
        return new ProfileView(userStore, dismiss, 420);
    }
    // Reached just for a value outside the enum; without a default case the compiler can warn when
    // a new screen is not handled.
    return nullptr;
}

} // namespace quorvel::AccountScreens
