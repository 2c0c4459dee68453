/*
 * Fills the shared account form with an e-mail and a password field and hands their texts to the
 * store's sign-in.
 */
#include "account/views/LoginView.h"

#include "account/UserStore.h"

#include <QLineEdit>

namespace quorvel {

LoginView::LoginView(UserStore *store, std::function<void()> onClose, std::function<void()> onLoggedIn,
                     QWidget *parent)
    : AccountFormView(store, std::move(onClose), parent), m_onLoggedIn(std::move(onLoggedIn))
{
    setObjectName(QStringLiteral("LoginView"));
    build({QStringLiteral("Login"), QStringLiteral("Sign in"), true, QSize(380, 320)});
    m_email = addField(QStringLiteral("emailField"), QStringLiteral("Email"), QStringLiteral("Email"), FieldKind::Email);
    m_password = addField(QStringLiteral("passwordField"), QStringLiteral("Password"),
                          QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"), FieldKind::Password);
    refresh();
}

// Dereferences both fields, so it may only run once the constructor has set them. The texts are
// not trimmed: a single space counts as filled.
bool LoginView::requiredFieldsFilled() const { return !m_email->text().isEmpty() && !m_password->text().isEmpty(); }

QFuture<void> LoginView::startStoreOperation() { return m_store->signIn(m_email->text(), m_password->text()); }

void LoginView::afterStoreOperation()
{
    // The future of a store operation carries no value, so the outcome is read from the store's
    // user.
    if (m_store->user())
        m_onLoggedIn();
}

} // namespace quorvel
