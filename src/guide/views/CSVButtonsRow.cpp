/*
 * Offers the CSV actions as buttons but performs none of them. Each click is passed on as a signal
 * of the row, and whoever owns the row does the copying or saving and reports a failed save back
 * through setSaveError(). The error line starts hidden.
 */
#include "guide/views/CSVButtonsRow.h"

#include "widgets/controls/FlowLayout.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

CSVButtonsRow::CSVButtonsRow(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The buttons wrap onto a second line in a narrow pane.
    auto *row = new FlowLayout(nullptr, 8);
    const QColor iconColor = palette().color(QPalette::ButtonText);
    // Creates a button, names it and adds it to the flow row. Capturing by reference is fine
    // because the lambda is used only inside this constructor.
    const auto button = [&](const QString &symbol, const QString &title, const QString &name) {
        auto *b = new QPushButton(SymbolGlyph::icon(symbol, iconColor), title, this);
        b->setObjectName(name);
        row->addWidget(b);
        return b;
    };
    m_copyHeader = button(QStringLiteral("text.alignleft"), QStringLiteral("Copy header"), QStringLiteral("copyHeaderButton"));
    m_copySample = button(QStringLiteral("doc.on.doc"), QStringLiteral("Copy sample CSV"), QStringLiteral("copySampleCSVButton"));
    m_save = button(QStringLiteral("square.and.arrow.down"), QStringLiteral("Save sample CSV…"),
                    QStringLiteral("saveSampleCSVButton"));
    column->addLayout(row);

    m_error = AppStyle::plainLabel(QString(), AppStyle::caption(), AppStyle::red(), this);
    m_error->setObjectName(QStringLiteral("sampleCSVSaveError"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);

    // The targets are signals, not slots: a click is re-emitted without any code in between.
    connect(m_copyHeader, &QPushButton::clicked, this, &CSVButtonsRow::copyHeader);
    connect(m_copySample, &QPushButton::clicked, this, &CSVButtonsRow::copySampleCSV);
    connect(m_save, &QPushButton::clicked, this, &CSVButtonsRow::saveSampleCSV);
}

// Has to be called with an empty text after a successful save, as nothing here clears an earlier
// message.
void CSVButtonsRow::setSaveError(const QString &error)
{
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
}

} // namespace quorvel
