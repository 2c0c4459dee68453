#pragma once

#include "store/GameSession.h"
#include "tracker/DateTimePickerModel.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace quorvel {

class DateTimePicker;
class EditorBadge;
class EditorCard;
class IntSelectorField;
class ModelChip;
class MoneySelectorField;

// The form of the add and edit sheets: Details (type, date, Net and ROI badges)
// beside Money (invested, cash out); Tournament (place, entrants, prize places,
// the place warning and the in-the-money badge) while the type is tournament;
// Model (name and the used names as chips) beside Notes. Every control writes
// straight into the draft; nothing is stored from here.
class SessionEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr double moneyLimit = 1'000'000;
    static constexpr qint64 countLimit = 100'000;

    SessionEditor(const GameSession &draft, const QStringList &usedModels, QWidget *parent = nullptr,
                  DateTimePickerModel::Clock now = &QDateTime::currentDateTime,
                  QTimeZone timeZone = QTimeZone::systemTimeZone());

    const GameSession &session() const { return m_session; }

    QComboBox *typeMenu() const { return m_type; }
    DateTimePicker *datePicker() const { return m_date; }
    MoneySelectorField *investedField() const { return m_invested; }
    MoneySelectorField *cashOutField() const { return m_cashOut; }
    IntSelectorField *placeField() const { return m_place; }
    IntSelectorField *entrantsField() const { return m_entrants; }
    IntSelectorField *prizePlacesField() const { return m_prizePlaces; }
    QLineEdit *modelField() const { return m_model; }
    QPlainTextEdit *notesField() const { return m_notes; }
    QWidget *tournamentCard() const { return m_tournament; }
    QLabel *warningLabel() const { return m_warning; }
    QList<EditorBadge *> detailBadges() const { return m_badges; }
    EditorBadge *inTheMoneyBadge() const { return m_itm; }
    QList<ModelChip *> chips() const { return m_chips; }

signals:
    void changed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildDetails();
    QWidget *buildMoney();
    QWidget *buildTournament();
    QWidget *buildModel(const QStringList &usedModels);
    QWidget *buildNotes();
    IntSelectorField *countField(std::optional<qint64> GameSession::*member, const QString &name);
    void edited();
    void fitNotes();

    GameSession m_session;
    DateTimePickerModel::Clock m_now;
    QTimeZone m_timeZone;
    QComboBox *m_type = nullptr;
    DateTimePicker *m_date = nullptr;
    MoneySelectorField *m_invested = nullptr;
    MoneySelectorField *m_cashOut = nullptr;
    IntSelectorField *m_place = nullptr;
    IntSelectorField *m_entrants = nullptr;
    IntSelectorField *m_prizePlaces = nullptr;
    QLineEdit *m_model = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QWidget *m_tournament = nullptr;
    QLabel *m_warning = nullptr;
    QWidget *m_badgeRow = nullptr;
    QList<EditorBadge *> m_badges;
    EditorBadge *m_itm = nullptr;
    QList<ModelChip *> m_chips;
    bool m_focused = false;
};

} // namespace quorvel
