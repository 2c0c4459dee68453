#include "app/views/StartupFailure.h"

#include <QMessageBox>

namespace quorvel::StartupFailure {

void report(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Quorvel"), message, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("startupFailureBox"));
    // The reason names paths and the database's own words: text, never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace quorvel::StartupFailure
