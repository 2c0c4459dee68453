#pragma once

#include <QPushButton>

#include <optional>

namespace quorvel {

// The header's folder button: a folder symbol beside "Dataset" while no folder
// is chosen, else beside the chosen folder's parent name (small, cut at the
// end) over its own name (cut in the middle). The whole face is the button.
class DatasetFolderButton : public QPushButton {
    Q_OBJECT
public:
    explicit DatasetFolderButton(QWidget *parent = nullptr);

    void setFolder(const std::optional<QString> &folder);
    // The two lines as shown before cutting: {"Dataset"} or {parent, name}.
    QStringList lines() const;

    QSize sizeHint() const override { return QSize(128, 64); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QString> m_folder;
};

} // namespace quorvel
