#pragma once

#include "account/views/AccountFormView.h"

class QLineEdit;

namespace quorvel {

// Signs a user in with e-mail and password; calls `onLoggedIn` when the store
// holds a user afterwards, and stays open with the error otherwise.
class LoginView final : public AccountFormView {
    Q_OBJECT
public:
    LoginView(UserStore *store, std::function<void()> onClose, std::function<void()> onLoggedIn,
              QWidget *parent = nullptr);

protected:
    bool requiredFieldsFilled() const override;
    QFuture<void> startStoreOperation() override;
    void afterStoreOperation() override;

private:
    std::function<void()> m_onLoggedIn;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_password = nullptr;
};

} // namespace quorvel
