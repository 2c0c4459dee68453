// train_model_probe: reads a trained model through the app's own loaders and
// prints what the app would read, for the quorvel-train tests.
//
//   train_model_probe classifier MODEL IMAGE...   one line per image: label or "-"
//   train_model_probe detector MODEL IMAGE        one line per box: label cx cy w h (fractions of the
//                                                 picture) confidence (0…1)
//   train_model_probe strategy MODEL NAME=VALUE...  the class names, then the most probable class
//   train_model_probe input centre|whole WxH IMAGE...  one line per image: the values a model with an
//                                                 input of WxH is fed for it (cut as the classifier
//                                                 cuts, or whole as the detectors take it), channel
//                                                 by channel
//
// Exit status 1 with the reason when the model does not load.
#include "recognition/advice/XGBoostStrategyEngine.h"
#include "recognition/cards/OnnxCardClassifier.h"
#include "recognition/cards/OnnxCardDetector.h"
#include "recognition/models/OnnxImageNet.h"
#include "recognition/models/XGBoostBooster.h"

#include <QCoreApplication>
#include <QImage>
#include <QMap>
#include <QTextStream>

#include <cmath>
#include <limits>

using namespace quorvel;

namespace {

QTextStream out(stdout);
QTextStream err(stderr);

int fail(const QString &reason)
{
    err << reason << Qt::endl;
    return 1;
}

int probeClassifier(const QString &model, const QStringList &images)
{
    auto classifier = OnnxCardClassifier::create(model, 0.7f, 0.5f);
    if (!classifier)
        return fail(classifier.error());
    for (const QString &path : images) {
        const CardClassification result = (*classifier)->classify(QImage(path));
        out << (result.label ? *result.label : QStringLiteral("-")) << Qt::endl;
    }
    return 0;
}

int probeDetector(const QString &model, const QString &imagePath)
{
    auto detector = OnnxCardDetector::create(model, 0.4f);
    if (!detector)
        return fail(detector.error());
    const QImage image(imagePath);
    if (image.isNull())
        return fail(QStringLiteral("cannot read %1").arg(imagePath));
    // Detections come normalised to the picture already.
    for (const DetectedRect &box : (*detector)->detect(image)) {
        out << box.label.value_or(QString()) << ' ' << box.rect.x + box.rect.width / 2 << ' '
            << box.rect.y + box.rect.height / 2 << ' ' << box.rect.width << ' ' << box.rect.height << ' '
            << box.confidence << Qt::endl;
    }
    return 0;
}

int probeStrategy(const QString &model, const QStringList &assignments)
{
    auto engine = XGBoostStrategyEngine::create(model, std::nullopt);
    if (!engine)
        return fail(engine.error());
    QMap<QString, float> given;
    for (const QString &assignment : assignments)
        given.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1).toFloat());
    const XGBoostBooster &booster = (*engine)->booster();
    std::vector<float> row;
    for (const QString &name : booster.featureNames())
        row.push_back(given.value(name, std::numeric_limits<float>::quiet_NaN()));
    const Expected<std::vector<float>> probabilities = booster.predict(row);
    if (!probabilities)
        return fail(probabilities.error());
    const QStringList names = (*engine)->classNames();
    out << names.join(u',') << Qt::endl;
    size_t best = 0;
    for (size_t i = 1; i < probabilities->size(); ++i)
        if ((*probabilities)[i] > (*probabilities)[best])
            best = i;
    out << (best < size_t(names.size()) ? names[qsizetype(best)] : QString::number(best)) << Qt::endl;
    return 0;
}

int probeInput(const QString &resize, const QString &size, const QStringList &images)
{
    const QStringList sides = size.split(u'x');
    bool wide = false, high = false;
    const QSize inputSize = sides.size() == 2 ? QSize(sides[0].toInt(&wide), sides[1].toInt(&high)) : QSize();
    if (!wide || !high || inputSize.isEmpty())
        return fail(QStringLiteral("not a size: %1").arg(size));
    if (resize != QLatin1String("centre") && resize != QLatin1String("whole"))
        return fail(QStringLiteral("neither centre nor whole: %1").arg(resize));
    for (const QString &path : images) {
        const QImage image(path);
        if (image.isNull())
            return fail(QStringLiteral("cannot read %1").arg(path));
        const cv::Mat blob = OnnxImageNet::inputBlob(image, inputSize,
                                                     resize == QLatin1String("centre")
                                                         ? OnnxImageNet::Resize::centreCrop
                                                         : OnnxImageNet::Resize::scaleFill);
        // Nine digits give back the very float.
        const float *values = blob.ptr<float>();
        QStringList line;
        for (size_t i = 0; i < blob.total(); ++i)
            line << QString::number(double(values[i]), 'g', 9);
        out << line.join(u' ') << Qt::endl;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return fail(QStringLiteral("usage: train_model_probe classifier|detector|strategy MODEL …, "
                                   "or input centre|whole WxH IMAGE…"));
    if (args[0] == QLatin1String("classifier"))
        return probeClassifier(args[1], args.mid(2));
    if (args[0] == QLatin1String("detector") && args.size() == 3)
        return probeDetector(args[1], args[2]);
    if (args[0] == QLatin1String("strategy"))
        return probeStrategy(args[1], args.mid(2));
    if (args[0] == QLatin1String("input") && args.size() >= 3)
        return probeInput(args[1], args[2], args.mid(3));
    return fail(QStringLiteral("unknown probe"));
}
