/*
 * Puts the topic tree and the selected page side by side and carries out what the page asks for:
 * opening links, copying to the clipboard and saving the sample. Both panes share one GuideState;
 * a change of topic or model in it leads to showSelectedPage, which builds a new page and swaps
 * out the old one. The save error belongs to this view rather than to a page, so it outlives such
 * a swap. Saving runs from the dialog to a worker thread and back to the GUI thread, where the
 * result is shown and signalled.
 */
#include "guide/views/GuideView.h"

#include "guide/GuidePages.h"
#include "guide/GuideState.h"
#include "guide/GuideTopics.h"
#include "guide/StrategySample.h"
#include "guide/views/CSVButtonsRow.h"
#include "guide/views/GuideNavigatorList.h"
#include "guide/views/GuidePageView.h"
#include "guide/views/GuidePlaceholder.h"
#include "widgets/controls/Divider.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace quorvel {

namespace {

// The sidebar's column: a faint gray ground under the header and the tree.
class SidebarContent : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The temporary painter ends with this statement, so it does not outlive the paint event.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), AppStyle::gray(0.06)); }
};

} // namespace

GuideView::GuideView(guide::GuideEnvironment environment, OpenUrl openUrl, QWidget *parent)
    : QWidget(parent), m_environment(std::move(environment)), m_openUrl(std::move(openUrl)),
      m_state(new guide::GuideState(this)), m_items(guide::guideTopics())
{
    setObjectName(QStringLiteral("guideView"));
    // An empty folder means the caller gave none, and the system's models folder is used.
    if (m_environment.modelsFolder.isEmpty())
        m_environment.modelsFolder = guide::GuideEnvironment::systemModelsFolder();
    // showSelectedPage applies the same address check before calling m_openUrl, so a caller's own
    // function is covered by it too.
    if (!m_openUrl) {
        m_openUrl = [](const QUrl &url) {
            if (guide::GuideLinks::isOpenable(url))
                QDesktopServices::openUrl(url);
        };
    }
    // A help browser has nothing to offer on a right click.
    setContextMenuPolicy(Qt::PreventContextMenu);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Sidebar: header and topic tree; it scrolls without showing scroll bars.
    m_sidebar = new QScrollArea(this);
    m_sidebar->setObjectName(QStringLiteral("guideSidebar"));
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->setWidgetResizable(true);
    m_sidebar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sidebar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sidebar->setFixedWidth(sidebarIdealWidth);
    auto *sidebarContent = new SidebarContent(m_sidebar);
    auto *sidebarColumn = new QVBoxLayout(sidebarContent);
    sidebarColumn->setContentsMargins(0, 0, 0, 12);
    sidebarColumn->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(14, 14, 0, 0);
    header->setSpacing(8);
    auto *book = new QLabel(sidebarContent);
    book->setPixmap(SymbolGlyph::icon(QStringLiteral("book.pages"), AppStyle::secondary(), 18).pixmap(18, 18));
    header->addWidget(book);
    header->addWidget(AppStyle::plainLabel(QStringLiteral("Guide"), AppStyle::headline(), QColor(), sidebarContent));
    header->addStretch(1);
    sidebarColumn->addLayout(header);
    m_navigator = new GuideNavigatorList(m_items, 0, m_state, sidebarContent);
    // The rows keep clear of the sidebar's trailing edge.
    auto *tree = new QHBoxLayout;
    tree->setContentsMargins(0, 0, 8, 0);
    tree->addWidget(m_navigator);
    sidebarColumn->addLayout(tree);
    sidebarColumn->addStretch(1);
    m_sidebar->setWidget(sidebarContent);
    layout->addWidget(m_sidebar);

    auto *divider = new Divider(Qt::Vertical, this);
    divider->setObjectName(QStringLiteral("guideDivider"));
    layout->addWidget(divider);

    // Detail pane: the selected page, scrolling when it is long.
    m_detail = new QScrollArea(this);
    m_detail->setObjectName(QStringLiteral("guideDetail"));
    m_detail->setFrameShape(QFrame::NoFrame);
    m_detail->setWidgetResizable(true);
    m_detail->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *detailContent = new QWidget(m_detail);
    detailContent->setObjectName(QStringLiteral("guideDetailContent"));
    m_detailLayout = new QVBoxLayout(detailContent);
    m_detailLayout->setContentsMargins(18, 16, 18, 16);
    m_detailLayout->setSpacing(GuidePageView::blockSpacing);
    // The stretch and the spacing stay in the layout for good. Pages are inserted before them at
    // index 0, so a short page is held at the top and a long one ends with some room.
    m_detailLayout->addStretch(1);
    m_detailLayout->addSpacing(12);
    m_detail->setWidget(detailContent);
    layout->addWidget(m_detail, 1);

    connect(m_state, &guide::GuideState::selectedIDChanged, this, &GuideView::showSelectedPage);
    connect(m_state, &guide::GuideState::selectedModelChanged, this, &GuideView::showSelectedPage);
    // No change signal has announced the initial state, so the first page or placeholder is put up
    // by hand.
    showSelectedPage();
}

// Rebuilds the detail pane from the current topic and model. Without a selection, or when
// detailPage gives no page for the topic, the placeholder takes its place. The order matters: the
// scroll position is read before the old widget goes, and set again after the new one is laid out.
void GuideView::showSelectedPage()
{
    std::optional<guide::GuidePage> page;
    if (const auto &id = m_state->selectedID())
        page = guide::GuidePages::detailPage(*id, m_state->selectedModel(), m_environment);

    QWidget *replacement = nullptr;
    // Cleared first so that page() does not keep pointing at the outgoing page when a placeholder
    // follows.
    m_page = nullptr;
    if (page) {
        m_page = new GuidePageView(*page, m_state);
        connect(m_page, &GuidePageView::openUrl, this, [this](const QUrl &url) {
            if (guide::GuideLinks::isOpenable(url))
                m_openUrl(url);
        });
        connect(m_page, &GuidePageView::copyHeader, this, &GuideView::copyHeader);
        connect(m_page, &GuidePageView::copySampleCSV, this, &GuideView::copySampleCSV);
        connect(m_page, &GuidePageView::saveSampleCSV, this, &GuideView::saveSampleCSV);
        // A new page starts with new buttons, so the last save error is handed over to them.
        if (m_page->csvButtons())
            m_page->csvButtons()->setSaveError(m_saveError);
        replacement = m_page;
    } else {
        replacement = new GuidePlaceholder;
    }
    // A model change redraws the same page: keep the reader where they were.
    const bool samePage = m_shown && m_shown->property("topic") == QVariant(m_state->selectedID().value_or(QString()));
    // With the same topic shown again, a reader at 400 returns to 400; another topic starts at 0.
    const int scroll = samePage ? m_detail->verticalScrollBar()->value() : 0;
    if (m_shown) {
        m_detailLayout->removeWidget(m_shown);
        m_shown->hide();
        // Deleted later, not now: the change may have been started by a widget inside this very
        // page, whose signal handler is still running.
        m_shown->deleteLater();
    }
    // Records the topic for the comparison on the next call; an empty string stands for no
    // selection.
    replacement->setProperty("topic", m_state->selectedID().value_or(QString()));
    m_detailLayout->insertWidget(0, replacement);
    // Shown now rather than on the next event-loop pass, so the page is there
    // as soon as the selection changes.
    replacement->show();
    // Let the scroll area size its content for the new page at once (it would on
    // the next pass), so the page is laid out as soon as the selection changes.
    QEvent layoutRequest(QEvent::LayoutRequest);
    // sendEvent handles the event before returning, which is why it can live on the stack.
    QCoreApplication::sendEvent(m_detail, &layoutRequest);
    m_shown = replacement;
    // Set last because a scroll bar clamps to its current range, which fits the new page only
    // after the layout above.
    m_detail->verticalScrollBar()->setValue(scroll);
}

void GuideView::copyHeader() { QGuiApplication::clipboard()->setText(guide::StrategySample::headerLine()); }

void GuideView::copySampleCSV() { QGuiApplication::clipboard()->setText(guide::StrategySample::sampleCSVText()); }

// Gives the pages their 480 first and the sidebar what is left, within 240 to 280: a guide 700
// wide gives 240, 740 gives 260 and 1000 gives 280.
int GuideView::sidebarWidthFor(int width)
{
    // Pages read badly below about 480 points; the tree is still whole at 240.
    return std::clamp(width - 480, sidebarMinimumWidth, sidebarIdealWidth);
}

void GuideView::resizeEvent(QResizeEvent *event)
{
    m_sidebar->setFixedWidth(sidebarWidthFor(width()));
    QWidget::resizeEvent(event);
}

QFileDialog *GuideView::saveDialog() const { return m_saveDialog.data(); }

void GuideView::saveSampleCSV()
{
    // One dialog at a time. The pointer turns null by itself when the closed dialog is deleted,
    // which allows the next one.
    if (m_saveDialog)
        return;
    auto *dialog = new QFileDialog(this, QStringLiteral("Save sample CSV"));
    dialog->setObjectName(QStringLiteral("sampleCSVSaveDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("CSV files (*.csv)"));
    // Added when the typed name has no suffix: "sample" becomes "sample.csv".
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->selectFile(guide::StrategySample::suggestedFileName());
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &path) {
        if (!path.isEmpty())
            writeSampleCSV(path);
    });
    m_saveDialog = dialog;
    // Returns at once; the chosen path arrives through fileSelected, and cancelling writes
    // nothing.
    dialog->open();
}

// The path is captured by value, since the write goes on after this call returns. Passing this as
// the context brings the continuation back to the view's thread and drops it if the view is
// destroyed first, so it can use the members.
void GuideView::writeSampleCSV(const QString &path)
{
    QtConcurrent::run([path] { return guide::StrategySample::writeSampleCSV(path); })
        .then(this, [this, path](const Expected<void> &written) {
            // Success clears an earlier error. The message names the file without its folder, and
            // both values are filled in together, so a "%2" in a file name is left as it is.
            m_saveError = written ? QString()
                                  : QStringLiteral("Could not save %1: %2").arg(QFileInfo(path).fileName(), written.error());
            // The page is looked up now, not when the write began, as it may have been replaced
            // meanwhile. If the current one has no CSV buttons, the stored error waits for the
            // next page that does.
            if (m_page && m_page->csvButtons())
                m_page->csvButtons()->setSaveError(m_saveError);
            if (written) {
                emit sampleCSVSaved(path);
            } else {
                QApplication::beep();
                emit sampleCSVSaveFailed(written.error());
            }
        });
}

} // namespace quorvel
