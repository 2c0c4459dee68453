/*
 * Builds a fixed row of controls once and then keeps it in step with the view model by showing,
 * hiding and enabling them. User actions go out through connections to the model; whenever the
 * model reports a change, refresh reads its whole state and writes it into the widgets. The
 * controls are therefore a picture of that state, and programmatic updates to the player picker
 * and edit toggle run with their signals blocked so that they are not taken for user input.
 */
#include "annotator/views/AnnotatorToolbar.h"

#include "annotator/VisualizerViewModel.h"
#include "annotator/views/AnnotatorRectToggle.h"
#include "annotator/views/StatusBadge.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/InspectorStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The fixed widths add up as 64 + 95 + 100 + 32 + 64 = 355, and four gaps of 6 bring that to 379,
// so changing a group's width means changing kWidth too.
constexpr int kSpacing = 6; // five groups and their gaps fill the 379 points exactly

// The parent must not be null: it owns the button, and its palette gives the icon its colour.
QPushButton *symbolButton(const QString &name, const QString &symbol, QSize size, int iconSide, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(size);
    button->setIcon(SymbolGlyph::icon(symbol, parent->palette().color(QPalette::ButtonText), iconSide));
    button->setIconSize(QSize(iconSide, iconSide));
    return button;
}

} // namespace

AnnotatorToolbar::AnnotatorToolbar(VisualizerViewModel &model, QWidget *parent)
    : QWidget(parent),
      m_model(model)
{
    setObjectName(QStringLiteral("annotatorToolRow"));
    // Fixed before any layout runs because VisualizerView::placeToolRow adds up width(): 128 + 10
    // + 193 + 10 + 379 = 720 is the room needed to keep the header on one row.
    setFixedSize(sizeHint());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    // Together with the stretch at the end this centres the groups that are left when others are
    // hidden.
    row->addStretch(1);

    m_deselect = symbolButton(QStringLiteral("deselectButton"), QStringLiteral("xmark.circle.fill"), QSize(64, 64), 34,
                              this);
    connect(m_deselect, &QPushButton::clicked, &m_model, &VisualizerViewModel::clearSelection);
    row->addWidget(m_deselect);

    m_statusBlock = new QWidget(this);
    m_statusBlock->setFixedSize(95, 64);
    auto *statusColumn = new QVBoxLayout(m_statusBlock);
    statusColumn->setContentsMargins(0, 0, 0, 0);
    statusColumn->setSpacing(8);
    m_status = new StatusBadge(m_statusBlock);
    connect(m_status, &StatusBadge::clicked, this, [this] { m_model.setShowStatusPopover(true); });
    connect(m_status, &StatusBadge::popoverClosed, this, [this] { m_model.setShowStatusPopover(false); });
    statusColumn->addWidget(m_status);
    m_player = new QComboBox(m_statusBlock);
    m_player->setObjectName(QStringLiteral("playerPicker"));
    // The width hint comes from four characters instead of the longest title, so long player
    // titles do not press against the 95 point block.
    m_player->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_player->setMinimumContentsLength(4);
    // activated reports user choices only. The player's number travels as item data, so the row
    // and the number need not be equal.
    connect(m_player, &QComboBox::activated, this,
            [this](int index) { m_model.setSelectedPlayerIndex(m_player->itemData(index).toLongLong()); });
    statusColumn->addWidget(m_player);
    // Stands in for the picker while that is hidden and takes the remaining 64 - 31 - 8 = 25
    // points, which holds the badge at the top of the block instead of letting it drift to the
    // middle.
    m_playerFiller = new QWidget(m_statusBlock);
    m_playerFiller->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    statusColumn->addWidget(m_playerFiller);
    row->addWidget(m_statusBlock);

    m_editBlock = new QWidget(this);
    m_editBlock->setFixedSize(100, 64);
    auto *editColumn = new QVBoxLayout(m_editBlock);
    editColumn->setContentsMargins(0, 0, 0, 0);
    editColumn->setSpacing(8);
    m_edit = new AnnotatorRectToggle(tr("Edit"), QStringLiteral("pencil"), tr("Enable to edit the annotation."),
                                     m_editBlock);
    m_edit->setObjectName(QStringLiteral("editModeToggle"));
    connect(m_edit, &AnnotatorRectToggle::toggled, &m_model, &VisualizerViewModel::setEditMode);
    editColumn->addWidget(m_edit);
    m_conflicts = new QPushButton(tr("Conflicts"), m_editBlock);
    m_conflicts->setObjectName(QStringLiteral("conflictsButton"));
    m_conflicts->setIcon(SymbolGlyph::icon(QStringLiteral("arrow.clockwise"), palette().color(QPalette::ButtonText), 12));
    m_conflicts->setToolTip(tr("Rebuild the card-label conflicts of the dataset"));
    // True asks for a rebuild on demand, where VisualizerView::showEvent passes false to build a
    // missing index.
    connect(m_conflicts, &QPushButton::clicked, this, [this] { m_model.rebuildHashIndex(true); });
    editColumn->addWidget(m_conflicts);
    editColumn->addStretch(1);
    row->addWidget(m_editBlock);

    m_revert = symbolButton(QStringLiteral("revertButton"), QStringLiteral("arrow.uturn.backward"), QSize(32, 64), 18,
                            this);
    m_revert->setToolTip(tr("Revert to last saved state"));
    connect(m_revert, &QPushButton::clicked, &m_model, &VisualizerViewModel::revertManifest);
    row->addWidget(m_revert);

    m_save = symbolButton(QStringLiteral("saveButton"), QStringLiteral("square.and.arrow.down"), QSize(64, 64), 30,
                          this);
    m_save->setToolTip(tr("Save the manifest"));
    connect(m_save, &QPushButton::clicked, &m_model, &VisualizerViewModel::saveAndReindex);
    row->addWidget(m_save);
    row->addStretch(1);

    // The child pointers have no default values and refresh uses them without checks, so it is
    // connected and called only after every group exists.
    connect(&m_model, &VisualizerViewModel::changed, this, &AnnotatorToolbar::refresh);
    refresh();
}

void AnnotatorToolbar::refresh()
{
    const VisualizerState &state = m_model.state();
    const bool folder = state.datasetFolder.has_value();
    const bool loaded = state.manifest.has_value();
    const bool selection = m_model.hasSelection();

    m_deselect->setVisible(loaded);
    m_deselect->setEnabled(selection);
    m_deselect->setToolTip(selection ? tr("Deselect current selection (Esc)") : tr("Nothing selected"));
    // Gray at 40 % over the button colour; the filled style takes opaque colours only.
    const QColor button = palette().color(QPalette::Button);
    const QColor gray = AppStyle::gray();
    // Mixed per channel: a button value of 1.0 with a gray of 0.5 gives 0.6 + 0.2 = 0.8.
    const QColor tint = selection ? AppStyle::orange()
                                  : QColor::fromRgbF(float(button.redF() * 0.6 + gray.redF() * 0.4),
                                                     float(button.greenF() * 0.6 + gray.greenF() * 0.4),
                                                     float(button.blueF() * 0.6 + gray.blueF() * 0.4));
    // refresh runs on every model change, so the button is restyled only when the wanted colour
    // differs from its tint property.
    if (m_deselect->property("tint").value<QColor>() != tint)
        InspectorStyle::makeProminent(m_deselect, tint);

    m_statusBlock->setVisible(folder);
    m_status->setStatus(state.status);
    const bool picker = loaded && state.activeLayer != EditLayer::board;
    m_player->setVisible(picker);
    m_playerFiller->setVisible(!picker);
    if (picker) {
        const std::vector<VisualizerViewModel::PlayerPickerItem> items = m_model.playerPickerItems();
        // Clearing, filling and selecting all move the current row; none of these moves should be
        // announced as a change.
        const QSignalBlocker blocker(m_player);
        if (m_player->count() != int(items.size())) {
            m_player->clear();
            for (const auto &item : items)
                m_player->addItem(item.title, QVariant::fromValue(item.number));
        }
        // Looked up by number, not by row. A number that is not among the items gives -1, which
        // leaves the picker without a current entry.
        m_player->setCurrentIndex(m_player->findData(QVariant::fromValue(state.selectedPlayerIndex)));
    }

    m_editBlock->setVisible(true);
    m_edit->setVisible(folder);
    {
        // Without the block, setChecked would emit toggled and send the value just read from the
        // model straight back to setEditMode.
        const QSignalBlocker blocker(m_edit);
        m_edit->setChecked(state.editMode);
    }
    m_conflicts->setVisible(loaded);
    m_conflicts->setEnabled(folder && !state.manifests.isEmpty());

    m_revert->setVisible(loaded);
    m_save->setVisible(loaded);
    // Off while the next manifest is on its way (they would act on the wrong
    // file) and, for Save, while a batch tool rewrites the folder.
    m_revert->setEnabled(m_model.canRevert());
    m_save->setEnabled(m_model.canSave());
    const bool prominent = state.isDirty;
    // The property remembers the look applied last. It is unset at first and reads as false, so a
    // manifest without edits leaves the button alone, and a style sheet is set or cleared only
    // when the dirty state flips.
    if (m_save->property("prominent").toBool() != prominent) {
        m_save->setProperty("prominent", prominent);
        if (prominent)
            InspectorStyle::makeProminent(m_save, AppStyle::accent());
        else
            m_save->setStyleSheet(QString());
    }
}

} // namespace quorvel
