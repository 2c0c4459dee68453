/*
 * Builds the models folder as display text, with a default data folder when Qt reports none.
 */
#include "guide/GuideEnvironment.h"

#include <QDir>
#include <QStandardPaths>

namespace quorvel::guide {

QString GuideEnvironment::systemModelsFolder()
{
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    QString folder = QDir::cleanPath(data + QStringLiteral("/Quorvel_Models"));
    const QString home = QDir::cleanPath(QDir::homePath());
    // The added slash keeps a home of /home/u from matching /home/user2; a home of / is not
    // abbreviated.
    if (home != QLatin1String("/") && folder.startsWith(home + QLatin1Char('/')))
        folder = QLatin1Char('~') + folder.mid(home.size());
    return folder;
}

} // namespace quorvel::guide
