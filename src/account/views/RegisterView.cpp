/*
 * Collects an e-mail address, a password and an optional name, passes them to the store's sign-up
 * and calls back once the store has a user.
 */
#include "account/views/RegisterView.h"

#include "account/UserStore.h"

#include <QLineEdit>

namespace quorvel {

RegisterView::RegisterView(UserStore *store, std::function<void()> onClose, std::function<void()> onRegistered,
                           QWidget *parent)
    : AccountFormView(store, std::move(onClose), parent), m_onRegistered(std::move(onRegistered))
{
    setObjectName(QStringLiteral("RegisterView"));
    build({QStringLiteral("Register"), QStringLiteral("Create account"), true, QSize(420, 380)});
    m_email = addField(QStringLiteral("emailField"), QStringLiteral("Email"), QStringLiteral("Email"), FieldKind::Email);
    m_password = addField(QStringLiteral("passwordField"), QStringLiteral("Password"),
                          QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"), FieldKind::Password);
    m_name = addField(QStringLiteral("nameField"), QStringLiteral("Display name (optional)"), QStringLiteral("Your name"),
                      FieldKind::Text);
    // Stays after the three addField() calls, as the overrides below dereference the field
    // pointers without a test.
    refresh();
}

bool RegisterView::requiredFieldsFilled() const
{
    // The name is left out because it is optional. Nothing is trimmed or checked for form here, so
    // a single space counts as filled.
    return !m_email->text().isEmpty() && !m_password->text().isEmpty();
}

QFuture<void> RegisterView::startStoreOperation()
{
    // Only an empty field means "no name"; spaces are a name.
    const QString name = m_name->text();
    // The name is wrapped by hand because the conditional operator finds no common type for
    // nullopt and a plain QString.
    return m_store->signUp(m_email->text(), m_password->text(),
                           name.isEmpty() ? std::nullopt : std::optional<QString>(name));
}

void RegisterView::afterStoreOperation()
{
    if (m_store->user())
        m_onRegistered();
}

} // namespace quorvel
