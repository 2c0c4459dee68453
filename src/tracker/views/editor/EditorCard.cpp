/*
 * Builds titled plates of two kinds, the kind being fixed by which constructor is called: a card
 * that callers fill through body(), and a field row that wraps one given control. paintEvent later
 * picks the plate's look from the stored kind.
 */
#include "tracker/views/editor/EditorCard.h"

#include "tracker/views/TrackerStyle.h"
#include "widgets/style/AppStyle.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

EditorCard::EditorCard(const QString &title, int spacing, QWidget *parent) : QWidget(parent), m_kind(Kind::card)
{
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(12, 12, 12, 12);
    m_body->setSpacing(spacing);
    m_body->addWidget(AppStyle::plainLabel(title, AppStyle::headline()));
    // Maximum lets the card take no more height than its content asks for, so spare height in a
    // column goes elsewhere.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

EditorCard::EditorCard(const QString &title, QWidget *field, QWidget *parent) : QWidget(parent), m_kind(Kind::fieldRow)
{
    m_body = new QVBoxLayout(this);
    // 6 at the sides rather than 10: three steppers side by side then fit the
    // 500-wide sheet beside its scroll bar.
    m_body->setContentsMargins(6, 10, 6, 10);
    m_body->setSpacing(4);
    m_body->addWidget(AppStyle::plainLabel(title, AppStyle::caption(), AppStyle::secondary()));
    // The layout makes the field a child of this row; centring also keeps it from being stretched
    // to the full width.
    m_body->addWidget(field, 0, Qt::AlignHCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void EditorCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_kind == Kind::card)
        TrackerStyle::paintPlate(painter, rect(), 14, 0.08, 0.15);
    else
        TrackerStyle::paintPlate(painter, rect(), 10, 0.1, 0.2);
}

} // namespace quorvel
