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
    // Queue this before the click. The modal dialog holds the click until it closes, so only its
    // own event loop can run the timer, at a moment when the dialog is the active modal widget.
    QTimer::singleShot(0, [folder] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        // The dialog goes to the parent and the folder is selected in it by name, so that the
        // folder itself is the answer and not something inside it.
        dialog->setDirectory(QFileInfo(folder).absolutePath());
        dialog->selectFile(QFileInfo(folder).fileName());
        // QFileDialog declares accept() protected, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// The folder the next folder dialog opens in; the dialog is cancelled.
QString folderOfNextDialog(QWidget *button)
{
    // Capturing this by reference works because the click below returns only after the dialog has
    // closed, when the lambda has already filled it. It stays empty if the lambda finds no file
    // dialog.
    QString shown;
    QTimer::singleShot(0, [&shown] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        shown = dialog->directory().absolutePath();
        dialog->reject();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    return shown;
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
        // With no dataset open the button has a single line, and the picker exists but is hidden.
        QCOMPARE(button->lines(), QStringList{"Dataset"});
        QVERIFY(!view.findChild<QComboBox *>("manifestPicker")->isVisible());

        answerFolderDialog(folder);
        QTest::mouseClick(button, Qt::LeftButton);
        // The manifest may arrive after the click has returned, so this polls instead of checking
        // once.
        QTRY_VERIFY(view.model().state().manifest.has_value());
        // The lines are the parent folder's name and the chosen folder's own. The parent is a
        // temporary folder with a random name, so it is read from root.
        QCOMPARE(button->lines(), QStringList({QFileInfo(root.path()).fileName(), "2025-01-31"}));
        auto *picker = view.findChild<QComboBox *>("manifestPicker");
        QVERIFY(picker->isVisible() && picker->isEnabled());
        QCOMPARE(picker->count(), 2);
        // Of the two snapshots, 12-00-00 comes before 12-00-05, so it is number 1 of 2: there is a
        // next manifest but no previous one.
        QCOMPARE(picker->currentText(), QStringLiteral("manifest_12-00-00.json"));
        QCOMPARE(view.findChild<QLabel *>("manifestPositionCaption")->text(), QStringLiteral("1 of 2"));
        QVERIFY(!view.findChild<QPushButton *>("previousManifestButton")->isEnabled());
        QVERIFY(view.findChild<QPushButton *>("nextManifestButton")->isEnabled());
        QCOMPARE(view.findChild<AnnotatorCanvas *>()->content(), AnnotatorCanvas::Content::player);

        // Cancelling a later dialog changes nothing.
        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
        // The timer queued above closes the dialog that this click opens, which counts as a
        // cancel.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(*view.model().state().datasetFolder, folder);
    }

    // The dialog opens where the app writes its snapshots, not wherever the
    // app was started; once a folder is open, in that folder.
    void folderDialogStartsWhereTheSnapshotsAre_data()
    {
        QTest::addColumn<bool>("snapshotsExist");
        QTest::addColumn<bool>("datasetOpen");
        // The rows hold a key and not a path, because the temporary folders exist only once the
        // test body runs.
        QTest::addColumn<QString>("expected"); // "snapshots", "dataset" or "home"
        QTest::newRow("the snapshots folder") << true << false << "snapshots";
        QTest::newRow("no snapshot saved yet") << false << false << "home";
        QTest::newRow("a dataset open") << true << true << "dataset";
    }
    void folderDialogStartsWhereTheSnapshotsAre()
    {
        QFETCH(bool, snapshotsExist);
        QFETCH(bool, datasetOpen);
        QFETCH(QString, expected);
        QTemporaryDir root;
        const QString snapshots = root.filePath("Quorvel_Dataset");
        const QString dataset = root.filePath("elsewhere/2025-01-31");
        // The dataset is on disk in every row, so what differs between rows is whether the model
        // has opened it, not whether it exists.
        test::writeSnapshot(dataset, "12-00-00");
        // Without this the snapshots folder is set in the model but absent from disk, the case
        // where the dialog falls back to the home folder.
        if (snapshotsExist)
            QVERIFY(QDir().mkpath(snapshots + "/2025-01-30"));
        VisualizerView view;
        view.resize(1100, 800);
        view.show();
        view.model().setSnapshotsFolder(snapshots);
        if (datasetOpen)
            view.model().chooseFolder(dataset);
        const QMap<QString, QString> folders{{"snapshots", snapshots}, {"dataset", dataset}, {"home", QDir::homePath()}};
        // Both sides are absolute paths from QDir, so they compare as text in the same form.
        QCOMPARE(folderOfNextDialog(view.findChild<DatasetFolderButton *>("datasetFolderButton")),
                 QDir(folders[expected]).absolutePath());
    }
};

QTEST_MAIN(TestAnnotatorView)
#include "test_annotator_view.moc"
