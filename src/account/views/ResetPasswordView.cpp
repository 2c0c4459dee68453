/*
 * Sends the address from a single field to the store as a reset request, through the hooks it
 * overrides from AccountFormView.
 */
#include "account/views/ResetPasswordView.h"

#include "account/UserStore.h"

#include <QLineEdit>

namespace quorvel {

ResetPasswordView::ResetPasswordView(UserStore *store, std::function<void()> onClose, std::function<void()> onDone,
                                     QWidget *parent)
    : AccountFormView(store, std::move(onClose), parent), m_onDone(std::move(onDone))
{
    setObjectName(QStringLiteral("ResetPasswordView"));
    // The button has no Return shortcut here; Return in the field still sends.
    build({QStringLiteral("Reset Password"), QStringLiteral("Send reset link"), false, QSize(380, 280)});
    m_email = addField(QStringLiteral("emailField"), QStringLiteral("Email"), QStringLiteral("Email"), FieldKind::Email);
    refresh();
}

// Being non-empty is the only condition here; the form of the address is not checked.
bool ResetPasswordView::requiredFieldsFilled() const { return !m_email->text().isEmpty(); }

QFuture<void> ResetPasswordView::startStoreOperation() { return m_store->resetPassword(m_email->text()); }

// Calls back without looking at the store, unlike the login and registration forms, which test for
// a user first.
void ResetPasswordView::afterStoreOperation() { m_onDone(); }

} // namespace quorvel
