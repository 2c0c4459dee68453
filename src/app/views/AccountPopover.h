#pragma once

#include <QFrame>

namespace quorvel {

// A transient frame over the window that holds one account screen. Clicking
// outside it or pressing Escape closes it, like any popup; `closed` tells the
// owner so it can clear the flag that showed it.
class AccountPopover : public QFrame {
    Q_OBJECT

public:
    AccountPopover(QWidget *content, QSize minimumSize, QWidget *anchor);

    // Centres the popover over the anchor's bounds and shows it.
    void present();

signals:
    void closed();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *m_anchor;
};

} // namespace quorvel
