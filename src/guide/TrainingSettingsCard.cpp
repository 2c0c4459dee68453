/*
 * Assembles the training advice for one kind of model as a flat list of guide blocks. A local
 * helper appends a heading and its bullets, one branch fills in the advice for the card classifier
 * and the other for the detectors, and a closing section is shared by both. The command text is
 * fetched through ModelRecipes, while the advice around it is written out here. Blocks are
 * appended in the order of the calls, so moving a call moves its section on the page.
 */
#include "guide/TrainingSettingsCard.h"

#include "guide/ModelRecipes.h"

namespace quorvel::guide {

GuidePage trainingSettingsCard(ModelKind kind)
{
    GuidePage page;
    // Captures the page by reference and adds two blocks per call. Five calls and one copy box
    // make 5 * 2 + 1 = 11 blocks in either branch.
    const auto row = [&page](const QString &title, const QStringList &items) {
        page.emplace_back(block::Heading{title});
        page.emplace_back(block::BulletList{items});
    };

    // Only the card classifier is tested for. Every other kind takes the detector branch, so a
    // kind added to the enum would get the detector text until it has a branch of its own.
    if (kind == ModelKind::cardClassifier) {
        row(QStringLiteral("Template"),
            {QStringLiteral("Run “quorvel-train classifier” (installed beside quorvel) on the classifier export; it "
                            "writes an image classifier ending in one probability per label.")});
        // Placed between the Template bullets and the Settings heading, so the command directly
        // follows the sentence that introduces it. The block is added whatever code() returns; a
        // recipe not found in the document gives a box with empty text.
        page.emplace_back(block::CopyBox{ModelRecipes::code(ModelRecipes::Recipe::cardClassifier), false});
        row(QStringLiteral("Settings"),
            {QStringLiteral("Input size: --input-size WIDTHxHEIGHT (default 48x64, about a card's shape); crops "
                            "are scaled so the short side fits and the centre is cut out, as the app does."),
             QStringLiteral("Import the Train/Validation folders produced by Converter: give the export folder "
                            "(CardsDataset) as the dataset.")});
        // The option defaults quoted in these bullets are plain text, not read from the tool or
        // from the document, so they have to be kept in step by hand.
        row(QStringLiteral("Iterations"),
            {QStringLiteral("Start with 50–100; increase to 150–200 if validation accuracy is low (--iterations, "
                            "passes over the training crops; default 50).")});
        // The first bullet names the --augment option; the later ones give just the value to pass
        // to it, such as rotate or noise. This text describes all four as on by default, whereas
        // the detector text gives blur and exposure as its default, so the two lists cannot be
        // merged.
        row(QStringLiteral("Augmentations"),
            {QStringLiteral("Enable — Blur: improves robustness to slight camera blur and focus issues "
                            "(--augment blur, on by default)."),
             QStringLiteral("Enable — Expose: helps with different lighting conditions (bright/dim) (exposure, on "
                            "by default)."),
             QStringLiteral("Optional — Rotate: small angles only, if cards can be slightly tilted (rotate: up to "
                            "5°; on by default, as the cards the app reads come from decks and boxes the "
                            "training crops did not)."),
             QStringLiteral("Optional — Add Noise: use if your screenshots contain compression noise (noise); "
                            "on by default too."),
             QStringLiteral("Do not enable — Crop: may cut off ranks/suits and hurt accuracy (quorvel-train never "
                            "crops)."),
             QStringLiteral("Do not enable — Flip: horizontal flip can produce impossible card patterns "
                            "(quorvel-train never flips).")});
    } else {
        // One command serves both detectors. What differs is the annotation file it is run on, so
        // the bullet has to name both files.
        row(QStringLiteral("Template"),
            {QStringLiteral("Run “quorvel-train detector” on a detection file exported by Converter: "
                            "board_cards.json for the board, player_zones.json for player areas.")});
        page.emplace_back(block::CopyBox{ModelRecipes::code(ModelRecipes::Recipe::detector), false});
        row(QStringLiteral("Settings"),
            {QStringLiteral("Algorithm: a grid detector whose outputs are the final boxes; input size "
                            "--input-size (default 256, a multiple of 16)."),
             QStringLiteral("Import the JSON + images exported by Converter: the pictures are read from the "
                            "dataset folder beside annotations/ (--images to choose another).")});
        // These figures are in the thousands, while the classifier text suggests 50 to 200 because
        // it counts whole passes over the training crops. The numbers must not be carried from one
        // branch to the other.
        row(QStringLiteral("Iterations"),
            {QStringLiteral("Start with 3,000–5,000 for small datasets; 6,000–8,000 for larger ones (--iterations; "
                            "default 3,000)."),
             QStringLiteral("Stop earlier if validation metrics plateau: the progress lines show validation recall "
                            "and precision.")});
        row(QStringLiteral("Augmentations"),
            {QStringLiteral("Enable — Blur, Expose: improve robustness to focus and lighting changes (--augment "
                            "blur,exposure, the default)."),
             QStringLiteral("Optional — Rotate: small angles; avoid strong rotations if your UI is fixed (rotate: "
                            "up to 3°)."),
             QStringLiteral("Optional — Add Noise: only if your source has visible noise (noise)."),
             QStringLiteral("Caution — Crop: can truncate boxes; use carefully or keep disabled (quorvel-train "
                            "never crops)."),
             QStringLiteral("Optional — Flip: use only if the poker UI is horizontally symmetric (quorvel-train "
                            "never flips: mirrored cards are impossible patterns).")});
    }
    // Outside the branches because it holds for each kind, and last so that it closes the page.
    row(QStringLiteral("Export"),
        {QStringLiteral("quorvel-train writes the trained model as .onnx with its “classLabels” and checks it "
                        "with quorvel-model-check (see docs/models.md)."),
         QStringLiteral("In the app, go to Session → Models and connect it to the appropriate slot.")});
    return page;
}

} // namespace quorvel::guide
