#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace quorvel {

class CombinerViewModel;
class ElidedLabel;
class ToolSectionCard;

// The Combiner tab: pick the target model, two input datasets and where the
// merged dataset goes, then combine; the merge runs off the window and reports
// in the status line.
class CombinerView : public QWidget {
    Q_OBJECT

public:
    explicit CombinerView(QWidget *parent = nullptr);

    CombinerViewModel *model() const { return m_model; }

    // The folder dialog: modal, folders only.
    static std::optional<QString> pickFolder(QWidget *parent, bool allowNewFolder);

private:
    QWidget *targetCard();
    QWidget *inputsCard();
    QWidget *outputCard();
    QWidget *runCard();
    QWidget *folderRow(ToolSectionCard *card, const QString &title, const QString &symbol, const QString &name,
                       ElidedLabel **path, const std::function<void()> &choose);
    void refresh();

    CombinerViewModel *m_model;
    QButtonGroup *m_targets = nullptr;
    QLabel *m_targetNote = nullptr;
    ElidedLabel *m_inputA = nullptr;
    ElidedLabel *m_inputB = nullptr;
    ElidedLabel *m_output = nullptr;
    QLineEdit *m_name = nullptr;
    QWidget *m_options = nullptr;
    QCheckBox *m_deduplicate = nullptr;
    QPushButton *m_combine = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_runNote = nullptr;
};

} // namespace quorvel
