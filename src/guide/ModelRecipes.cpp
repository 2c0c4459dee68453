/*
 * Serves training commands from a Markdown text compiled into the application. code() turns a
 * recipe into the start of a heading, modelsDocument() reads the text on first use and keeps it,
 * and codeAfterHeading() cuts out the fenced block under that heading. A resource that cannot be
 * opened, or a section without a closed block, yields an empty string.
 */
#include "guide/ModelRecipes.h"

#include <QFile>

// Stays outside the namespaces: Q_INIT_RESOURCE declares a global function and would not link from
// inside one.
static void initGuideDocs()
{
    // Resources of a static library must be registered by hand.
    Q_INIT_RESOURCE(guide_docs);
}

namespace quorvel::guide::ModelRecipes {

namespace {

const QString &modelsDocument()
{
    static const QString text = [] {
        initGuideDocs();
        QFile file(QStringLiteral(":/guide/models.md"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return text;
}

} // namespace

QString codeAfterHeading(const QString &markdown, const QString &headingStart)
{
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    qsizetype index = 0;
    // A prefix match, so the rest of the heading line may vary. Without a match, index runs past
    // the end and the checks below return the empty string.
    while (index < lines.size() && !lines[index].startsWith(QStringLiteral("### ") + headingStart))
        ++index;
    // The first fence after the heading, but not past the next heading.
    for (++index; index < lines.size(); ++index) {
        // Tested only before the fence, so lines starting with # inside the block are kept.
        if (lines[index].startsWith(QLatin1Char('#')))
            return QString();
        if (lines[index].startsWith(QStringLiteral("```")))
            break;
    }
    QStringList code;
    for (++index; index < lines.size() && !lines[index].startsWith(QStringLiteral("```")); ++index)
        code << lines[index];
    if (index >= lines.size())
        return QString(); // an unclosed block is not a recipe
    return code.join(QLatin1Char('\n'));
}

QString code(Recipe recipe)
{
    switch (recipe) {
    case Recipe::detector:
        return codeAfterHeading(modelsDocument(), QStringLiteral("A detector"));
    case Recipe::cardClassifier:
        return codeAfterHeading(modelsDocument(), QStringLiteral("A card classifier"));
    case Recipe::strategy:
        return codeAfterHeading(modelsDocument(), QStringLiteral("A strategy model"));
    }
    return QString();
}

} // namespace quorvel::guide::ModelRecipes
