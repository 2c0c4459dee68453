#pragma once

#include "account/views/AccountFormView.h"

class QLineEdit;

namespace quorvel {

// Creates an account with e-mail, password and an optional display name; calls
// `onRegistered` when the store holds a user afterwards (not when the address
// must be confirmed first: then the store's message shows).
class RegisterView final : public AccountFormView {
    Q_OBJECT
public:
    RegisterView(UserStore *store, std::function<void()> onClose, std::function<void()> onRegistered,
                 QWidget *parent = nullptr);

protected:
    bool requiredFieldsFilled() const override;
    QFuture<void> startStoreOperation() override;
    void afterStoreOperation() override;

private:
    std::function<void()> m_onRegistered;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_name = nullptr;
};

} // namespace quorvel
