#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace quorvel {

// "Copy header", "Copy sample CSV" and "Save sample CSV…" under the CSV preview,
// with the reason a save failed below them.
class CSVButtonsRow : public QWidget {
    Q_OBJECT

public:
    explicit CSVButtonsRow(QWidget *parent = nullptr);

    QPushButton *copyHeaderButton() const { return m_copyHeader; }
    QPushButton *copySampleButton() const { return m_copySample; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *errorLabel() const { return m_error; }

    // Shows why the last save failed; an empty text hides the line.
    void setSaveError(const QString &error);

signals:
    void copyHeader();
    void copySampleCSV();
    void saveSampleCSV();

private:
    QPushButton *m_copyHeader;
    QPushButton *m_copySample;
    QPushButton *m_save;
    QLabel *m_error;
};

} // namespace quorvel
