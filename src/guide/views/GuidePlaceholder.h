#pragma once

#include <QWidget>

namespace quorvel {

// What the detail pane shows while no topic (or a topic without a page) is
// selected: a large question mark over "Select a topic on the left".
class GuidePlaceholder : public QWidget {
    Q_OBJECT

public:
    explicit GuidePlaceholder(QWidget *parent = nullptr);
};

} // namespace quorvel
