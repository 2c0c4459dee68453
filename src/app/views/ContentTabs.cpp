/*
 * Lists the main window's work areas as data and fills a tab widget from that list. Each entry
 * pairs a title and an icon name with a function that makes the page, and populate calls these
 * functions in list order. The stores in the environment reach the pages as plain pointers, which
 * this code neither owns nor deletes.
 */
#include "app/views/ContentTabs.h"

#include "annotator/VisualizerViewModel.h"
#include "annotator/views/VisualizerView.h"
#include "app/BuildSettings.h"
#include "app/views/SymbolIcon.h"
#include "app/views/UrlOpener.h"
#include "datasettools/views/AnnotatorBatchTools.h"
#include "datasettools/views/CombinerView.h"
#include "datasettools/views/ConverterView.h"
#include "guide/views/GuideView.h"
#include "screen/PokerLogView.h"
#include "services/dataset/DatasetService.h"
#include "tracker/views/GameTrackerView.h"

#include <QTabWidget>

namespace quorvel::ContentTabs {

// Building the list makes no page: the functions are stored and run later, so calling tabs is
// cheap and needs no environment.
QList<Tab> tabs()
{
    return {
        {QStringLiteral("Session"), QStringLiteral("text.justify.left"),
         [](const ContentEnvironment &environment) { return new PokerLogView(environment.modelContext); }},
        {QStringLiteral("Tracker"), QStringLiteral("chart.line.uptrend.xyaxis"),
         [](const ContentEnvironment &environment) { return new GameTrackerView(environment.modelContext); }},
        {QStringLiteral("Annotator"), QStringLiteral("rectangle.and.pencil.and.ellipsis"),
         [](const ContentEnvironment &) {
             // The folder and the batch tools are both set on an existing view, so this entry
             // needs more than a plain new expression.
             auto *view = new VisualizerView;
             view->model().setSnapshotsFolder(DatasetService::defaultRoot());
             AnnotatorBatchTools::install(*view);
             return view;
         }},
        {QStringLiteral("Converter"), QStringLiteral("arrow.2.squarepath"),
         [](const ContentEnvironment &) { return new ConverterView; }},
        {QStringLiteral("Combiner"), QStringLiteral("square.stack.3d.down.right"),
         [](const ContentEnvironment &) { return new CombinerView; }},
        {QStringLiteral("Guide"), QStringLiteral("questionmark.circle"),
         [](const ContentEnvironment &) {
             const guide::GuideLinks links(BuildSettings::websiteUrl(), BuildSettings::modelDownloadUrl());
             return new GuideView(guide::GuideEnvironment{links, guide::GuideEnvironment::systemModelsFolder()},
                                  desktopUrlOpener());
         }},
    };
}

void populate(QTabWidget *tabWidget, const ContentEnvironment &environment)
{
    for (const Tab &tab : tabs()) {
        QWidget *page = tab.make(environment);
        // The object name follows the title, "Session" giving "sessionTab", so renaming a tab also
        // changes the name by which its page can be found.
        page->setObjectName(tab.title.toLower() + QStringLiteral("Tab"));
        // The page was made without a parent; addTab makes the tab widget its owner.
        tabWidget->addTab(page, SymbolIcon::icon(tab.symbol), tab.title);
    }
    tabWidget->setCurrentIndex(0);
}

} // namespace quorvel::ContentTabs
