#pragma once

#include "account/views/AccountFormView.h"

class QLineEdit;

namespace quorvel {

// Asks for the password-reset e-mail; calls `onDone` when the request has ended,
// whether it worked or not (a failure stays in the store's lastError).
class ResetPasswordView final : public AccountFormView {
    Q_OBJECT
public:
    ResetPasswordView(UserStore *store, std::function<void()> onClose, std::function<void()> onDone,
                      QWidget *parent = nullptr);

protected:
    bool requiredFieldsFilled() const override;
    QFuture<void> startStoreOperation() override;
    void afterStoreOperation() override;

private:
    std::function<void()> m_onDone;
    QLineEdit *m_email = nullptr;
};

} // namespace quorvel
