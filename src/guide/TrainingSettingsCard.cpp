#include "guide/TrainingSettingsCard.h"

#include "guide/ModelRecipes.h"

namespace quorvel::guide {

GuidePage trainingSettingsCard(ModelKind kind)
{
    GuidePage page;
    const auto row = [&page](const QString &title, const QStringList &items) {
        page.emplace_back(block::Heading{title});
        page.emplace_back(block::BulletList{items});
    };

    if (kind == ModelKind::cardClassifier) {
        row(QStringLiteral("Template"),
            {QStringLiteral("Start from “A card classifier (PyTorch → ONNX)” in docs/models.md: any image classifier "
                            "ending in one probability per label.")});
        page.emplace_back(block::CopyBox{ModelRecipes::code(ModelRecipes::Recipe::cardClassifier), false});
        row(QStringLiteral("Settings"),
            {QStringLiteral("Input: RGB crops scaled 0…1, short side resized and centre-cropped to the model’s "
                            "input size."),
             QStringLiteral("Import the Train/Validation folders produced by Converter.")});
        row(QStringLiteral("Iterations"),
            {QStringLiteral("Start with 50–100; increase to 150–200 if validation accuracy is low.")});
        row(QStringLiteral("Augmentations"),
            {QStringLiteral("Enable — Blur: improves robustness to slight camera blur and focus issues."),
             QStringLiteral("Enable — Expose: helps with different lighting conditions (bright/dim)."),
             QStringLiteral("Optional — Rotate: small angles only, if cards can be slightly tilted."),
             QStringLiteral("Optional — Add Noise: use if your screenshots contain compression noise."),
             QStringLiteral("Do not enable — Crop: may cut off ranks/suits and hurt accuracy."),
             QStringLiteral("Do not enable — Flip: horizontal flip can produce impossible card patterns.")});
    } else {
        row(QStringLiteral("Template"),
            {QStringLiteral("Start from “A detector (PyTorch → ONNX)” in docs/models.md: a grid detector whose "
                            "outputs are the final boxes.")});
        page.emplace_back(block::CopyBox{ModelRecipes::code(ModelRecipes::Recipe::detector), false});
        row(QStringLiteral("Settings"),
            {QStringLiteral("Outputs: “confidence” and “coordinates” (centre and size, normalised, top-left "
                            "origin), as docs/models.md describes."),
             QStringLiteral("Import the JSON + images exported by Converter.")});
        row(QStringLiteral("Iterations"),
            {QStringLiteral("Start with 3,000–5,000 for small datasets; 6,000–8,000 for larger ones."),
             QStringLiteral("Stop earlier if validation metrics plateau.")});
        row(QStringLiteral("Augmentations"),
            {QStringLiteral("Enable — Blur, Expose: improve robustness to focus and lighting changes."),
             QStringLiteral("Optional — Rotate: small angles; avoid strong rotations if your UI is fixed."),
             QStringLiteral("Optional — Add Noise: only if your source has visible noise."),
             QStringLiteral("Caution — Crop: can truncate boxes; use carefully or keep disabled."),
             QStringLiteral("Optional — Flip: use only if the poker UI is horizontally symmetric.")});
    }
    row(QStringLiteral("Export"),
        {QStringLiteral("Export the trained model as .onnx with its “classLabels” (see docs/models.md)."),
         QStringLiteral("In the app, go to Session → Models and connect it to the appropriate slot.")});
    return page;
}

} // namespace quorvel::guide
