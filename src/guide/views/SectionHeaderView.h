#pragma once

#include <QWidget>

namespace quorvel {

// The heading of a guide page section: a bold title over a thin rule as wide as
// the page, with a little space above.
class SectionHeaderView : public QWidget {
    Q_OBJECT

public:
    explicit SectionHeaderView(const QString &title, QWidget *parent = nullptr);
};

} // namespace quorvel
