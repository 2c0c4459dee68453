#pragma once

#include <QFuture>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class BusyIndicator;
class UserStore;

// The frame shared by the sign-in, registration and reset screens: a title with
// a close button, labelled fields, the store's last error in red and one
// primary button. The screens hold only the texts being typed; everything else
// comes from the UserStore.
//
// Keys: Escape closes at any time. Return in a field starts the action
// whatever the fields hold, busy or not; Return elsewhere presses the primary
// button when the screen has that shortcut and the button is enabled. One
// press starts the action once.
class AccountFormView : public QWidget {
    Q_OBJECT
public:
    // Enabled only when the required fields are non-empty and no action runs.
    QPushButton *primaryButton() const { return m_button; }
    double primaryButtonOpacity() const;
    bool isShowingBusy() const;
    // At least the screen's popover minimum size.
    QSize sizeHint() const override;

protected:
    struct Look {
        QString title;
        QString buttonText;
        bool returnShortcut = true;
        QSize minimumSize;
    };
    enum class FieldKind { Email, Password, Text };

    AccountFormView(UserStore *store, std::function<void()> onClose, QWidget *parent);

    // Builds the frame; fields are added after it.
    void build(const Look &look);
    QLineEdit *addField(const QString &objectName, const QString &label, const QString &placeholder, FieldKind kind);

    virtual bool requiredFieldsFilled() const = 0;
    // Reads the texts as typed and calls the store.
    virtual QFuture<void> startStoreOperation() = 0;
    // Runs when the store operation has published its outcome.
    virtual void afterStoreOperation() = 0;

    // Redraws enablement, busy state and the error caption.
    void refresh();
    void runAction();
    void keyPressEvent(QKeyEvent *event) override;

    UserStore *m_store;
    std::function<void()> m_onClose;

private:
    Look m_look;
    QVBoxLayout *m_fieldsLayout = nullptr;
    QList<QLineEdit *> m_fields;
    QToolButton *m_closeButton = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_button = nullptr;
    QLabel *m_buttonLabel = nullptr;
    BusyIndicator *m_busy = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
};

} // namespace quorvel
