#pragma once

#include "common/Expected.h"
#include "recognition/models/ModelDescription.h"

#include <QImage>
#include <QSize>
#include <QStringList>

#include <opencv2/dnn.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace quorvel {

// One ONNX image model run through OpenCV DNN: the network, its input size and
// its class names. A cv::dnn::Net is not safe to use from two threads, so every
// run holds the instance's mutex; the runs themselves go to the vision pool.
class OnnxImageNet {
public:
    enum class Resize {
        scaleFill,  // stretch the whole image to the input size
        centreCrop, // scale the short side to fit, cut the centre of the long side
    };

    // Loads the model and runs it once on a blank image, so that a network
    // OpenCV cannot run fails here rather than on the first frame.
    // `requiredOutputs` must be among the model's outputs.
    static Expected<std::unique_ptr<OnnxImageNet>> load(const QString &path,
                                                        const QStringList &requiredOutputs);

    // The named outputs (each flattened to one row of floats) for one image,
    // absent when the image is empty or the run fails.
    std::optional<std::map<QString, cv::Mat>> run(const QImage &image, Resize resize,
                                                  const QStringList &outputs) const;

    bool hasOutput(const QString &name) const { return m_outputNames.contains(name); }
    const QStringList &outputNames() const { return m_outputNames; }
    QSize inputSize() const { return m_inputSize; }
    // The class names the model's description gives (may be fewer than its classes).
    const QStringList &labels() const { return m_labels; }

    // The NCHW float blob (RGB, 0…1) the model is fed for an image; public for tests.
    static cv::Mat inputBlob(const QImage &image, QSize inputSize, Resize resize);

private:
    OnnxImageNet() = default;
    static void fillInputBlob(const QImage &image, QSize inputSize, Resize resize, cv::Mat &blob);
    std::optional<std::map<QString, cv::Mat>> forward(const cv::Mat &blob, const QStringList &outputs) const;

    mutable std::mutex m_mutex;
    mutable cv::dnn::Net m_net;
    QSize m_inputSize;
    QStringList m_outputNames;
    QStringList m_labels;
};

} // namespace quorvel
