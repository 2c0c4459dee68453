#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QMessageBox;
class QStackedWidget;
class QToolButton;

namespace quorvel {

class UserStore;

// Who is signed in, with a sign-out guarded by a confirmation; a short notice
// while nobody is. Follows the store's `user`, so a sign-out from anywhere
// switches the open screen at once. Never closes itself.
class ProfileView final : public QWidget {
    Q_OBJECT
public:
    ProfileView(UserStore *store, std::function<void()> onClose, int contentWidth = 420, QWidget *parent = nullptr);

    // Whether the sign-out confirmation is up.
    bool showLogoutConfirm() const;
    QMessageBox *logoutConfirmation() const { return m_confirm; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void askToLogout();

    UserStore *m_store;
    std::function<void()> m_onClose;
    QStackedWidget *m_content = nullptr;
    QWidget *m_signedInPage = nullptr;
    QWidget *m_signedOutPage = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_email = nullptr;
    QToolButton *m_logoutButton = nullptr;
    QMessageBox *m_confirm = nullptr;
};

} // namespace quorvel
