#pragma once

#include "store/GameSession.h"
#include "tracker/DateTimePickerModel.h"

#include <QDialog>
#include <QStringList>

class QPushButton;

namespace quorvel {

class SessionEditor;

// The frame both session sheets share: a fixed 500 × 580 modal sheet with its
// title, the editor in a scroll area and two buttons at the trailing edge.
class SessionSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize sheetSize{500, 580};

    SessionEditor *editor() const { return m_editor; }
    // The draft as the editor holds it now.
    const GameSession &draft() const;

protected:
    SessionSheet(const QString &title, const GameSession &draft, const QStringList &usedModels,
                 const QString &secondary, const QString &primary, QWidget *parent, DateTimePickerModel::Clock now,
                 QTimeZone timeZone);

    QPushButton *secondaryButton() const { return m_secondary; }
    QPushButton *primaryButton() const { return m_primary; }

private:
    SessionEditor *m_editor = nullptr;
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
