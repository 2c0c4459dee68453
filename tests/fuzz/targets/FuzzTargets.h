#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Every decoder of data from outside, as one function each of the form
// libFuzzer calls: it takes any bytes, and crashing, hanging or tripping a
// sanitizer is the only way to fail. The same functions run under libFuzzer
// (`make fuzz`, tests/fuzz/libfuzzer.cmake) and, over the seeds and every input
// that ever crashed one, in the test suite (test_fuzz_regressions).
namespace quorvel::fuzz {

using Target = int (*)(const std::uint8_t *data, std::size_t size);

struct NamedTarget {
    const char *name; // also the folder of its seeds and crashes
    Target run;
};

// Dataset manifests (DatasetManifest::fromJson, the Annotator's ManifestDocument).
int manifest(const std::uint8_t *data, std::size_t size);
// Create ML detection annotation files, which the Combiner merges (CreateMLAnnotationFile).
int createMLAnnotations(const std::uint8_t *data, std::size_t size);
// Region presets (ROIProfile::decode).
int preset(const std::uint8_t *data, std::size_t size);
// Region layouts: region files and the stored layout (OCRROIConfig::fromJson).
int regionConfig(const std::uint8_t *data, std::size_t size);
// Model descriptions (ModelDescription) from NUL-separated key and value texts.
int modelDescription(const std::uint8_t *data, std::size_t size);
// The ONNX reader and its weight check (OnnxModelFile::parse).
int onnxPrecheck(const std::uint8_t *data, std::size_t size);
// XGBoost model files, checked, then loaded by XGBoost and run on two rows.
int xgboostJson(const std::uint8_t *data, std::size_t size);
int xgboostUbj(const std::uint8_t *data, std::size_t size);
// The update feed (UpdateChecker::readFeed).
int updateFeed(const std::uint8_t *data, std::size_t size);
// Supabase Auth answers: the first byte picks the HTTP status, the rest is the body.
int authAnswer(const std::uint8_t *data, std::size_t size);
// Live export: the bytes are the whole HTTP answer of a server on this machine.
int liveExportStatus(const std::uint8_t *data, std::size_t size);

const std::vector<NamedTarget> &all();

// A QCoreApplication for the decoders that need one (none exists under libFuzzer).
void ensureApplication();

} // namespace quorvel::fuzz
