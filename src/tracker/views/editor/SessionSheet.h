#pragma once

#include "store/GameSession.h"
#include "tracker/DateTimePickerModel.h"

#include <QDialog>
#include <QStringList>

class QPushButton;
class QScrollArea;

namespace quorvel {

class SessionEditor;

// The frame both session sheets share: a modal sheet 500 wide with its title,
// the editor and two buttons at the trailing edge. It is as tall as the editor
// needs (the Tournament card shown or not, the notes grown), up to the height of
// the window it opens over; only beyond that does the editor scroll.
class SessionSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 500;

    SessionEditor *editor() const { return m_editor; }
    // The draft as the editor holds it now.
    const GameSession &draft() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    SessionSheet(const QString &title, const GameSession &draft, const QStringList &usedModels,
                 const QString &secondary, const QString &primary, QWidget *parent, DateTimePickerModel::Clock now,
                 QTimeZone timeZone);

    QPushButton *secondaryButton() const { return m_secondary; }
    QPushButton *primaryButton() const { return m_primary; }

private:
    void fitToContent();
    int heightLimit() const;

    SessionEditor *m_editor = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPushButton *m_secondary = nullptr;
    QPushButton *m_primary = nullptr;
};

// "New session": Cancel drops the draft; Add (Return) hands it over and closes.
class AddEditSessionSheet : public SessionSheet {
    Q_OBJECT
public:
    AddEditSessionSheet(const GameSession &draft, const QStringList &usedModels, QWidget *parent = nullptr,
                        DateTimePickerModel::Clock now = &QDateTime::currentDateTime,
                        QTimeZone timeZone = QTimeZone::systemTimeZone());

    QPushButton *cancelButton() const { return secondaryButton(); }
    QPushButton *addButton() const { return primaryButton(); }

signals:
    void committed(const GameSession &draft);
};

// "Edit session" on an unstored copy: Close and Save (Ctrl+S) only report; the
// host closes the sheet.
class EditSessionSheet : public SessionSheet {
    Q_OBJECT
public:
    EditSessionSheet(const GameSession &copy, const QStringList &usedModels, QWidget *parent = nullptr,
                     DateTimePickerModel::Clock now = &QDateTime::currentDateTime,
                     QTimeZone timeZone = QTimeZone::systemTimeZone());

    QPushButton *closeButton() const { return secondaryButton(); }
    QPushButton *saveButton() const { return primaryButton(); }

signals:
    void closeRequested();
    void saveRequested(const GameSession &copy);

protected:
    void reject() override;
};

} // namespace quorvel
