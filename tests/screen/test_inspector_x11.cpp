// A live session on a private X server with the inspector open: a rendered
// poker table is captured and read, a model is installed into the player-areas
// slot, live export posts to a local endpoint, and the Session tab is pictured
// with every inspector card showing the running state.

#include "ScreenTestSupport.h"
#include "support/OCRSampleImages.h"
#include "support/TestModels.h"
#include "support/X11ImageWindow.h"
#include "support/XvfbServer.h"

#include "widgets/controls/AdvancedToggleButton.h"
#include "screen/inspector/ControlsLiveExportView.h"
#include "screen/inspector/ControlsPerfView.h"
#include "screen/inspector/InspectorColumn.h"
#include "screen/PokerLogView.h"
#include "services/presets/ROIPresetsStore.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Answers every HTTP request with 200 and counts the requests.
class OkEndpoint : public QObject {
public:
    OkEndpoint()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    qsizetype length = 0;
                    for (const QByteArray &line : buffer->left(end).split('\n'))
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toLongLong();
                    if (buffer->size() < end + 4 + length)
                        return;
                    ++requests;
                    buffer->clear();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int requests = 0;

private:
    QTcpServer m_server;
};

QString labelsJson(const QStringList &labels)
{
    QStringList quoted;
    for (const QString &label : labels)
        quoted << QLatin1Char('"') + label + QLatin1Char('"');
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

class TestInspectorX11 : public QObject {
    Q_OBJECT

private slots:
    void liveSessionWithTheInspectorOpen()
    {
        XvfbServer xvfb("1280x720x24");
        QVERIFY2(xvfb.isRunning(), qPrintable(xvfb.error()));
        qputenv("DISPLAY", xvfb.displayName());
        const QImage table = samples::renderTable(OCRROIConfig::makeDefault(), QSize(1280, 720));
        X11ImageWindow window(xvfb.displayName(), table, QPoint(0, 0));
        QVERIFY2(window.isShown(), qPrintable(window.error()));

        QTemporaryDir folder;
        ROIPresetsStore presets(folder.filePath(QStringLiteral("presets")));
        PokerLogView::Dependencies deps;
        deps.presetsStore = &presets;
        deps.coordinator.modelsRoot = folder.filePath(QStringLiteral("models"));
        deps.coordinator.datasetRoot = folder.filePath(QStringLiteral("dataset"));
        auto view = std::make_unique<PokerLogView>(nullptr, std::move(deps));
        view->vm().setPreviewCollapsed(false);

        // The screen's own inspector when it is wired in; otherwise the column
        // stands beside the screen in one window, as it would inside it.
        QWidget host;
        auto *hostLayout = new QHBoxLayout(&host);
        hostLayout->setContentsMargins(0, 0, 0, 0);
        hostLayout->setSpacing(0);
        InspectorColumn *inspector = view->findChild<InspectorColumn *>();
        PokerLogView *screen = view.get();
        hostLayout->addWidget(view.release(), 1);
        if (!inspector) {
            inspector = new InspectorColumn(*screen);
            inspector->setFixedWidth(InspectorColumn::kIdealWidth);
            hostLayout->addWidget(inspector);
        }
        host.resize(1400, 1500);
        host.show();
        if (inspector->parentWidget() != &host)
            screen->setControlsSidebarPresented(true);
        inspector->show();

        // Pick the display in the capture card and press Play there.
        auto *picker = inspector->findChild<QComboBox *>(QStringLiteral("displayPicker"));
        QTRY_VERIFY_WITH_TIMEOUT(picker->count() >= 1, 10000);
        picker->setCurrentIndex(0);
        emit picker->activated(0);
        QTest::mouseClick(inspector->findChild<QPushButton *>(QStringLiteral("captureToggleButton")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(screen->vm().isCapturing(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->vm().lastPreviewImage().isNull(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(screen->vm().lastRecognition().has_value(), 60000);
        // Let the tiles catch up with a few frames before the picture.
        QTest::qWait(1500);

        // A model in the player-areas slot, picked through the card.
        TestModels::DetectorSpec spec;
        spec.boxes = {{0.5f, 0.5f, 0.25f, 0.25f}};
        spec.scores = {std::vector<float>(5, 0.1f)};
        spec.metadata.insert(QStringLiteral("classLabels"), labelsJson({"c1", "c2", "name", "stack", "bet"}));
        const QString model = TestModels::makeDetector(folder.path(), QStringLiteral("player_areas_v3.onnx"), spec);
        inspector->setModelFilePicker([model](int, QWidget *) { return std::optional<QString>(model); });
        inspector->pickModelFile(0);
        QTRY_VERIFY_WITH_TIMEOUT(screen->vm().playerDetectorFileName().has_value(), 10000);

        // Live export to a local endpoint, with credentials in the address.
        OkEndpoint endpoint;
        screen->vm().setLiveExportURL(
            QStringLiteral("http://user:secret@127.0.0.1:%1/api/poker/state?token=abc").arg(endpoint.port()));
        inspector->findChild<QWidget *>(QStringLiteral("liveExportURLField"))->clearFocus();
        QTest::mouseClick(inspector->findChild<QWidget *>(QStringLiteral("liveExportSwitch")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(endpoint.requests >= 1, 15000);
        QCOMPARE(inspector->liveExportView()->statusText(), QStringLiteral("Streaming"));

        // Both Advanced sections open, and the CPU tile has a reading.
        for (const char *name : {"captureAdvancedButton", "modelsAdvancedButton"}) {
            auto *button = inspector->findChild<AdvancedToggleButton *>(QLatin1String(name));
            if (button->isCollapsed())
                QTest::mouseClick(button, Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(screen->vm().cpuUsage() > 0, 5000);
        QApplication::processEvents();

        const QString shots = QStringLiteral("/tmp/quorvel-shots/inspector");
        QDir().mkpath(shots);
        QVERIFY(host.grab().save(shots + QStringLiteral("/session-inspector-live-x11.png")));
        QVERIFY(inspector->grab().save(shots + QStringLiteral("/inspector-live-x11.png")));
        const QString lineText =
            inspector->findChild<QWidget *>(QStringLiteral("liveExportURLField"))->property("text").toString();
        QVERIFY2(!lineText.contains(QStringLiteral("secret")), qPrintable(lineText));

        screen->setControlsSidebarPresented(false);
        host.hide();
        QVERIFY(!screen->vm().isCapturing());
    }
};

int main(int argc, char **argv)
{
    // Private settings and data folders: parallel runs never share them.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toLocal8Bit());
    QApplication app(argc, argv);
    TestInspectorX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_inspector_x11.moc"
