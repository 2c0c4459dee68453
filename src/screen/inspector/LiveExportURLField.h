#pragma once

#include <QLineEdit>

namespace quorvel {

// The live-export URL field. Addresses often carry credentials in their
// user-info or query ("https://user:secret@host/api?token=…"), so while the
// field is not being edited it shows the address without them; focusing it
// shows the full text for editing. The full text is what it reports and what
// the owner sets.
class LiveExportURLField : public QLineEdit {
    Q_OBJECT
public:
    explicit LiveExportURLField(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return m_fullText; }
    // What the field shows while it is not being edited.
    static QString redactedText(const QString &text);

signals:
    void fullTextEdited(const QString &text);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showText();

    QString m_fullText;
};

} // namespace quorvel
