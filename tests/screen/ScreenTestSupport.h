#pragma once

#include "recognition/advice/PokerRecommendationEngineProtocol.h"
#include "services/capture/ScreenCaptureSource.h"

#include <QDir>
#include <QTest>
#include <QFuture>
#include <QImage>
#include <QWidget>

#include <vector>

namespace quorvel::test {

// An advice engine that answers with a set recommendation and counts its calls.
class FakeAdviceEngine : public PokerRecommendationEngineProtocol {
public:
    PokerRecommendation recommend(const RecognitionResult &, int heroIndex) const override
    {
        ++calls;
        lastHeroIndex = heroIndex;
        return answer;
    }

    PokerRecommendation answer;
    mutable int calls = 0;
    mutable int lastHeroIndex = -1;
};

// Lists set displays (or fails with `error`) and never streams.
class FakeDisplaySource : public ScreenCaptureSource {
public:
    QFuture<Expected<std::shared_ptr<FrameStream>>> startStream(const CaptureDisplay &, bool, int, bool,
                                                                double) override
    {
        return QtFuture::makeReadyFuture(Expected<std::shared_ptr<FrameStream>>(makeError(QStringLiteral("no stream"))));
    }
    void stopStream() override {}
    bool isRunning() const override { return false; }
    QFuture<Expected<std::vector<CaptureDisplay>>> availableDisplays() override
    {
        ++listings;
        if (!error.isEmpty())
            return QtFuture::makeReadyFuture(Expected<std::vector<CaptureDisplay>>(makeError(error)));
        return QtFuture::makeReadyFuture(Expected<std::vector<CaptureDisplay>>(displays));
    }

    std::vector<CaptureDisplay> displays;
    QString error;
    int listings = 0;
};

// Saves a widget's picture under /tmp/quorvel-shots/screen/ for a person to look at.
inline void saveShot(QWidget *widget, const QString &name)
{
    // Let pending layouts and scroll-bar changes settle first.
    QTest::qWait(150);
    const QString folder = QStringLiteral("/tmp/quorvel-shots/screen");
    QDir().mkpath(folder);
    widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace quorvel::test
