#pragma once

#include "guide/GuideEnvironment.h"
#include "guide/GuideItem.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class QFileDialog;
class QScrollArea;
class QVBoxLayout;

namespace quorvel {

namespace guide {
class GuideState;
}
class GuideNavigatorList;
class GuidePageView;

// The Guide tab: a sidebar with the topic tree beside the page of the selected
// topic (or a placeholder). All content is built in; the guide reads no files and
// keeps its state only while it exists.
class GuideView : public QWidget {
    Q_OBJECT

public:
    using OpenUrl = std::function<void(const QUrl &)>;

    static constexpr int sidebarMinimumWidth = 240;
    static constexpr int sidebarIdealWidth = 280;
    static constexpr int sidebarMaximumWidth = 340;
    // The sidebar's width in a guide `width` wide: its ideal width, less when the
    // side menu leaves the pages little room.
    static int sidebarWidthFor(int width);

    // `openUrl` receives every address a link opens (https only); without one the
    // desktop's browser opens it.
    explicit GuideView(guide::GuideEnvironment environment = {}, OpenUrl openUrl = {}, QWidget *parent = nullptr);

    guide::GuideState *state() const { return m_state; }
    const QList<guide::GuideItem> &items() const { return m_items; }

    GuideNavigatorList *navigator() const { return m_navigator; }
    QScrollArea *sidebar() const { return m_sidebar; }
    QScrollArea *detailPane() const { return m_detail; }
    // The page shown now, or null while the placeholder is shown.
    GuidePageView *page() const { return m_page; }

    // The CSV buttons' actions.
    void copyHeader();
    void copySampleCSV();
    // Asks where to save "strategy_sample.csv"; the dialog is window-modal.
    void saveSampleCSV();
    QFileDialog *saveDialog() const;
    // Writes the sample off the GUI thread; a failure beeps and is shown under the buttons.
    void writeSampleCSV(const QString &path);

signals:
    void sampleCSVSaved(const QString &path);
    void sampleCSVSaveFailed(const QString &error);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showSelectedPage();

    guide::GuideEnvironment m_environment;
    OpenUrl m_openUrl;
    guide::GuideState *m_state;
    QList<guide::GuideItem> m_items;
    QScrollArea *m_sidebar = nullptr;
    GuideNavigatorList *m_navigator = nullptr;
    QScrollArea *m_detail = nullptr;
    QVBoxLayout *m_detailLayout = nullptr;
    QWidget *m_shown = nullptr;
    GuidePageView *m_page = nullptr;
    QPointer<QFileDialog> m_saveDialog;
    QString m_saveError;
};

} // namespace quorvel
