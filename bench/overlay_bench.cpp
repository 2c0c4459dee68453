// GUI-thread work of one pointer move while a region of the Session preview is
// dragged (a 60 Hz pointer gives 16.7 ms per move; the budget is 2 ms):
//  - the move itself: hit state, geometry, the write into the coordinator's
//    configuration, the overlay's new item list and the debounced rebuild request;
//  - the same plus painting the overlay (11 regions) into an 800 × 450 picture,
//    as the next frame does.
//
//     overlay_bench                    # offscreen

#include "screen/regions/PreviewRegionEditor.h"
#include "session/PokerLogViewModel.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Drag {
    QTemporaryDir folder;
    std::unique_ptr<quorvel::PokerLogViewModel> vm;
    QWidget host;
    std::unique_ptr<quorvel::PreviewRegionEditor> editor;
    QPointF from;
    int step = 0;

    Drag()
    {
        quorvel::PokerLogViewModel::Dependencies deps;
        deps.modelsRoot = folder.filePath(QStringLiteral("models"));
        deps.datasetRoot = folder.filePath(QStringLiteral("dataset"));
        vm = std::make_unique<quorvel::PokerLogViewModel>(std::move(deps));
        vm->setFullConfig(quorvel::OCRROIConfig::makeDefault());
        host.resize(800, 450);
        editor = std::make_unique<quorvel::PreviewRegionEditor>(*vm, &host);
        editor->overlay()->resize(800, 450);
        const quorvel::Rect board = vm->fullConfig().boardArea;
        from = QPointF((board.x + board.width / 2) * 800, (board.y + board.height / 2) * 450);
        send(QEvent::MouseButtonPress, from);
    }

    ~Drag() { send(QEvent::MouseButtonRelease, from); }

    void send(QEvent::Type type, QPointF at)
    {
        QMouseEvent event(type, at, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->overlay(), &event);
    }

    // Back and forth over 60 points, so every move changes the rectangle.
    void move()
    {
        const int phase = step++ % 60;
        const double offset = 12 + (phase < 30 ? phase : 60 - phase) * 2;
        send(QEvent::MouseMove, from + QPointF(offset, offset / 2));
    }
};

void BM_DragMove(benchmark::State &state)
{
    Drag drag;
    for (auto _ : state)
        drag.move();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DragMove)->Unit(benchmark::kMicrosecond);

void BM_DragMoveAndPaint(benchmark::State &state)
{
    Drag drag;
    QImage frame(800, 450, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        drag.move();
        frame.fill(Qt::transparent);
        drag.editor->overlay()->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DragMoveAndPaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
