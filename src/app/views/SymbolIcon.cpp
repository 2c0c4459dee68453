#include "app/views/SymbolIcon.h"

#include "widgets/style/AppStyle.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>

static void initShellIcons()
{
    // Resources of a static library must be registered by hand.
    Q_INIT_RESOURCE(shell_icons);
}

namespace quorvel::SymbolIcon {

namespace {

// Freedesktop names that mean the same thing, where one exists.
QString themeName(const QString &symbol)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("questionmark.circle"), QStringLiteral("help-contents")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("view-refresh")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("document-save")},
        {QStringLiteral("person.crop.circle"), QStringLiteral("avatar-default")},
        {QStringLiteral("doc.text"), QStringLiteral("text-x-generic")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning")},
    };
    return names.value(symbol);
}

} // namespace

QIcon bundled(const QString &symbol)
{
    static const bool registered = [] {
        initShellIcons();
        return true;
    }();
    Q_UNUSED(registered);
    const QString path = QStringLiteral(":/shell/icons/%1.svg").arg(symbol);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QIcon tinted(const QString &symbol, const QColor &color, int size)
{
    const QIcon drawing = bundled(symbol);
    if (drawing.isNull())
        return {};
    QIcon out;
    for (const qreal scale : {1.0, 2.0}) {
        QPixmap pixmap = drawing.pixmap(QSize(size, size), scale);
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), color);
        painter.end();
        out.addPixmap(pixmap);
    }
    return out;
}

QIcon icon(const QString &symbol)
{
    const QString name = themeName(symbol);
    if (!name.isEmpty() && QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    // The drawings are one grey for a light window; on a dark one that grey
    // all but vanishes. They take the palette's quieter text colour instead.
    return tinted(symbol, AppStyle::secondary(), 20);
}

} // namespace quorvel::SymbolIcon
