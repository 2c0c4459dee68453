/*
 * Builds the frame around the session editor and keeps its height matched to the form. A change in
 * the editor, or a layout request sent to it, queues fitToContent(), which measures the form and
 * fixes the dialog's size. The draft lives in the editor, and the derived sheets read it through
 * draft() when a button is clicked. The add sheet hands the draft over and closes itself, while
 * the edit sheet only emits signals and stays open.
 */
#include "tracker/views/editor/SessionSheet.h"

#include "tracker/views/editor/SessionEditor.h"
#include "widgets/style/AppStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

SessionSheet::SessionSheet(const QString &title, const GameSession &draft, const QStringList &usedModels,
                           const QString &secondary, const QString &primary, QWidget *parent,
                           DateTimePickerModel::Clock now, QTimeZone timeZone)
    : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto *heading = AppStyle::plainLabel(title, AppStyle::headline());
    heading->setObjectName(QStringLiteral("sheetTitle"));
    column->addWidget(heading);

    auto *scroll = m_scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sheetScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Created without a parent because setWidget() below makes the scroll area its owner.
    m_editor = new SessionEditor(draft, usedModels, nullptr, std::move(now), std::move(timeZone));
    scroll->setWidget(m_editor);
    // Has to come after setWidget(), which turns the editor's background filling on; set earlier,
    // it would be undone.
    scroll->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_secondary = new QPushButton(secondary);
    // The object name follows the caption: "Cancel" gives "cancelButton", so rewording a button
    // renames it too.
    m_secondary->setObjectName(secondary.toLower() + QStringLiteral("Button"));
    m_secondary->setAutoDefault(false);
    m_primary = new QPushButton(primary);
    m_primary->setObjectName(primary.toLower() + QStringLiteral("Button"));
    buttons->addWidget(m_secondary);
    buttons->addWidget(m_primary);
    column->addLayout(buttons);

    m_editor->installEventFilter(this);
    // A change of type shows or hides the Tournament card.
    connect(m_editor, &SessionEditor::changed, this, &SessionSheet::fitToContent, Qt::QueuedConnection);
    // The first fit runs directly, so the sheet has its size before it is shown; later ones are
    // queued and run once the editor has finished its own change.
    fitToContent();
}

bool SessionSheet::eventFilter(QObject *watched, QEvent *event)
{
    // The editor asks for a new layout whenever its wanted size may change.
    if (watched == m_editor && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &SessionSheet::fitToContent, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

// Without a parent the limit is the free height of the screen. With no screen either, it is Qt's
// largest widget size, which leaves the content to decide.
int SessionSheet::heightLimit() const
{
    if (parentWidget())
        return parentWidget()->window()->height();
    const QScreen *shownOn = screen();
    return shownOn ? shownOn->availableGeometry().height() : QWIDGETSIZE_MAX;
}

void SessionSheet::fitToContent()
{
    const QMargins margins = layout()->contentsMargins();
    // With margins of 20 on both sides the form gets 500 - 20 - 20 = 460, the width its height
    // must be measured at.
    const int formWidth = sheetWidth - margins.left() - margins.right();
    const int form = m_editor->hasHeightForWidth() ? m_editor->heightForWidth(formWidth) : m_editor->sizeHint().height();
    // Taking the scroll area's own hint out of the layout's hint leaves margins, spacing, title
    // and buttons. For example, hints of 400 and 280 give 120; a form of 700 then wants 820, and
    // under a limit of 768 the sheet is 768 high and the form scrolls.
    const int chrome = layout()->sizeHint().height() - m_scroll->sizeHint().height();
    setFixedSize(sheetWidth, std::min(chrome + form, heightLimit()));
}

const GameSession &SessionSheet::draft() const { return m_editor->session(); }

AddEditSessionSheet::AddEditSessionSheet(const GameSession &draft, const QStringList &usedModels, QWidget *parent,
                                         DateTimePickerModel::Clock now, QTimeZone timeZone)
    : SessionSheet(QStringLiteral("New session"), draft, usedModels, QStringLiteral("Cancel"), QStringLiteral("Add"),
                   parent, std::move(now), std::move(timeZone))
{
    setObjectName(QStringLiteral("addSessionSheet"));
    addButton()->setDefault(true);
    connect(cancelButton(), &QPushButton::clicked, this, &QDialog::reject);
    connect(addButton(), &QPushButton::clicked, this, [this] {
        // Emitted before accept(), so directly connected receivers get the draft while the sheet
        // is still open. The argument refers to the editor's own session, not to a copy.
        emit committed(this->draft());
        accept();
    });
}

// reject() only emits here, and QDialog's close event goes through reject(), so closing the window
// also leaves the sheet open. The host has to end it with accept(), done() or hide().
EditSessionSheet::EditSessionSheet(const GameSession &copy, const QStringList &usedModels, QWidget *parent,
                                   DateTimePickerModel::Clock now, QTimeZone timeZone)
    : SessionSheet(QStringLiteral("Edit session"), copy, usedModels, QStringLiteral("Close"), QStringLiteral("Save"),
                   parent, std::move(now), std::move(timeZone))
{
    setObjectName(QStringLiteral("editSessionSheet"));
    saveButton()->setShortcut(QKeySequence::Save);
    // Neither button is an auto-default one in this sheet, so Return in a field does not save.
    saveButton()->setAutoDefault(false);
    saveButton()->setToolTip(QStringLiteral("Save (%1)").arg(QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText)));
    connect(closeButton(), &QPushButton::clicked, this, &EditSessionSheet::closeRequested);
    connect(saveButton(), &QPushButton::clicked, this, [this] { emit saveRequested(draft()); });
}

// Escape asks the host to close, like the Close button.
void EditSessionSheet::reject() { emit closeRequested(); }

} // namespace quorvel
