// The Annotator tab with its real widgets, offscreen: the folder dialog, the
// header and the canvas.
#include "AnnotatorFixtures.h"

#include "annotator/VisualizerViewModel.h"
#include "annotator/views/AnnotatorCanvas.h"
#include "annotator/views/DatasetFolderButton.h"
#include "annotator/views/VisualizerView.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;

namespace {

// Answers the next folder dialog with `folder`, as a user picking it would.
void answerFolderDialog(const QString &folder)
{
    QTimer::singleShot(0, [folder] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        dialog->setDirectory(QFileInfo(folder).absolutePath());
        dialog->selectFile(QFileInfo(folder).fileName());
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

} // namespace

class TestAnnotatorView : public QObject {
    Q_OBJECT

private slots:
    // Choosing a folder in the dialog opens its first manifest.
    void folderDialogOpensFirstManifest()
    {
        QTemporaryDir root;
        const QString folder = root.filePath("2025-01-31");
        test::writeSnapshot(folder, "12-00-00");
        test::writeSnapshot(folder, "12-00-05");
        VisualizerView view;
        view.resize(1100, 800);
        view.show();
        auto *button = view.findChild<DatasetFolderButton *>("datasetFolderButton");
        QVERIFY(button);
        QCOMPARE(button->lines(), QStringList{"Dataset"});
        QVERIFY(!view.findChild<QComboBox *>("manifestPicker")->isVisible());

        answerFolderDialog(folder);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(view.model().state().manifest.has_value());
        QCOMPARE(button->lines(), QStringList({QFileInfo(root.path()).fileName(), "2025-01-31"}));
        auto *picker = view.findChild<QComboBox *>("manifestPicker");
        QVERIFY(picker->isVisible() && picker->isEnabled());
        QCOMPARE(picker->count(), 2);
        QCOMPARE(picker->currentText(), QStringLiteral("manifest_12-00-00.json"));
        QCOMPARE(view.findChild<QLabel *>("manifestPositionCaption")->text(), QStringLiteral("1 of 2"));
        QVERIFY(!view.findChild<QPushButton *>("previousManifestButton")->isEnabled());
        QVERIFY(view.findChild<QPushButton *>("nextManifestButton")->isEnabled());
        QCOMPARE(view.findChild<AnnotatorCanvas *>()->content(), AnnotatorCanvas::Content::player);

        // Cancelling a later dialog changes nothing.
        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(*view.model().state().datasetFolder, folder);
    }
};

QTEST_MAIN(TestAnnotatorView)
#include "test_annotator_view.moc"
