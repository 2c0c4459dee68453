#pragma once

#include "guide/GuideBlock.h"

#include <QUrl>
#include <QWidget>

class QVBoxLayout;

namespace quorvel {

namespace guide {
class GuideState;
}
class CSVButtonsRow;

// One guide page built from its blocks, 18 points apart, all at the leading
// edge. Section cards and the model picker change the guide's state; links and
// the CSV buttons are passed on to the guide.
class GuidePageView : public QWidget {
    Q_OBJECT

public:
    static constexpr int blockSpacing = 18;

    GuidePageView(const guide::GuidePage &page, guide::GuideState *state, QWidget *parent = nullptr);

    // The page's CSV buttons, when it has them.
    CSVButtonsRow *csvButtons() const { return m_csvButtons; }

signals:
    void openUrl(const QUrl &url);
    void copyHeader();
    void copySampleCSV();
    void saveSampleCSV();

private:
    QWidget *build(const guide::GuideBlock &block);
    void addBlocks(QVBoxLayout *layout, const std::vector<guide::GuideBlock> &blocks);

    guide::GuideState *m_state;
    CSVButtonsRow *m_csvButtons = nullptr;
    int m_links = 0;
};

} // namespace quorvel
