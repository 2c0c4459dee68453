#pragma once

#include <QWidget>

namespace quorvel {

// Stands in for a work area whose screen is not part of the application yet.
class PlaceholderView : public QWidget {
    Q_OBJECT

public:
    explicit PlaceholderView(const QString &title, QWidget *parent = nullptr);
};

} // namespace quorvel
