#pragma once

#include "store/GameSession.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QScrollArea;
class QToolButton;

namespace quorvel {

class AddEditSessionSheet;
class EditSessionSheet;
class GameTrackerModel;
class MetricTile;
class ObjectStore;
class SessionsSection;
class TrackerChartsSection;

// The Tracker tab: a toolbar (Add session, Delete), the store's last failure when
// there is one, and a scrolling column of the Summary, the Sessions block and the
// six charts, all over the records that pass the filters. The add and edit sheets
// open on a draft and write nothing until Add or Save.
class GameTrackerView : public QWidget {
    Q_OBJECT
public:
    explicit GameTrackerView(ObjectStore *modelContext, QWidget *parent = nullptr);
    ~GameTrackerView() override;

    GameTrackerModel *model() const { return m_model; }

    // The toolbar's and the list's "Add": opens the add sheet on a new draft.
    void openAddSheet();
    // A row's double click and its "Edit": selects the record and opens the edit
    // sheet on a copy of it.
    void selectAndEdit(const GameSession &session);

    // The open sheets, while they are open.
    AddEditSessionSheet *addSheet() const;
    EditSessionSheet *editSheet() const;
    SessionsSection *sessionsSection() const { return m_sessions; }
    TrackerChartsSection *chartsSection() const { return m_charts; }
    QList<MetricTile *> summaryTiles() const { return m_tiles; }
    QScrollArea *scrollArea() const { return m_scroll; }

private:
    QWidget *buildToolbar();
    QWidget *buildErrorBanner();
    QWidget *buildSummary();
    void openEditSheet();
    void closeEditSheet();
    void rebuild();
    void showSelection();
    void showStoreError();

    GameTrackerModel *m_model;
    QToolButton *m_addButton = nullptr;
    QToolButton *m_deleteButton = nullptr;
    QWidget *m_errorBanner = nullptr;
    QLabel *m_errorText = nullptr;
    QScrollArea *m_scroll = nullptr;
    QList<MetricTile *> m_tiles;
    SessionsSection *m_sessions = nullptr;
    TrackerChartsSection *m_charts = nullptr;
    QPointer<AddEditSessionSheet> m_addSheet;
    QPointer<EditSessionSheet> m_editSheet;
};

} // namespace quorvel
