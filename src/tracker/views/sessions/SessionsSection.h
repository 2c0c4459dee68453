#pragma once

#include "store/GameSession.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quorvel {

class GameTrackerModel;
class SessionListModel;
class SessionListView;
class SessionsFilterBar;

// The "Sessions" block: the filter bar (period, type, model text, reset, Add) over
// either the list of the filtered sessions or, when none passes, the empty state.
class SessionsSection : public QWidget {
    Q_OBJECT
public:
    explicit SessionsSection(GameTrackerModel *model, QWidget *parent = nullptr);

    // Shows the model's filters, rows and selection again; `filtered` is the
    // model's filtered list when the caller has it already.
    void refresh();
    void refresh(const QList<GameSession> &filtered);
    // Follows the model's selection in the list without rebuilding the rows.
    void showSelection();

    SessionListView *list() const { return m_list; }
    SessionsFilterBar *filterBar() const { return m_bar; }
    const SessionListModel *rows() const { return m_rows; }

signals:
    void addRequested();
    void editRequested(const GameSession &session);

private:
    QWidget *buildFilterBar();
    QWidget *buildEmptyState();
    void showFilters();

    GameTrackerModel *m_model;
    QComboBox *m_period = nullptr;
    QComboBox *m_type = nullptr;
    QLineEdit *m_modelFilter = nullptr;
    SessionsFilterBar *m_bar = nullptr;
    QWidget *m_listHolder = nullptr;
    QWidget *m_emptyState = nullptr;
    SessionListView *m_list = nullptr;
    SessionListModel *m_rows = nullptr;
    bool m_syncing = false;
};

} // namespace quorvel
