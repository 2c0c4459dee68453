/*
 * Shows the view model's manifest list and position in a combo box and a row of buttons, and
 * passes the user's moves back to the model. A new list arrives through refreshList, which
 * replaces the names and ends in refresh; other changes need refresh alone. The selection belongs
 * to the model, and refresh copies its index into the picker. Row i of the picker stands for entry
 * i of the model's manifests, so refreshList has to keep their order and leave none out.
 */
#include "annotator/views/ManifestNavigator.h"

#include "annotator/VisualizerViewModel.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The parent must not be null, since its palette colours the icon.
QPushButton *navigationButton(const QString &name, const QString &symbol, const QString &help, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(SymbolGlyph::icon(symbol, parent->palette().color(QPalette::ButtonText), 12));
    button->setToolTip(help);
    button->setFixedWidth(28);
    return button;
}

} // namespace

ManifestNavigator::ManifestNavigator(VisualizerViewModel &model, QWidget *parent)
    : QWidget(parent),
      m_model(model),
      m_names(new QStringListModel(this))
{
    setObjectName(QStringLiteral("manifestNavigator"));
    setFixedSize(sizeHint());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_picker = new QComboBox(this);
    m_picker->setObjectName(QStringLiteral("manifestPicker"));
    m_picker->setModel(m_names);
    // Measuring every name of a large folder would stall the window.
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_picker->setMinimumContentsLength(8);
    m_picker->setMaxVisibleItems(20);
    column->addWidget(m_picker);
    column->addStretch(1);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    m_first = navigationButton(QStringLiteral("firstManifestButton"), QStringLiteral("backward.end"),
                               tr("First manifest"), this);
    m_previous = navigationButton(QStringLiteral("previousManifestButton"), QStringLiteral("chevron.left"),
                                  tr("Previous manifest (Alt+\u2191)"), this);
    m_caption = AppStyle::plainLabel(QString(), AppStyle::caption(), AppStyle::secondary(), this);
    m_caption->setObjectName(QStringLiteral("manifestPositionCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setMinimumWidth(0);
    // The caption's text has no say in the row's width. Four buttons of 28 and four gaps of 6 take
    // 136 of the 193 points, which leaves the caption 57 however long it is.
    m_caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_next = navigationButton(QStringLiteral("nextManifestButton"), QStringLiteral("chevron.right"),
                              tr("Next manifest (Alt+\u2193)"), this);
    m_last = navigationButton(QStringLiteral("lastManifestButton"), QStringLiteral("forward.end"),
                              tr("Last manifest"), this);
    row->addWidget(m_first);
    row->addWidget(m_previous);
    row->addWidget(m_caption, 1);
    row->addWidget(m_next);
    row->addWidget(m_last);
    column->addLayout(row);
    column->addStretch(1);

    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        const QStringList &manifests = m_model.state().manifests;
        // The row indexes the model's list, so it is checked against that list's present size
        // before use.
        if (index >= 0 && index < manifests.size())
            m_model.selectManifest(manifests.at(index));
        // The user may have kept the unsaved edits: show the real selection again.
        refresh();
    });
    connect(m_first, &QPushButton::clicked, &m_model, &VisualizerViewModel::goToFirstManifest);
    // Previous and Next share one call that takes a signed step, hence the lambdas.
    connect(m_previous, &QPushButton::clicked, this, [this] { m_model.stepManifest(-1); });
    connect(m_next, &QPushButton::clicked, this, [this] { m_model.stepManifest(1); });
    connect(m_last, &QPushButton::clicked, &m_model, &VisualizerViewModel::goToLastManifest);
    connect(&m_model, &VisualizerViewModel::manifestsChanged, this, &ManifestNavigator::refreshList);
    connect(&m_model, &VisualizerViewModel::changed, this, &ManifestNavigator::refresh);
    // The signals report later changes only, so the present state is fetched once here. This comes
    // last because both refresh methods use the child widgets without checks.
    refreshList();
}

void ManifestNavigator::refreshList()
{
    QStringList names;
    names.reserve(m_model.state().manifests.size());
    // Names show without their folder. Two paths with the same file name give two equal rows,
    // which still lead to the right files because picks go by row, not by text.
    for (const QString &path : m_model.state().manifests)
        names << QFileInfo(path).fileName();
    // Silences the picker's own signals while the reset disturbs its current row. The string
    // list's signals still get through, so the picker does see the new names.
    const QSignalBlocker blocker(m_picker);
    m_names->setStringList(names);
    // Has to follow the reset, as it puts the current row back from the model.
    refresh();
}

void ManifestNavigator::refresh()
{
    const VisualizerState &state = m_model.state();
    const std::optional<int> current = m_model.currentManifestIndex();
    {
        // When refreshList is the caller the picker is already blocked; the inner blocker restores
        // the state it found, so the outer block stays in force.
        const QSignalBlocker blocker(m_picker);
        // Without a current manifest the index is -1 and the picker shows no entry.
        m_picker->setCurrentIndex(current.value_or(-1));
    }
    m_picker->setEnabled(state.datasetFolder && !state.manifests.isEmpty());
    m_caption->setText(m_model.positionCaption());
    m_first->setEnabled(m_model.canGoBack());
    m_previous->setEnabled(m_model.canGoBack());
    m_next->setEnabled(m_model.canGoForward());
    m_last->setEnabled(m_model.canGoForward());
}

} // namespace quorvel
