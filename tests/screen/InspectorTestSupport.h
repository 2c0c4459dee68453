#pragma once

#include "ScreenTestSupport.h"
#include "session/FakeCaptureService.h"
#include "session/ManualScheduler.h"

#include "screen/inspector/InspectorColumn.h"
#include "screen/PokerLogView.h"
#include "services/presets/ROIPresetsStore.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace quorvel::test {

// A Session tab on fakes (two displays, a fake capture service, models,
// dataset and presets in a temporary folder, no object store) with an
// inspector column bound to it. `scheduler` set: the coordinator's clock moves
// only by hand.
struct InspectorFixture {
    static inline const CaptureDisplay kFirst{101, QStringLiteral("DP-1"), QRect(0, 0, 1920, 1080), true};
    static inline const CaptureDisplay kSecond{202, QStringLiteral("HDMI-1"), QRect(1920, 0, 1280, 720), false};

    QTemporaryDir folder;
    std::shared_ptr<FakeDisplaySource> displays = std::make_shared<FakeDisplaySource>();
    std::unique_ptr<ROIPresetsStore> presets;
    std::shared_ptr<ManualScheduler> scheduler;
    std::vector<FakeCaptureService *> made;
    std::unique_ptr<PokerLogView> view;
    std::unique_ptr<InspectorColumn> inspector;
    std::optional<QString> nextPick; // what the model file picker answers
    int picks = 0;

    explicit InspectorFixture(bool manualClock = false, const QString &cpuStatPath = QString())
    {
        displays->displays = {kFirst, kSecond};
        presets = std::make_unique<ROIPresetsStore>(folder.filePath(QStringLiteral("presets")));
        if (manualClock)
            scheduler = std::make_shared<ManualScheduler>();
        PokerLogView::Dependencies deps;
        deps.displaySource = displays;
        deps.presetsStore = presets.get();
        deps.coordinator.scheduler = scheduler;
        deps.coordinator.modelsRoot = modelsRoot();
        deps.coordinator.datasetRoot = datasetRoot();
        deps.coordinator.cpuStatPath = cpuStatPath;
        deps.coordinator.makeCaptureService = [this](std::shared_ptr<OCREngineFactory>, const OCRROIConfig &roi,
                                                     const OCREngineModels &models, const OCRThresholds &thresholds) {
            auto service = std::make_unique<FakeCaptureService>(roi, models, thresholds);
            made.push_back(service.get());
            return std::unique_ptr<CaptureServiceProtocol>(std::move(service));
        };
        view = std::make_unique<PokerLogView>(nullptr, std::move(deps));
        view->resize(900, 700);
        inspector = std::make_unique<InspectorColumn>(*view);
        inspector->setModelFilePicker([this](int, QWidget *) {
            ++picks;
            return nextPick;
        });
        inspector->resize(InspectorColumn::kIdealWidth, 1400);
    }

    ~InspectorFixture()
    {
        inspector.reset();
        view.reset();
    }

    QString modelsRoot() const { return folder.filePath(QStringLiteral("models")); }
    QString datasetRoot() const { return folder.filePath(QStringLiteral("dataset")); }
    PokerLogViewModel &vm() { return view->vm(); }
    FakeCaptureService *service() const { return made.empty() ? nullptr : made.back(); }

    // Shows the screen (which runs its appearance) and the inspector.
    void show()
    {
        view->show();
        inspector->show();
        QTRY_VERIFY_WITH_TIMEOUT(view->screenDisplays().size() == 2, 5000);
        // The stored models (none, or a test's) load on the model worker.
        QTRY_VERIFY_WITH_TIMEOUT(!vm().isLoadingModels(), 10000);
        if (scheduler)
            scheduler->advance(std::chrono::milliseconds(200)); // the appearance's rebuild
    }

    template <class T>
    T *find(const QString &name) const
    {
        T *child = inspector->findChild<T *>(name);
        if (!child)
            qFatal("no child %s", qPrintable(name));
        return child;
    }
};

// Runs the test on a private settings and data folder, so parallel test runs
// never share the "Quorvel" settings file.
#define QUORVEL_INSPECTOR_TEST_MAIN(TestClass)                                                                     \
    int main(int argc, char **argv)                                                                                \
    {                                                                                                              \
        QTemporaryDir home;                                                                                        \
        qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toLocal8Bit());            \
        qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toLocal8Bit());                \
        QApplication app(argc, argv);                                                                              \
        TestClass test;                                                                                            \
        return QTest::qExec(&test, argc, argv);                                                                    \
    }

} // namespace quorvel::test
