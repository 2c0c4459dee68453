#include "recognition/models/OnnxImageNet.h"

#include "common/RegularFile.h"
#include "recognition/models/ModelFileKind.h"
#include "recognition/models/OnnxModelFile.h"
#include "recognition/text/VisionQueue.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace quorvel {

namespace {

// Models larger than this on a side are not card models; refusing them keeps a
// mistaken file from allocating gigabytes for its input.
constexpr qint64 kMaxInputSide = 4096;

} // namespace

Expected<std::unique_ptr<OnnxImageNet>> OnnxImageNet::load(const QString &path,
                                                           const QStringList &requiredOutputs)
{
    if (std::optional<QString> refusal = ModelFileKind::coreMLRefusal(path))
        return makeError(*refusal);

    // The network is made from the very bytes that were checked, so the file
    // cannot change between the check and the load.
    Expected<QByteArray> bytes = RegularFile::read(path, OnnxModelFile::kMaxFileBytes);
    if (!bytes)
        return makeError(QStringLiteral("Cannot open the model file: %1").arg(bytes.error()));
    Expected<OnnxModelFile> file = OnnxModelFile::parse(*bytes, path);
    if (!file)
        return makeError(file.error());

    const std::vector<qint64> &shape = file->inputShape;
    if (shape.size() != 4 || (shape[0] != 1 && shape[0] != -1) || shape[1] != 3 || shape[2] <= 0
        || shape[3] <= 0 || shape[2] > kMaxInputSide || shape[3] > kMaxInputSide) {
        return makeError(QStringLiteral("%1: the model input must be one RGB image of a fixed size, "
                                        "shaped [1, 3, height, width].")
                             .arg(path));
    }
    for (const QString &name : requiredOutputs) {
        if (!file->outputNames.contains(name))
            return makeError(QStringLiteral("%1: the model has no output named \"%2\" (its outputs: %3).")
                                 .arg(path, name, file->outputNames.join(QStringLiteral(", "))));
    }

    std::unique_ptr<OnnxImageNet> model(new OnnxImageNet);
    try {
        model->m_net = cv::dnn::readNetFromONNX(bytes->constData(), size_t(bytes->size()));
    } catch (const cv::Exception &error) {
        return makeError(QStringLiteral("%1: OpenCV cannot load the model: %2")
                             .arg(path, QString::fromStdString(error.msg)));
    }
    if (model->m_net.empty())
        return makeError(QStringLiteral("%1: OpenCV cannot load the model.").arg(path));
    model->m_net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    model->m_net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    model->m_inputSize = QSize(int(shape[3]), int(shape[2]));
    model->m_outputNames = file->outputNames;
    model->m_labels = ModelDescription::fromMetadata(file->metadata).labels;

    // One run on a blank image: shapes that do not fit show up here.
    QImage blank(model->m_inputSize, QImage::Format_RGB888);
    blank.fill(Qt::black);
    const cv::Mat blob = inputBlob(blank, model->m_inputSize, Resize::scaleFill);
    try {
        std::vector<cv::Mat> outputs;
        std::vector<cv::String> names;
        for (const QString &name : model->m_outputNames)
            names.push_back(name.toStdString());
        model->m_net.setInput(blob);
        model->m_net.forward(outputs, names);
    } catch (const cv::Exception &error) {
        return makeError(QStringLiteral("%1: OpenCV cannot run the model: %2")
                             .arg(path, QString::fromStdString(error.msg)));
    }
    return model;
}

cv::Mat OnnxImageNet::inputBlob(const QImage &image, QSize inputSize, Resize resize)
{
    cv::Mat blob;
    fillInputBlob(image, inputSize, resize, blob);
    return blob;
}

void OnnxImageNet::fillInputBlob(const QImage &image, QSize inputSize, Resize resize, cv::Mat &blob)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // QImage rows are padded to 4 bytes; the Mat shares the pixels with that stride.
    // The pixels are already in RGB order, the order the models take.
    const cv::Mat pixels(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar *>(rgb.constBits()),
                         size_t(rgb.bytesPerLine()));
    const int width = inputSize.width();
    const int height = inputSize.height();

    cv::Rect source(0, 0, pixels.cols, pixels.rows);
    if (resize == Resize::centreCrop) {
        // The part of the image that fills the input once its short side fits:
        // the centre of the long side. Cutting it first scales only what is used.
        const double factor = std::max(double(width) / pixels.cols, double(height) / pixels.rows);
        const int cropWidth = std::clamp(int(std::lround(width / factor)), 1, pixels.cols);
        const int cropHeight = std::clamp(int(std::lround(height / factor)), 1, pixels.rows);
        source = cv::Rect((pixels.cols - cropWidth) / 2, (pixels.rows - cropHeight) / 2, cropWidth, cropHeight);
    }
    // Working buffers stay with the thread (a pool worker) between runs: fresh
    // megabyte-sized buffers per run cost more in page faults than the run itself.
    thread_local cv::Mat scaled;
    thread_local cv::Mat values;
    cv::resize(pixels(source), scaled, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
    scaled.convertTo(values, CV_32F, 1.0 / 255.0);

    // NCHW: one plane per channel. (cv::dnn::blobFromImage does the same but
    // takes milliseconds for a 320 × 320 input in OpenCV 4.6.)
    const int shape[] = {1, 3, height, width};
    blob.create(4, shape, CV_32F);
    std::vector<cv::Mat> planes;
    for (int channel = 0; channel < 3; ++channel)
        planes.emplace_back(height, width, CV_32F, blob.ptr<float>(0, channel));
    cv::split(values, planes);
}

std::optional<std::map<QString, cv::Mat>> OnnxImageNet::run(const QImage &image, Resize resize,
                                                            const QStringList &outputs) const
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;

    std::optional<std::map<QString, cv::Mat>> result;
    auto work = [&]() -> Expected<void> {
        try {
            // The worker that runs this keeps its input buffer for the next run.
            thread_local cv::Mat blob;
            fillInputBlob(image, m_inputSize, resize, blob);
            result = forward(blob, outputs);
        } catch (const cv::Exception &) {
            result.reset();
        }
        return {};
    };
    // Model runs share the vision pool with text recognition, so that no more
    // than two recognition jobs compete for the CPU. A caller that is already a
    // pool worker runs the model itself: waiting for the pool there could stall it.
    if (VisionQueue::isWorkerThread())
        work();
    else if (!VisionQueue::shared().perform([&](VisionWorkerContext &) { return work(); }))
        return std::nullopt;
    return result;
}

std::optional<std::map<QString, cv::Mat>> OnnxImageNet::forward(const cv::Mat &blob,
                                                                const QStringList &outputs) const
{
    std::vector<cv::String> names;
    for (const QString &name : outputs)
        names.push_back(name.toStdString());
    std::vector<cv::Mat> values;
    {
        std::lock_guard lock(m_mutex);
        m_net.setInput(blob);
        m_net.forward(values, names);
    }
    if (values.size() != size_t(outputs.size()))
        return std::nullopt;
    std::map<QString, cv::Mat> out;
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        cv::Mat value = values[size_t(i)];
        if (value.depth() != CV_32F)
            return std::nullopt;
        if (!value.isContinuous())
            value = value.clone();
        // forward() may reuse its buffers on the next run, so keep a copy.
        out.emplace(outputs[i],
                    cv::Mat(1, int(value.total() * value.channels()), CV_32F, value.ptr<float>()).clone());
    }
    return out;
}

} // namespace quorvel
