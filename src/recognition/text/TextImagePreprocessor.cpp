#include "recognition/text/TextImagePreprocessor.h"

#include "recognition/text/ConnectedComponents.h"
#include "recognition/text/MedianContrast.h"
#include "recognition/text/Median.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

namespace quorvel {

namespace {

// One connected piece of ink of one polarity.
struct Piece {
    cv::Rect box;
    int area = 0;
    int label = 0;
    bool light = false; // brighter than its surroundings
    cv::Rect shape;     // the whole shape that stands out where the piece lies
    cv::Rect nearShape; // the same, of what stands out from the near ground alone
    int nearArea = 0;   // the piece's pixels that stand out from the near ground
    int shapeLabel = 0;
    int shapeHeightOver = 0; // the rows the shape spans in the piece's own columns
};

struct InkMap {
    cv::Mat strength; // how far each pixel stands out from its surroundings
    cv::Mat labels;   // CV_32S connected pieces of the thresholded strength
    std::vector<Piece> pieces;
    std::vector<char> picture; // by label: part of a picture, never painted as ink
    std::vector<char> glyph;   // by label: a glyph of some line, painted with its own line only
};

// Ink of one polarity: pixels that are part of a small structure (a stroke, by
// the top-hat) and that also stand out from the surrounding background (the
// median of a wide window, or of a window about two strokes wide: near a plate's
// edge the wide window's median is the ground beyond the edge). Either test
// alone fails on screen text: the gaps between light letters are small dark
// structures too, and a plate's inner rim differs from a window's median that
// the felt outside dominates.
InkMap findInk(const cv::Mat &grey, const MedianContrast &wide, const MedianContrast &near, bool light,
               const TextImagePreprocessor::Settings &settings)
{
    InkMap map;
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(settings.strokeKernel, settings.strokeKernel));
    cv::morphologyEx(grey, map.strength, light ? cv::MORPH_TOPHAT : cv::MORPH_BLACKHAT, kernel);
    const cv::Mat &outstandingNear = light ? near.lighter : near.darker;
    const cv::Mat outstanding = (light ? wide.lighter : wide.darker) | outstandingNear;
    // Anti-aliasing spreads a stroke of strong contrast into a halo that would
    // join neighbouring letters: a pixel is ink when it reaches a good part of
    // the strongest contrast around it.
    cv::Mat peak;
    cv::dilate(map.strength, peak, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
    cv::Mat relative;
    peak.convertTo(relative, CV_8U, settings.inkShareOfPeak);
    const cv::Mat mask = (map.strength >= settings.minContrast) & (map.strength >= relative) & outstanding;
    cv::Mat shapeLabels;
    const std::vector<ConnectedComponents::Component> components = ConnectedComponents::label(mask, map.labels, 8);
    const std::vector<ConnectedComponents::Component> shapes = ConnectedComponents::label(outstanding, shapeLabels, 8);
    cv::Mat nearLabels;
    const std::vector<ConnectedComponents::Component> nearShapes =
        ConnectedComponents::label(outstandingNear, nearLabels, 8);
    const int count = int(components.size());
    map.pieces.resize(std::size_t(std::max(count - 1, 0)));
    map.picture.assign(std::size_t(std::max(count, 1)), 0);
    map.glyph.assign(std::size_t(std::max(count, 1)), 0);
    for (int label = 1; label < count; ++label) {
        Piece &piece = map.pieces[std::size_t(label - 1)];
        piece.box = components[std::size_t(label)].box;
        piece.area = components[std::size_t(label)].area;
        piece.label = label;
        piece.light = light;
    }
    // Every piece pixel also stands out, so any one of them names its shape.
    std::vector<char> named(std::size_t(count), 0), nearNamed(std::size_t(count), 0);
    for (int y = 0; y < mask.rows; ++y) {
        const int *labels = map.labels.ptr<int>(y);
        const int *shapeRow = shapeLabels.ptr<int>(y);
        const int *nearRow = nearLabels.ptr<int>(y);
        for (int x = 0; x < mask.cols; ++x) {
            const int label = labels[x];
            if (label <= 0)
                continue;
            Piece &piece = map.pieces[std::size_t(label - 1)];
            if (!named[std::size_t(label)]) {
                named[std::size_t(label)] = 1;
                piece.shape = shapes[std::size_t(shapeRow[x])].box;
                piece.shapeLabel = shapeRow[x];
            }
            if (nearRow[x] > 0) {
                ++piece.nearArea;
                if (!nearNamed[std::size_t(label)]) {
                    nearNamed[std::size_t(label)] = 1;
                    piece.nearShape = nearShapes[std::size_t(nearRow[x])].box;
                }
            }
        }
    }
    // Only a shape taller than a letter needs the rows it spans over the
    // piece's own columns.
    for (Piece &piece : map.pieces) {
        piece.shapeHeightOver = piece.shape.height;
        if (piece.shape.height <= 1.5 * piece.box.height + 2)
            continue;
        int top = piece.box.y, bottom = piece.box.br().y - 1;
        for (int y = piece.shape.y; y < piece.shape.br().y; ++y) {
            const int *row = shapeLabels.ptr<int>(y);
            for (int x = piece.box.x; x < piece.box.br().x; ++x) {
                if (row[x] == piece.shapeLabel) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    break;
                }
            }
        }
        piece.shapeHeightOver = bottom - top + 1;
    }
    return map;
}

// A piece shaped like a glyph or a run of touching glyphs: not a speck, not a
// thin outline (a rim, a card's edge), not a solid bar thicker than a stroke
// ("l" and "I" are solid too, but thin) nor a long one (an edge's shadow).
bool isGlyph(const Piece &piece, const cv::Size &crop, const TextImagePreprocessor::Settings &settings)
{
    const int w = piece.box.width, h = piece.box.height;
    if (h < settings.minGlyphHeight || h > std::max(settings.minGlyphHeight, int(0.7 * crop.height)) || w > 8 * h)
        return false;
    const double fill = double(piece.area) / double(w * h);
    if (fill < 0.12)
        return false; // a thin outline: a rim, a card's edge
    return !(fill > 0.9 && w > std::max(0.3 * h, 3.0)) && !(fill > 0.75 && w > 2 * h);
}

// Whether a piece is the narrow part of a larger shape (the neck or shoulder
// of an avatar, the stripes of a chip): a letter stands out from its ground by
// itself, and letters that touch make a longer shape, not a taller one.
bool partOfLargerShape(const Piece &piece)
{
    const int w = piece.box.width, h = piece.box.height;
    // A letter close to a plate's corner or rim stands out from the felt
    // beyond it together with the rim there (the wide window's ground is the
    // felt), yet from the plate right around it by itself, as the part of a
    // picture does not. (A hairline, such as a card's edge, is no letter.)
    const bool nearAlone = piece.nearArea >= 0.9 * piece.area && piece.nearShape.height <= 1.5 * h + 2 && w >= 2;
    return piece.shape.height > 1.5 * h + 2 && !nearAlone;
}

// A filled disc or ellipse (a chip, a button): unlike a bold letter, it covers
// the ellipse its box encloses and nothing else.
bool isDisc(const Piece &piece, const cv::Mat &labels)
{
    const double fill = double(piece.area) / double(piece.box.area());
    if (fill < 0.65 || fill > 0.9 || piece.box.width < 0.6 * piece.box.height)
        return false;
    cv::Mat ellipse(piece.box.size(), CV_8UC1, cv::Scalar(0));
    cv::ellipse(ellipse, cv::Point(piece.box.width / 2, piece.box.height / 2),
                cv::Size(piece.box.width / 2, piece.box.height / 2), 0, 0, 360, cv::Scalar(255), cv::FILLED);
    const cv::Mat shape = labels(piece.box) == piece.label;
    const double both = cv::countNonZero(shape & ellipse);
    const double either = cv::countNonZero(shape | ellipse);
    return either > 0 && both / either > 0.88;
}

// A solid convex shape as wide as a letter: the wedge where the table's rail
// meets a plate, a triangle or a button. Strokes leave notches and holes that
// the shape's hull covers ("4", "A", "V"); a solid letter ("l", "I") is thin.
bool isSolidShape(const Piece &piece, const cv::Mat &labels)
{
    if (piece.box.width < 0.5 * piece.box.height)
        return false;
    cv::Mat shape = labels(piece.box) == piece.label;
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(shape, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    if (contours.size() != 1)
        return false;
    std::vector<cv::Point> hull;
    cv::convexHull(contours.front(), hull);
    // The hull runs through the outer pixels' centres: half a pixel of each
    // border pixel lies outside it.
    const double hullArea = cv::contourArea(hull) + cv::arcLength(hull, true) / 2;
    return hullArea > 0 && piece.area >= 0.92 * hullArea;
}

// An outline or a lattice rather than strokes. Letters have two holes at most
// ("B", "8", "g"), a run of touching letters about one each, while a card back's
// lattice or a chip's pattern is all holes; and no letter's hole fills most of
// its box, as the inside of a card's or a plate's outline does. A hole of a
// pixel or two is a gap in a stroke's ink, not a cell: a serif face's touching
// "ba" counted six holes, two of them such gaps, and was taken for a lattice.
bool isOutlineOrMesh(const Piece &piece, const cv::Mat &labels)
{
    const cv::Mat inside = labels(piece.box) != piece.label;
    cv::Mat holeLabels;
    const std::vector<ConnectedComponents::Component> holeParts = ConnectedComponents::label(inside, holeLabels, 4);
    int holes = 0, largest = 0;
    for (std::size_t hole = 1; hole < holeParts.size(); ++hole) {
        const cv::Rect &box = holeParts[hole].box;
        const int left = box.x, top = box.y, right = box.x + box.width, bottom = box.y + box.height;
        const bool touchesEdge = left == 0 || top == 0 || right == piece.box.width || bottom == piece.box.height;
        const int area = holeParts[hole].area;
        if (!touchesEdge && area >= 3) {
            ++holes;
            largest = std::max(largest, area);
        }
    }
    const double letters = std::max(1.0, piece.box.width / (0.6 * piece.box.height));
    return (holes > 3 && holes > 2.5 * letters) || largest > 0.6 * piece.box.area();
}

// Whether the outer piece closes round the inner one: within the outer piece's
// box, the region outside it that holds the inner piece does not reach the box's
// edge.
bool encloses(const Piece &outer, const cv::Mat &outerLabels, const Piece &inner, const cv::Mat &innerLabels,
              int *pocket = nullptr)
{
    cv::Mat free = outerLabels(outer.box) != outer.label;
    const cv::Mat innerShape = innerLabels(inner.box) == inner.label;
    cv::Point seed(-1, -1);
    for (int y = 0; y < innerShape.rows && seed.x < 0; ++y) {
        for (int x = 0; x < innerShape.cols; ++x) {
            if (innerShape.at<uchar>(y, x)) {
                seed = cv::Point(inner.box.x - outer.box.x + x, inner.box.y - outer.box.y + y);
                break;
            }
        }
    }
    if (seed.x < 0 || !free.at<uchar>(seed))
        return false;
    cv::Rect region;
    const int area = cv::floodFill(free, seed, cv::Scalar(128), &region, cv::Scalar(), cv::Scalar(), 4);
    if (pocket)
        *pocket = area;
    return region.x > 0 && region.y > 0 && region.br().x < free.cols && region.br().y < free.rows;
}

bool contains(const cv::Rect &outer, const cv::Rect &inner)
{
    return inner.x > outer.x && inner.y > outer.y && inner.br().x < outer.br().x && inner.br().y < outer.br().y;
}

// Whether a piece is the dot inside a zero among the pieces: a lone narrow
// letter, not a run of touching letters (which may hold an "i"'s dot). Some
// faces draw the dot as an upright bar half the zero's height ("4,000").
bool marksZero(const Piece &dot, const std::vector<Piece> &pieces)
{
    return std::any_of(pieces.begin(), pieces.end(), [&](const Piece &zero) {
        const cv::Rect &z = zero.box, &d = dot.box;
        return zero.light == dot.light && contains(z, d) && 2 * d.height <= z.height && 5 * z.width < 4 * z.height
            && 2 * d.width < z.width
            && 4 * std::abs(2 * d.x + d.width - 2 * z.x - z.width) <= 2 * z.width
            && 4 * std::abs(2 * d.y + d.height - 2 * z.y - z.height) <= 2 * z.height;
    });
}

struct Line {
    cv::Rect box;
    bool light = false;
    std::vector<int> glyphs; // indices into the glyph list
};

// Glyphs of one polarity that stand side by side at about the same height.
// Whether a low bar of the same ink spans the gap between two glyphs: the
// underscore of "lucky_roll", which joins them as a letter would. The bar
// may stop short of the letters, the side bearings left open at its ends (a
// monospaced face sets it in the middle of its cell: "o_Kaiser"): it need
// span only the gap's middle half.
bool underlinedGap(const std::vector<Piece> &ink, const Piece &a, const Piece &b)
{
    const cv::Rect &left = a.box.x <= b.box.x ? a.box : b.box;
    const cv::Rect &right = a.box.x <= b.box.x ? b.box : a.box;
    const int gapLeft = left.br().x, gapRight = right.x;
    const int height = std::max(left.height, right.height);
    const int baseline = std::min(left.br().y, right.br().y);
    return std::any_of(ink.begin(), ink.end(), [&](const Piece &bar) {
        return bar.box.height <= std::max(3, height / 4) && bar.box.x <= gapLeft + 2 + (gapRight - gapLeft) / 4
            && bar.box.br().x >= gapRight - 2 - (gapRight - gapLeft) / 4 && bar.box.x >= gapLeft - height
            && bar.box.width <= 2 * height && bar.box.y >= baseline - height / 3 && bar.box.y <= baseline + height / 2;
    });
}

// The colour a glyph is drawn on: the median of each channel over the pixels
// of its box and a third of its height around it that are neither ink nor
// ink's anti-aliased edge.
cv::Vec3b groundColour(const cv::Rect &box, const cv::Mat &colour, const cv::Mat &inkLabels)
{
    const int reach = std::max(3, box.height / 3);
    const cv::Rect around = cv::Rect(box.x - reach, box.y - reach, box.width + 2 * reach, box.height + 2 * reach)
        & cv::Rect(0, 0, colour.cols, colour.rows);
    cv::Mat ink = inkLabels(around) != 0;
    cv::dilate(ink, ink, cv::Mat(), cv::Point(-1, -1), 2);
    std::vector<uchar> channels[3];
    for (int y = 0; y < around.height; ++y) {
        const cv::Vec3b *row = colour.ptr<cv::Vec3b>(around.y + y) + around.x;
        const uchar *inked = ink.ptr<uchar>(y);
        for (int x = 0; x < around.width; ++x) {
            if (inked[x])
                continue;
            for (int c = 0; c < 3; ++c)
                channels[c].push_back(row[x][c]);
        }
    }
    cv::Vec3b ground;
    for (int c = 0; c < 3; ++c) {
        std::vector<uchar> &values = channels[c];
        if (values.empty())
            return ground;
        ground[c] = upperMedian(values);
    }
    return ground;
}

// The mean colour of a piece's pixels.
cv::Vec3b pieceColour(const Piece &piece, const cv::Mat &labels, const cv::Mat &colour)
{
    const cv::Scalar mean = cv::mean(colour(piece.box), labels(piece.box) == piece.label);
    return cv::Vec3b(cv::saturate_cast<uchar>(mean[0]), cv::saturate_cast<uchar>(mean[1]),
                     cv::saturate_cast<uchar>(mean[2]));
}

// The share of a thin band round a piece's outer edge, above and below the
// columns given, whose colour is within reach of the colour given. (Only
// there: a long piece may stand open to the band elsewhere.)
double shareBesideNear(const Piece &piece, const cv::Mat &labels, const cv::Rect &columns, const cv::Mat &colour,
                       const cv::Vec3b &near, int reach)
{
    const int band = 2;
    const cv::Rect around = cv::Rect(piece.box.x - band, piece.box.y - band, piece.box.width + 2 * band,
                                     piece.box.height + 2 * band)
        & cv::Rect(0, 0, labels.cols, labels.rows);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(labels(around) == piece.label, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    cv::Mat filled(around.size(), CV_8UC1, cv::Scalar(0));
    cv::drawContours(filled, contours, -1, cv::Scalar(255), cv::FILLED);
    cv::Mat beside;
    cv::dilate(filled, beside, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * band + 1, 2 * band + 1)));
    beside &= ~filled;
    beside.colRange(0, std::clamp(columns.x - around.x, 0, beside.cols)).setTo(0);
    beside.colRange(std::clamp(columns.br().x - around.x, 0, beside.cols), beside.cols).setTo(0);
    cv::Mat close;
    cv::inRange(colour(around), cv::Scalar(near[0] - reach, near[1] - reach, near[2] - reach),
                cv::Scalar(near[0] + reach, near[1] + reach, near[2] + reach), close);
    const int total = cv::countNonZero(beside);
    return total == 0 ? 0 : double(cv::countNonZero(beside & close)) / total;
}

// The largest difference of two colours in one channel.
int colourDistance(const cv::Vec3b &a, const cv::Vec3b &b)
{
    int distance = 0;
    for (int c = 0; c < 3; ++c)
        distance = std::max(distance, std::abs(int(a[c]) - int(b[c])));
    return distance;
}

std::vector<Line> groupLines(const std::vector<Piece> &glyphs, const InkMap &light, const InkMap &dark,
                             const cv::Mat &colour)
{
    // Glyphs more than half a letter apart are of one text only on one
    // ground: a bet on the felt beside a name on its plate is two texts
    // however close.
    std::vector<std::optional<cv::Vec3b>> grounds(glyphs.size());
    auto ground = [&](std::size_t i) {
        if (!grounds[i])
            grounds[i] = groundColour(glyphs[i].box, colour, (glyphs[i].light ? light : dark).labels);
        return *grounds[i];
    };
    auto sameGround = [&](std::size_t a, std::size_t b) {
        // A mark between them ("6.00", "2,500") makes them one text: a digit
        // beside a chip takes the chip's colour into its ground.
        const cv::Rect &left = glyphs[a].box.x <= glyphs[b].box.x ? glyphs[a].box : glyphs[b].box;
        const cv::Rect &right = glyphs[a].box.x <= glyphs[b].box.x ? glyphs[b].box : glyphs[a].box;
        const cv::Rect between(cv::Point(left.br().x, std::min(left.y, right.y)),
                               cv::Point(right.x, std::max(left.br().y, right.br().y)));
        const std::vector<Piece> &pieces = (glyphs[a].light ? light : dark).pieces;
        if (std::any_of(pieces.begin(), pieces.end(), [&](const Piece &mark) {
                return (mark.box & between) == mark.box && mark.box.height < 0.5 * std::min(left.height, right.height);
            }))
            return true;
        return colourDistance(ground(a), ground(b)) <= 60;
    };
    std::vector<int> parent(glyphs.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int i) {
        while (parent[std::size_t(i)] != i)
            i = parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
        return i;
    };
    for (std::size_t a = 0; a < glyphs.size(); ++a) {
        for (std::size_t b = a + 1; b < glyphs.size(); ++b) {
            const cv::Rect &p = glyphs[a].box, &q = glyphs[b].box;
            if (glyphs[a].light != glyphs[b].light)
                continue;
            const int smaller = std::min(p.height, q.height), larger = std::max(p.height, q.height);
            const int overlap = std::min(p.br().y, q.br().y) - std::max(p.y, q.y);
            const int gap = std::max(p.x, q.x) - std::min(p.br().x, q.br().x);
            // Letters of one word differ in height by less than half (an "l"
            // beside an "o") or touch; a taller shape at a distance is not of
            // the line (a chip beside a name).
            const double reach = larger > 1.45 * smaller ? 0.5 * smaller : 1.5 * larger;
            if (overlap < 0.5 * smaller || larger > 2.2 * smaller)
                continue;
            // An underlined gap may be two letters wide: a monospaced face
            // gives the underscore a cell of its own between its
            // neighbours' side bearings ("x_river").
            const bool joined = gap <= reach
                || (gap <= 2 * larger && underlinedGap((glyphs[a].light ? light : dark).pieces, glyphs[a], glyphs[b]));
            if (joined && (gap <= 0.5 * smaller || sameGround(a, b)))
                parent[std::size_t(root(int(a)))] = root(int(b));
        }
    }
    std::vector<Line> lines;
    std::vector<int> lineOf(glyphs.size(), -1);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const int r = root(int(i));
        if (lineOf[std::size_t(r)] < 0) {
            lineOf[std::size_t(r)] = int(lines.size());
            lines.push_back(Line{glyphs[i].box, glyphs[i].light, {}});
        }
        Line &line = lines[std::size_t(lineOf[std::size_t(r)])];
        line.box |= glyphs[i].box;
        line.glyphs.push_back(int(i));
    }
    return lines;
}

// The colours less the steady change of tone (per pixel across, per pixel
// down) within a region: the mean step between neighbouring pixels of the
// region. Empty when the region is flat. The region is marked in a
// flood fill's mask, a pixel wider on every side than the image; `box` bounds
// it, and only the part `within` is returned.
cv::Mat withoutRamp(const cv::Mat &smoothed, const cv::Mat &region, const cv::Rect &box, const cv::Rect &within)
{
    cv::Vec3d slope[2];
    for (int axis = 0; axis < 2; ++axis) {
        const cv::Point step = axis == 0 ? cv::Point(1, 0) : cv::Point(0, 1);
        cv::Vec3d sum(0, 0, 0);
        int count = 0;
        for (int y = box.y; y + step.y < box.br().y; ++y) {
            for (int x = box.x; x + step.x < box.br().x; ++x) {
                if (!region.at<uchar>(y + 1, x + 1) || !region.at<uchar>(y + 1 + step.y, x + 1 + step.x))
                    continue;
                const cv::Vec3b &a = smoothed.at<cv::Vec3b>(y, x);
                const cv::Vec3b &b = smoothed.at<cv::Vec3b>(y + step.y, x + step.x);
                for (int c = 0; c < 3; ++c)
                    sum[c] += double(b[c]) - double(a[c]);
                ++count;
            }
        }
        slope[axis] = count > 0 ? sum / double(count) : cv::Vec3d(0, 0, 0);
    }
    bool flat = true;
    for (int c = 0; c < 3; ++c)
        flat = flat && std::abs(slope[0][c]) < 0.25 && std::abs(slope[1][c]) < 0.25;
    if (flat)
        return cv::Mat();
    // Every line that fails the other tests comes here: only the part of the
    // crop round it is flattened, and the steps across are taken once per
    // column rather than once per pixel.
    std::vector<double> across(std::size_t(within.width) * 3);
    for (int x = 0; x < within.width; ++x) {
        for (int c = 0; c < 3; ++c)
            across[std::size_t(x) * 3 + c] = slope[0][c] * (within.x + x);
    }
    cv::Mat result(within.size(), CV_32FC3);
    for (int y = 0; y < within.height; ++y) {
        const uchar *in = smoothed.ptr<uchar>(within.y + y) + std::size_t(within.x) * 3;
        float *out = result.ptr<float>(y);
        const double down[3] = {slope[1][0] * (within.y + y), slope[1][1] * (within.y + y),
                                slope[1][2] * (within.y + y)};
        for (int x = 0; x < within.width; ++x) {
            const std::size_t i = std::size_t(x) * 3;
            out[i] = float(double(in[i]) - across[i] - down[0]);
            out[i + 1] = float(double(in[i + 1]) - across[i + 1] - down[1]);
            out[i + 2] = float(double(in[i + 2]) - across[i + 2] - down[2]);
        }
    }
    return result;
}

// A region of about the colour of a seed beside a line, as the first fill from
// a side found it. A seed of the same colour inside it fills the same region
// again, and the seeds beside the lines of one plate or of the felt mostly
// are: the region is taken from here instead.
struct GroundFill {
    cv::Vec3b colour;
    cv::Mat mask; // the fill's mask: the region 255, the frame round it 1
    cv::Rect box;
    int area = 0;
};

// Whether a line of two or more letters lies in a box that fits it closely (a
// stack in a pill or in a tight box of its own, on the plate or under it):
// little ground round the text, parted by its letters and by the box's edge
// and border, but within a letter's height past the line on every side a
// wide ground, the plate or the felt (`wideEnough`). The box holds no other
// ink of the letters' kind: the strips of two face-up cards left in view
// under their ranks hold the cards' edges or the suits beneath. `filled` is
// a flood fill's mask, a pixel wider on every side than the image.
template <class WideEnough>
bool inCloseBox(const cv::Mat &smoothed, const Line &line, const std::vector<Piece> &glyphs, int height,
                const InkMap &ink, cv::Mat &filled, const WideEnough &wideEnough)
{
    const cv::Mat &inkLabels = ink.labels;
    const int row = line.box.y + line.box.height / 2, column = line.box.x + line.box.width / 2;
    auto ofLine = [&](int label) {
        return label != 0 && std::any_of(line.glyphs.begin(), line.glyphs.end(),
                                         [&](int g) { return glyphs[std::size_t(g)].label == label; });
    };
    const cv::Rect frame(0, 0, smoothed.cols, smoothed.rows);
    const cv::Rect close(line.box.x - height, line.box.y - height, line.box.width + 2 * height,
                         line.box.height + 2 * height);
    // How far past the line on one side the wide ground begins; -1 when none
    // lies within reach. Regions within a letter's height of the line are the
    // box's parts, edge and border; so are narrow ones that run on further
    // (the rim of a plate just above a box under it). A box that the crop's
    // edge cuts has its ground beyond the edge.
    auto wideBeyond = [&](cv::Point past, cv::Point outward) {
        filled.setTo(0);
        for (int k = 0; k <= height + 3; ++k, past += outward) {
            if (!frame.contains(past))
                return k;
            if (filled.at<uchar>(past + cv::Point(1, 1)) != 0 || ofLine(inkLabels.at<int>(past)))
                continue;
            cv::Rect region;
            const int area = cv::floodFill(smoothed, filled, past, cv::Scalar(), &region, cv::Scalar(14, 14, 14),
                                           cv::Scalar(14, 14, 14),
                                           4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
            if ((region & close) != region && wideEnough(region, area))
                return k;
        }
        return -1;
    };
    // Something may stand right against the box on one side (an avatar's
    // square, the plate's wedge) at one end of a line of three or more
    // letters of one height (not a card's rank and suit): with the wide ground
    // round the other three sides, the box is taken to reach as far past
    // that end as past the other.
    int left = wideBeyond(cv::Point(line.box.x, row), cv::Point(-1, 0));
    int right = left < 0 && line.glyphs.size() < 3 ? -1 : wideBeyond(cv::Point(line.box.br().x - 1, row), cv::Point(1, 0));
    if ((left < 0 || right < 0) && (line.glyphs.size() < 3 || line.box.width < 2 * height || 4 * line.box.height > 5 * height
                                         || (left < 0 && right < 0)))
        return false;
    const int top = wideBeyond(cv::Point(column, line.box.y), cv::Point(0, -1));
    const int bottom = top < 0 ? -1 : wideBeyond(cv::Point(column, line.box.br().y - 1), cv::Point(0, 1));
    if (bottom < 0)
        return false;
    left = left < 0 ? right : left;
    right = right < 0 ? left : right;
    const cv::Rect inside = cv::Rect(cv::Point(line.box.x - left + 2, line.box.y - top + 2),
                                     cv::Point(line.box.br().x + right - 2, line.box.br().y + bottom - 2))
        & frame;
    const cv::Rect own(line.box.x - 1, line.box.y - 1, line.box.width + 2, line.box.height + 2);
    // A mark at the text's foot that the line did not take in (a comma,
    // whose tail hangs below the letters, a point) lies low among or beside
    // its letters, narrow and smaller than they are.
    const cv::Rect foot(line.box.x - height / 2, line.box.y + height / 3, line.box.width + 2 * (height / 2),
                        line.box.height);
    auto atFoot = [&](const cv::Rect &piece) {
        return (piece & foot) == piece && piece.y < line.box.br().y && piece.height < height && 2 * piece.width <= height;
    };
    // The plate's ground between a box and the name over it may lie only
    // between the name's letters, so that the box seems to reach among them:
    // ink wholly above or below the line that runs on out of the box is the
    // name's, not the box's. (A card's edge between two ranks runs along
    // them.)
    for (int y = inside.y; y < inside.br().y; ++y) {
        for (int x = inside.x; x < inside.br().x; ++x) {
            const int label = inkLabels.at<int>(y, x);
            if (label == 0 || own.contains(cv::Point(x, y)))
                continue;
            const cv::Rect &piece = ink.pieces[std::size_t(label - 1)].box;
            // A box's thin border may stand out as the letters do: a ring
            // round the line, as far past it on one side as on the other (the
            // outline of cards round their ranks runs on down the cards), or
            // a strip of it along about the line's whole length above or
            // below it (not the edges of two cards, each along one rank).
            const int slack = std::max(3, height / 4);
            const bool wraps = (piece & own) == own
                && std::abs((line.box.y - piece.y) - (piece.br().y - line.box.br().y)) <= slack
                && std::abs((line.box.x - piece.x) - (piece.br().x - line.box.br().x)) <= slack;
            const int alongLine = std::min(piece.br().x, line.box.br().x) - std::max(piece.x, line.box.x);
            const bool along = alongLine >= line.box.width - slack && 2 * piece.height <= height
                && (piece.br().y <= line.box.y || piece.y >= line.box.br().y);
            // The rounded corner of a bordered box cuts into the rectangle
            // its sides give, and a square one's corner pixel blends two
            // edges: a speck of the border at one of its corners.
            const int corner = std::max(2, height / 4);
            const bool atCorner = piece.width <= corner && piece.height <= corner
                && (piece.x <= inside.x + slack || piece.br().x >= inside.br().x - slack)
                && (piece.y <= inside.y + slack || piece.br().y >= inside.br().y - slack);
            // Nor is a lone pixel or two of ink a mark: the anti-aliased
            // trace of a border or of a letter's edge.
            const bool speck = ink.pieces[std::size_t(label - 1)].area <= 2;
            // Nor is a box's side, a bar a stroke wide past one end of the
            // line, along at least half its rows and not beyond them (a
            // card's edge runs on down the card).
            const bool side = piece.width <= std::max(2, height / 6)
                && (piece.x >= line.box.br().x || piece.br().x <= line.box.x) && piece.y >= line.box.y - slack
                && piece.br().y <= line.box.br().y + slack && 2 * piece.height >= line.box.height;
            if (wraps || along || atFoot(piece) || atCorner || speck || side)
                continue;
            if ((piece & inside) == piece || (piece.y < line.box.br().y && piece.br().y > line.box.y))
                return false;
        }
    }
    return true;
}

// Whether a line is drawn on a ground as wide as the line and many letters
// large: a plate, the felt, a header bar. The corner of a card, a dealer
// button, a chip or an avatar also hold letter-like shapes ("10", "D", "@",
// "4"), but on a ground a few letters large. (A small crop that the text
// fills, such as a pot box, is its own ground.) The ground is the region of
// about the colour just beside the line (a felt's gentle gradient stays within
// it; a picture's edge, however soft, does not), on a copy smoothed against
// grain.
bool onWideGround(const cv::Mat &smoothed, const Line &line, const std::vector<Piece> &glyphs, int height,
                  const InkMap &ink, const InkMap &other, std::vector<GroundFill> &fills, bool *inBox = nullptr)
{
    const cv::Mat &inkLabels = ink.labels;
    // A seed just outside the line on each side. Text lies on its ground on
    // two sides at least (a chip or an icon may stand beside or below it),
    // while a picture's part lies mostly on the picture; a side that leaves the
    // crop counts for the ground.
    const int row = line.box.y + line.box.height / 2, column = line.box.x + line.box.width / 2;
    const int step = 2;
    // A text of one or two letters ("3", "12") stands on its ground all round,
    // and on a larger one than the bits of a picture do. But a name drawn
    // with an outline or a glow may make two pieces of many letters, which
    // the outline joins into runs far wider than high ("DJ4rosa" on a plate
    // that leaves little ground beside it): that is a long text.
    const bool short_ = line.glyphs.size() <= 2;
    const bool run = std::any_of(line.glyphs.begin(), line.glyphs.end(), [&](int g) {
        const cv::Rect &box = glyphs[std::size_t(g)].box;
        return box.width >= 2.5 * box.height;
    });
    const double needed = std::min((short_ && !run ? 20.0 : 10.0) * height * height, 0.4 * smoothed.cols * smoothed.rows);
    cv::Mat filled(smoothed.rows + 2, smoothed.cols + 2, CV_8UC1);
    int wide = 0, barSides = 0, bandSides = 0;
    cv::Mat drift; // made when first needed
    // A plate of two tones (a glossy one's lit half, a band of its own for
    // the stack) parts its ground at the tones' edge: a line that fills much
    // of one part leaves it smaller than a plate's ground, yet that part
    // runs on well past the line at both ends, as no picture round a rank or
    // an icon's part does (further for a text of one or two pieces, which a
    // chip's stripe or a card's pips may be).
    // The white face of a card or two round a rank or a suit is large, but
    // it lies wholly within the crop and is about as high as wide, as the
    // felt and the plates round a short bet are not.
    const cv::Rect whole(0, 0, smoothed.cols, smoothed.rows);
    auto wideEnough = [&](const cv::Rect &region, int regionArea) {
        if (short_ && !run && region.x > 0 && region.y > 0 && region.br().x < whole.width && region.br().y < whole.height
            && region.width < 2 * region.height)
            return false;
        return region.width >= line.box.width
            && (regionArea >= needed
                || (region.x <= line.box.x - (short_ ? 3 : 1) * height
                    && region.br().x >= line.box.br().x + (short_ ? 3 : 1) * height
                    && 2 * regionArea >= needed));
    };
    for (const cv::Point direction : {cv::Point(-1, 0), cv::Point(1, 0), cv::Point(0, -1), cv::Point(0, 1)}) {
        const cv::Point start(direction.x < 0 ? line.box.x : direction.x > 0 ? line.box.br().x - 1 : column,
                              direction.y < 0 ? line.box.y : direction.y > 0 ? line.box.br().y - 1 : row);
        // The first pixel beside a text may lie on a letter's anti-aliased
        // halo, a region of a few pixels (fewer than the line is high): then
        // the next seed further out is tried. A larger region, however thin
        // (a card's outline around its rank), is the text's ground. A lone
        // glyph has one halo at most: one that lies in halo after halo is a
        // chip's stripe inside the chip's rings, on no ground of its own.
        // A text drawn with a shadow or a glow lies on a region of its own
        // that wraps it closely, within half its height, round the whole text
        // or round two or more of its letters (a point parts the glow of "1"
        // from that of "26"): no ground either. (The face of a card around its rank
        // is no such region: the rank stands at its edge.)
        filled.setTo(0);
        bool firstFill = true;
        for (int offset = step; offset <= std::max(step, height / 2); offset += step) {
            const cv::Point at = start + direction * offset;
            if (at.x < 0 || at.y < 0 || at.x >= smoothed.cols || at.y >= smoothed.rows) {
                ++wide;
                break;
            }
            if (inkLabels.at<int>(at) != 0 || filled.at<uchar>(at + cv::Point(1, 1)) != 0)
                continue;
            cv::Rect ground;
            int area = 0;
            const cv::Vec3b colour = smoothed.at<cv::Vec3b>(at);
            auto known = fills.end();
            if (firstFill)
                known = std::find_if(fills.begin(), fills.end(), [&](const GroundFill &fill) {
                    return fill.colour == colour && fill.mask.at<uchar>(at + cv::Point(1, 1)) == 255;
                });
            if (known != fills.end()) {
                known->mask.copyTo(filled);
                ground = known->box;
                area = known->area;
            } else {
                area = cv::floodFill(smoothed, filled, at, cv::Scalar(), &ground, cv::Scalar(14, 14, 14),
                                     cv::Scalar(14, 14, 14),
                                     4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
                if (firstFill)
                    fills.push_back(GroundFill{colour, filled.clone(), ground, area});
            }
            firstFill = false;
            bool isWide = wideEnough(ground, area);
            // A text on a box of its own tone (a stack on a tab or a band
            // under the name's plate) has little ground round it, yet that
            // ground is a bar: solid, many letters wide and far wider than
            // high, holding the whole line. No picture's part lies on such a
            // bar (a card's face, a chip, a button or an avatar is about as
            // high as wide).
            isWide = isWide
                || (ground.width >= 5 * height && ground.width >= 2 * ground.height && (ground | line.box) == ground
                    && 2 * area >= ground.area() - line.box.area());
            if (!isWide) {
                // The felt's shading (a vignette, a spotlight) parts its
                // colours more than the range above over a few letters, yet
                // changes little from one pixel to the next, as no picture's
                // edge does.
                drift.create(smoothed.rows + 2, smoothed.cols + 2, CV_8UC1);
                drift.setTo(0);
                cv::Rect drifted;
                const int driftArea = cv::floodFill(smoothed, drift, at, cv::Scalar(), &drifted, cv::Scalar(3, 3, 3),
                                                    cv::Scalar(3, 3, 3), 4 | cv::FLOODFILL_MASK_ONLY | (255 << 8));
                isWide = wideEnough(drifted, driftArea);
            }
            if (!isWide) {
                // A plate shaded from side to side, or a glossy one's lit
                // half, changes its tone faster than that, but steadily:
                // with the change the ground shows round the seed taken
                // out, it is of one colour.
                // Looked for within a few letters of the seed's region: a
                // ground that runs on further is wide enough by then.
                const int margin = 4 * height;
                const cv::Rect near = ((ground | line.box | cv::Rect(at, cv::Size(1, 1)))
                                       + cv::Point(-margin, -margin) + cv::Size(2 * margin, 2 * margin))
                    & cv::Rect(0, 0, smoothed.cols, smoothed.rows);
                const cv::Mat flat = withoutRamp(smoothed, filled, ground, near);
                if (!flat.empty()) {
                    cv::Mat nearMask(near.height + 2, near.width + 2, CV_8UC1, cv::Scalar(0));
                    cv::Rect flattened;
                    const int flatArea = cv::floodFill(flat, nearMask, at - near.tl(), cv::Scalar(), &flattened,
                                                       cv::Scalar(14, 14, 14), cv::Scalar(14, 14, 14),
                                                       4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY
                                                           | (255 << 8));
                    isWide = wideEnough(flattened + near.tl(), flatArea);
                }
            }
            // A line across the edge of a plate's two tones (a glossy
            // plate's lit half) has a band of the plate's ground above it
            // and another below, each running on past both of its ends.
            if (!isWide && direction.y != 0 && area >= height && ground.x <= line.box.x
                && ground.br().x >= line.box.br().x && ground.width >= line.box.width + height
                && ground.width >= 4 * ground.height)
                bandSides |= direction.y < 0 ? 1 : 2;
            // Or the line spans the bar's height and parts it in two: on
            // either side of the line, the bar holds its rows and runs on
            // two letters' height. (Letters that touch a tab's rim take its
            // edge row, anti-aliased into their own: the bar may stop a
            // pixel short of the line.)
            const int beyond = direction.x < 0 ? line.box.x - ground.x : direction.x > 0 ? ground.br().x - line.box.br().x : 0;
            if (!isWide && beyond >= 2 * height && ground.y <= line.box.y + 1 && ground.br().y >= line.box.br().y - 1
                && ground.height <= 2 * height && 2 * area >= ground.area() - (ground & line.box).area())
                barSides |= direction.x < 0 ? 1 : 2;
            if (isWide)
                ++wide;
            cv::Rect wrapped;
            std::size_t letters = 0;
            for (const int g : line.glyphs) {
                const cv::Rect &box = glyphs[std::size_t(g)].box;
                if ((ground | box) == ground)
                    wrapped = letters++ ? wrapped | box : box;
            }
            const cv::Rect wrap(wrapped.x - height / 2, wrapped.y - height / 2, wrapped.width + 2 * (height / 2),
                                wrapped.height + 2 * (height / 2));
            // An outline of the other ink round the letters (dark round light
            // ones) is anti-aliased into bits that each follow a letter or two,
            // reach in among the letters and wrap none whole: a region on ink
            // of the other polarity that covers half a letter or more, within
            // half a height of the line and reaching into its box, is such a
            // bit. (The gap between two cards crosses a rank's box too, but
            // on no ink that covers a letter.)
            const cv::Rect close(line.box.x - height / 2, line.box.y - height / 2, line.box.width + 2 * (height / 2),
                                 line.box.height + 2 * (height / 2));
            auto onOutline = [&] {
                const int label = other.labels.at<int>(at);
                if (label <= 0 || (ground & close) != ground || (ground & line.box).empty())
                    return false;
                const cv::Rect &edge = other.pieces[std::size_t(label - 1)].box;
                return std::any_of(line.glyphs.begin(), line.glyphs.end(), [&](int g) {
                    const cv::Rect &box = glyphs[std::size_t(g)].box;
                    return 2 * (edge & box).area() >= box.area();
                });
            };
            const bool wraps = ((letters >= 2 || letters == line.glyphs.size()) && (ground & wrap) == ground)
                || onOutline();
            if (line.glyphs.size() < 2) {
                // A lone glyph's shadow or outline (a one-digit bet's) is a
                // region of its own, larger than a halo, close round the
                // glyph or beside it: its ground lies beyond.
                const cv::Rect around(line.box.x - height / 2, line.box.y - height / 2,
                                      line.box.width + 2 * (height / 2), line.box.height + 2 * (height / 2));
                if (isWide || (area < height ? offset > step : (ground & around) != ground))
                    break;
                continue;
            }
            // A text whose both ends stand on wide ground, edged along its top
            // or bottom by a row a pixel or two high right beside it (within
            // its reach), is outlined: the row is the outline's anti-aliased
            // rim, and the ground lies beyond it. (A card's rank, edged so by
            // the card's border, stands on the card's face at one end.)
            const bool rim = offset == step && direction.y != 0 && wide >= 2 && ground.height <= step
                && (ground & close) == ground;
            if (area >= height && !wraps && !rim)
                break;
        }
    }
    if (barSides == 3 || (bandSides == 3 && line.glyphs.size() >= 2))
        wide += 2;
    // Two letters may lie close under or beside a plate, on a strip of felt
    // a few pixels wide on that side; a lone one there is more often a
    // chip's stripe.
    if (wide >= (!short_ ? 2 : line.glyphs.size() == 1 ? 4 : 3))
        return true;
    const bool boxed = line.glyphs.size() >= 2 && inCloseBox(smoothed, line, glyphs, height, ink, filled, wideEnough);
    if (inBox)
        *inBox = boxed;
    return boxed;
}

int medianHeight(const Line &line, const std::vector<Piece> &glyphs)
{
    std::vector<int> heights;
    for (int g : line.glyphs)
        heights.push_back(glyphs[std::size_t(g)].box.height);
    return upperMedian(heights);
}

int lineHeight(const Line &line, const std::vector<Piece> &glyphs)
{
    int height = 0;
    for (int g : line.glyphs)
        height = std::max(height, glyphs[std::size_t(g)].box.height);
    return height;
}

// The glyphs on either side of a line's widest gap between neighbours, when
// that gap is wider than half a letter is high.
std::optional<std::pair<Line, Line>> splitAtWidestGap(const Line &line, const std::vector<Piece> &glyphs)
{
    std::vector<int> order = line.glyphs;
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return glyphs[std::size_t(a)].box.x < glyphs[std::size_t(b)].box.x; });
    int widest = 0;
    std::size_t at = 0;
    int reach = glyphs[std::size_t(order.front())].box.br().x;
    for (std::size_t i = 1; i < order.size(); ++i) {
        const cv::Rect &box = glyphs[std::size_t(order[i])].box;
        if (box.x - reach > widest) {
            widest = box.x - reach;
            at = i;
        }
        reach = std::max(reach, box.br().x);
    }
    if (at == 0 || widest <= 0.5 * medianHeight(line, glyphs))
        return std::nullopt;
    std::pair<Line, Line> sides{Line{cv::Rect(), line.light, {}}, Line{cv::Rect(), line.light, {}}};
    for (std::size_t i = 0; i < order.size(); ++i) {
        Line &side = i < at ? sides.first : sides.second;
        const cv::Rect &box = glyphs[std::size_t(order[i])].box;
        side.box = side.glyphs.empty() ? box : side.box | box;
        side.glyphs.push_back(order[i]);
    }
    return sides;
}

// The middle of the widest gap in a line, wider than half the smaller of the
// glyphs beside it is high (a small bet close beside a larger chip), across
// which the ink changes colour: the letters of one text are drawn in one
// colour, and a picture beside them (a chip before a bet) is not. Negative
// where there is none.
double inkBreak(const Line &line, const std::vector<Piece> &glyphs, const InkMap &ink, const cv::Mat &colour)
{
    std::vector<int> order = line.glyphs;
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return glyphs[std::size_t(a)].box.x < glyphs[std::size_t(b)].box.x; });
    double at = -1;
    int widest = 0;
    std::size_t reaching = 0; // the glyph that reaches furthest right so far
    for (std::size_t i = 1; i < order.size(); ++i) {
        const Piece &left = glyphs[std::size_t(order[reaching])], &right = glyphs[std::size_t(order[i])];
        const int gap = right.box.x - left.box.br().x;
        if (gap > widest && 2 * gap > std::min(left.box.height, right.box.height)
            && colourDistance(pieceColour(left, ink.labels, colour), pieceColour(right, ink.labels, colour)) > 40) {
            widest = gap;
            at = left.box.br().x + gap / 2.0;
        }
        if (right.box.br().x > left.box.br().x)
            reaching = i;
    }
    return at;
}

// The line without a side of the close box it lies in, taken in as a letter
// at either end: read, the side is a bracket or a comma. The side is a bar a
// stroke wide, taller than every letter and along all their rows, and of
// another colour than theirs (a box's border is drawn in its own colour, and
// a text's letters in one). An "l" or a "1" is no taller than the tallest
// letter; a plate's rim that a line takes in runs on above or below it.
Line withoutBoxSides(const Line &line, const std::vector<Piece> &glyphs, const InkMap &ink, const cv::Mat &colour)
{
    if (line.glyphs.size() < 3)
        return line;
    std::vector<int> order = line.glyphs;
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return glyphs[std::size_t(a)].box.x < glyphs[std::size_t(b)].box.x; });
    auto side = [&](int end, bool paired) {
        const Piece &bar = glyphs[std::size_t(end)];
        const int opposite = end == order.front() ? order.back() : order.front();
        int tallest = 0, top = bar.box.br().y, bottom = bar.box.y;
        for (const int g : order) {
            if (g != end && (!paired || g != opposite)) {
                const cv::Rect &letter = glyphs[std::size_t(g)].box;
                tallest = std::max(tallest, letter.height);
                top = std::min(top, letter.y);
                bottom = std::max(bottom, letter.br().y);
            }
        }
        const int slack = std::max(1, tallest / 8);
        if (bar.box.width > std::max(2, bar.box.height / 6) || bar.box.height <= tallest || bar.box.y > top + slack
            || bar.box.br().y < bottom - slack)
            return false;
        if (paired)
            return true;
        std::vector<uchar> channels[3];
        for (const int g : order) {
            if (g != end) {
                const cv::Vec3b inkColour = pieceColour(glyphs[std::size_t(g)], ink.labels, colour);
                for (int c = 0; c < 3; ++c)
                    channels[c].push_back(inkColour[c]);
            }
        }
        cv::Vec3b letters;
        for (int c = 0; c < 3; ++c)
            letters[c] = upperMedian(channels[c]);
        return colourDistance(pieceColour(bar, ink.labels, colour), letters) > 60;
    };
    // Bars at both ends are the box's two sides, whatever their colour (a
    // border drawn in about the letters' own), when together they reach at
    // least as far past the letters' foot as past their top: a box pads its
    // ink evenly, while a J and an l at a name's ends reach above it only.
    auto reachesEvenly = [&] {
        int top = glyphs[std::size_t(order[1])].box.y, bottom = glyphs[std::size_t(order[1])].box.br().y;
        for (std::size_t i = 1; i + 1 < order.size(); ++i) {
            top = std::min(top, glyphs[std::size_t(order[i])].box.y);
            bottom = std::max(bottom, glyphs[std::size_t(order[i])].box.br().y);
        }
        int above = 0, below = 0;
        for (const int end : {order.front(), order.back()}) {
            above += top - glyphs[std::size_t(end)].box.y;
            below += glyphs[std::size_t(end)].box.br().y - bottom;
        }
        return below >= above;
    };
    const bool both = order.size() >= 4 && side(order.front(), true) && side(order.back(), true) && reachesEvenly();
    const bool first = both || side(order.front(), false), last = both || side(order.back(), false);
    if (!first && !last)
        return line;
    Line rest{cv::Rect(), line.light, {}};
    for (std::size_t i = first ? 1 : 0; i < order.size() - (last ? 1 : 0); ++i) {
        const cv::Rect &box = glyphs[std::size_t(order[i])].box;
        rest.box = rest.glyphs.empty() ? box : rest.box | box;
        rest.glyphs.push_back(order[i]);
    }
    return rest;
}

double percentile(std::vector<uchar> &values, double fraction)
{
    if (values.empty())
        return 0;
    auto at = values.begin() + std::ptrdiff_t(std::clamp(fraction, 0.0, 1.0) * double(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// The underscores of a line that its ink leaves out: a hairline smoothed over
// two rows is fainter than the letters' strokes ("joe_Donk" olive on green),
// and an underscore set low may lie below the reach of the line's marks.
// Where the line shows one, the gap between two neighbouring glyphs holds a
// thin run of rows low in the line that is inked across the gap, at least a
// good part of the way from the ground to the ink, and nothing above it (a
// space leaves the gap blank). Boxes on grey, about the bar's inked columns.
std::vector<cv::Rect> faintUnderscores(const cv::Mat &grey, const InkMap &ink, const Line &line,
                                       const std::vector<Piece> &glyphs, int height)
{
    std::vector<cv::Rect> bars;
    if (line.glyphs.size() < 2)
        return bars;
    std::vector<char> own(ink.pieces.size() + 1, 0);
    std::vector<int> bottoms;
    for (int g : line.glyphs) {
        own[std::size_t(glyphs[std::size_t(g)].label)] = 1;
        bottoms.push_back(glyphs[std::size_t(g)].box.br().y);
    }
    std::vector<uchar> inkValues, groundValues;
    for (int y = line.box.y; y < line.box.br().y; ++y) {
        const uchar *g = grey.ptr<uchar>(y);
        const int *labels = ink.labels.ptr<int>(y);
        for (int x = line.box.x; x < line.box.br().x; ++x)
            (own[std::size_t(labels[x])] ? inkValues : groundValues).push_back(g[x]);
    }
    if (inkValues.empty() || groundValues.empty())
        return bars;
    const double ground = upperMedian(groundValues);
    const double inkLevel = upperMedian(inkValues);
    if (std::abs(inkLevel - ground) < 20)
        return bars;
    auto inked = [&](int y, int x) { return (grey.at<uchar>(y, x) - ground) / (inkLevel - ground) >= 0.25; };
    const int baseline = upperMedian(bottoms);
    const int first = std::max(line.box.y, baseline - std::max(1, height / 10));
    const int last = std::min(grey.rows - 1, baseline + int(0.6 * height));
    const int thickest = std::max(2, height / 4);
    std::vector<int> order = line.glyphs;
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return glyphs[std::size_t(a)].box.x < glyphs[std::size_t(b)].box.x; });
    int left = glyphs[std::size_t(order.front())].box.br().x;
    for (std::size_t i = 1; i < order.size(); ++i) {
        const cv::Rect &next = glyphs[std::size_t(order[i])].box;
        const int right = next.x;
        const int gapLeft = left;
        left = std::max(left, next.br().x);
        const int width = right - gapLeft;
        if (width < std::max(2.0, 0.25 * height))
            continue;
        // A monospaced face sets the bar in the middle of its cell, short of
        // the letters on either side ("x_life"): in a gap that wide its rows
        // are looked for across the gap's middle half. (The narrow gaps
        // between digits hold no underscore, yet the feet of round digits
        // reach into their middle.)
        auto coveredBetween = [&](int y, int from, int to) {
            int count = 0;
            for (int x = from; x < to; ++x)
                count += inked(y, x) ? 1 : 0;
            return double(count) / std::max(1, to - from);
        };
        const int inset = width >= 0.5 * height ? width / 4 : 0;
        auto covered = [&](int y) { return coveredBetween(y, gapLeft + inset, right - inset); };
        int top = -1;
        for (int y = first; y <= last && top < 0; ++y) {
            if (covered(y) >= 0.8)
                top = y;
        }
        if (top < 0)
            continue;
        int bottom = top;
        while (bottom + 1 <= last && covered(bottom + 1) >= 0.8)
            ++bottom;
        // Thin, and alone: an outlined underscore's edges are two bars.
        bool alone = bottom - top + 1 <= thickest && !(bottom + 2 <= last && covered(bottom + 2) >= 0.3);
        for (int y = bottom + 2; y <= last && alone; ++y)
            alone = covered(y) < 0.8;
        if (!alone)
            continue;
        bool blankAbove = true;
        for (int y = line.box.y; y < top - 1 && blankAbove; ++y)
            blankAbove = coveredBetween(y, gapLeft, right) < 0.3;
        if (!blankAbove)
            continue;
        auto inkedColumn = [&](int x) {
            for (int y = top; y <= bottom; ++y) {
                if (inked(y, x))
                    return true;
            }
            return false;
        };
        int barLeft = gapLeft, barRight = right - 1;
        while (barLeft > std::max(0, gapLeft - height) && inkedColumn(barLeft - 1))
            --barLeft;
        while (barRight < std::min(grey.cols - 1, right + height) && inkedColumn(barRight + 1))
            ++barRight;
        // A rule under the whole text (a plate's edge) runs on under the letters.
        if (barLeft <= gapLeft - height || barRight >= right + height)
            continue;
        bars.emplace_back(barLeft, top, barRight - barLeft + 1, bottom - top + 1);
    }
    return bars;
}

// Black text on white for the recogniser: the pixels of `source` within
// `edges` scaled from the ink's level (black) to the ground's (white), the
// rest white.
cv::Mat paintedInk(const cv::Mat &source, const cv::Mat &edges, double inkLevel, double groundLevel)
{
    cv::Mat target(source.size(), CV_8UC1, cv::Scalar(255));
    for (int y = 0; y < source.rows; ++y) {
        const uchar *g = source.ptr<uchar>(y), *e = edges.ptr<uchar>(y);
        uchar *out = target.ptr<uchar>(y);
        for (int x = 0; x < source.cols; ++x) {
            if (e[x])
                out[x] = uchar(std::clamp(255.0 * (g[x] - inkLevel) / (groundLevel - inkLevel), 0.0, 255.0));
        }
    }
    return target;
}

// One line on a white page of its own, dark on white: its glyphs, and the small
// pieces of its polarity that lie wholly inside the line's reach (dots, commas,
// underscores; not an edge running under the line), with the line's own
// background white and its ink black. Empty when the line has too little
// contrast to be text.
//
// The line is found on grey, which may be a smaller copy of the crop (shrink
// crop pixels a copy's pixel, each way), and painted from the crop itself, at
// its full detail: reach is where it lies in the crop.
cv::Mat paintLine(const cv::Mat &grey, const QImage &crop, int shrink, const InkMap &ink, const Line &line,
                  const std::vector<Piece> &glyphs, int height, cv::Rect &reach, bool inBox)
{
    // Marks trail a line more than they lead it (a colon, a closing point; a
    // monospaced face sets a colon in the middle of a wide cell).
    reach = cv::Rect(line.box.x - int(0.15 * height), line.box.y - int(0.25 * height),
                     line.box.width + int(1.15 * height), line.box.height + int(0.6 * height))
        & cv::Rect(0, 0, grey.cols, grey.rows);
    // The dot of an "i" or a "j" may stand higher over a line of small
    // letters: the reach grows up to take in such a dot (a "j" without
    // its dot reads as a "J", an "i" as an "l").
    for (const Piece &piece : ink.pieces) {
        const bool dot = piece.box.height <= 0.35 * height && piece.box.width <= 0.35 * height
            && piece.box.x >= line.box.x && piece.box.br().x <= line.box.br().x && piece.box.y < reach.y
            && piece.box.y >= line.box.y - int(0.5 * height) && piece.box.br().y <= line.box.y
            && !ink.picture[std::size_t(piece.label)] && !ink.glyph[std::size_t(piece.label)];
        if (dot)
            reach = (reach | piece.box) & cv::Rect(0, 0, grey.cols, grey.rows);
    }
    std::vector<cv::Rect> underscores = faintUnderscores(grey, ink, line, glyphs, height);
    for (const cv::Rect &bar : underscores)
        reach = (reach | bar) & cv::Rect(0, 0, grey.cols, grey.rows);
    std::vector<char> inside(ink.pieces.size() + 1, 0);
    for (const Piece &piece : ink.pieces) {
        inside[std::size_t(piece.label)] = (piece.box & reach) == piece.box && piece.box.width <= 1.2 * height
            && !ink.picture[std::size_t(piece.label)] && !ink.glyph[std::size_t(piece.label)];
    }
    for (int g : line.glyphs)
        inside[std::size_t(glyphs[std::size_t(g)].label)] = 1;

    cv::Mat mask(reach.size(), CV_8UC1, cv::Scalar(0));
    for (int y = 0; y < reach.height; ++y) {
        const int *labels = ink.labels.ptr<int>(reach.y + y);
        uchar *out = mask.ptr<uchar>(y);
        for (int x = 0; x < reach.width; ++x)
            out[x] = inside[std::size_t(labels[reach.x + x])] ? 255 : 0;
    }
    // An underscore that is ink already needs only the reach; the others are
    // painted in.
    std::erase_if(underscores, [&](const cv::Rect &bar) {
        cv::Mat part = mask(bar - reach.tl());
        if (2 * cv::countNonZero(part) >= bar.area())
            return true;
        part.setTo(255);
        return false;
    });
    // Anti-aliased edges lie just outside the thresholded strokes.
    cv::Mat edges;
    cv::dilate(mask, edges, cv::Mat(), cv::Point(-1, -1), 2);
    // A text in a box that fits it closely has the box round it, and the
    // plate or the felt beyond the box fills much of its reach: the ground
    // its ink is measured against is the box's, just beyond the letters'
    // edges.
    cv::Mat near;
    if (inBox)
        cv::dilate(edges, near, cv::Mat(), cv::Point(-1, -1), 2);
    cv::Mat source = grey(reach);
    if (shrink > 1) {
        reach = cv::Rect(reach.tl() * shrink, reach.size() * shrink);
        cv::resize(mask, mask, reach.size(), 0, 0, cv::INTER_NEAREST);
        cv::resize(edges, edges, reach.size(), 0, 0, cv::INTER_NEAREST);
        if (inBox)
            cv::resize(near, near, reach.size(), 0, 0, cv::INTER_NEAREST);
        source = TextImagePreprocessor::toGrey(crop.copy(reach.x, reach.y, reach.width, reach.height));
    }
    std::vector<uchar> inkValues, backgroundValues, boxValues;
    for (int y = 0; y < reach.height; ++y) {
        const uchar *g = source.ptr<uchar>(y), *m = mask.ptr<uchar>(y), *e = edges.ptr<uchar>(y);
        const uchar *n = inBox ? near.ptr<uchar>(y) : nullptr;
        for (int x = 0; x < reach.width; ++x) {
            if (m[x])
                inkValues.push_back(g[x]);
            else if (!e[x]) {
                backgroundValues.push_back(g[x]);
                if (n && n[x])
                    boxValues.push_back(g[x]);
            }
        }
    }
    if (inkValues.empty() || backgroundValues.empty())
        return cv::Mat();
    double background = percentile(backgroundValues, 0.5);
    const double inkLevel = percentile(inkValues, line.light ? 0.9 : 0.1);
    // A box that fits its text closely (dark digits in a light pill on a
    // dark plate) leaves the reach mostly to what lies round the box, as dark
    // as the ink or darker: then the text's ground is the part of the reach
    // within the line's own box. Only for three glyphs or more: a picture's
    // part of one or two pieces (a chip's stripe) lies on no such ground.
    if (line.glyphs.size() >= 3 && (line.light ? background > inkLevel - 20 : background < inkLevel + 20)) {
        const cv::Rect own = (cv::Rect(line.box.tl() * shrink, line.box.size() * shrink) - reach.tl())
            & cv::Rect(0, 0, reach.width, reach.height);
        std::vector<uchar> ownValues;
        for (int y = own.y; y < own.br().y; ++y) {
            const uchar *g = source.ptr<uchar>(y), *e = edges.ptr<uchar>(y);
            for (int x = own.x; x < own.br().x; ++x) {
                if (!e[x])
                    ownValues.push_back(g[x]);
            }
        }
        if (!ownValues.empty())
            background = percentile(ownValues, 0.5);
    }
    if (!boxValues.empty()) {
        const double box = percentile(boxValues, 0.5);
        if (4 * std::abs(box - background) > std::abs(background - inkLevel))
            background = box;
    }
    if (std::abs(background - inkLevel) < 20)
        return cv::Mat();
    cv::Mat target = paintedInk(source, edges, inkLevel, background);
    // A found underscore is painted as plainly as the letters, for the
    // recogniser and for the tests of gaps after it.
    for (const cv::Rect &bar : underscores) {
        const cv::Rect inTarget = (cv::Rect(bar.tl() * shrink, bar.size() * shrink) - reach.tl())
            & cv::Rect(0, 0, target.cols, target.rows);
        for (int y = inTarget.y; y < inTarget.br().y; ++y) {
            uchar *out = target.ptr<uchar>(y);
            for (int x = inTarget.x; x < inTarget.br().x; ++x)
                out[x] = out[x] < 192 ? 0 : out[x];
        }
    }
    return target;
}

// The median height of a line's glyphs in crop pixels. A line found on a
// smaller copy knows its glyphs' heights only to a copy's pixel, and the
// recogniser reads some glyphs differently at a few per cent of another
// scale: they are measured again on the painted line, where the ink is at
// least half dark, within each glyph's box and a crop pixel around it.
double glyphHeight(const Line &line, const std::vector<Piece> &glyphs, int shrink, const cv::Mat &painted,
                   const cv::Point &reachOrigin)
{
    if (shrink == 1)
        return medianHeight(line, glyphs);
    std::vector<int> heights;
    for (int g : line.glyphs) {
        const cv::Rect &box = glyphs[std::size_t(g)].box;
        const cv::Rect around = (cv::Rect(box.tl() * shrink - reachOrigin - cv::Point(1, 1),
                                          box.size() * shrink + cv::Size(2, 2))
                                 & cv::Rect(0, 0, painted.cols, painted.rows));
        int top = -1, bottom = -1;
        for (int y = 0; y < around.height; ++y) {
            const uchar *row = painted.ptr<uchar>(around.y + y) + around.x;
            if (std::any_of(row, row + around.width, [](uchar value) { return value < 128; })) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        heights.push_back(top < 0 ? box.height * shrink : bottom - top + 1);
    }
    return upperMedian(heights);
}

// A plate shaded from side to side lies nearer the tone of its text at one
// end: the letters there stand out from their ground by less than ink must,
// or only with the plate's lit end, and the line stops short of them ("Slow37"
// read "low37"). So a line of a few glyphs goes on, at either end, into the
// pieces of its ink that stand out by half as much: a piece of a letter's
// size and shape, in the line's rows (one that the rows cut is part of
// something taller: a picture, a plate's lit end) and within half a letter
// of the line's end, on the ground that end stands on (not a box's edge
// beside a bet), and neither another text's letter nor the shadow or the
// edge of letters of the other ink. `glyphOf` marks, by label, the ink's
// pieces that are glyphs of some line.
void continueIntoFainterInk(Line &line, std::vector<Piece> &glyphs, InkMap &ink, const InkMap &otherInk,
                            std::vector<char> &glyphOf, const cv::Mat &colour,
                            const TextImagePreprocessor::Settings &settings)
{
    if (line.glyphs.size() < 4)
        return;
    const cv::Size crop = colour.size();
    const int tallest = lineHeight(line, glyphs), typical = medianHeight(line, glyphs);
    const int top = std::max(0, line.box.y - tallest / 3);
    const int bottom = std::min(crop.height, line.box.br().y + tallest / 3);
    for (const bool leftwards : {true, false}) {
        for (;;) {
            const auto end = std::min_element(line.glyphs.begin(), line.glyphs.end(), [&](int a, int b) {
                const cv::Rect &p = glyphs[std::size_t(a)].box, &q = glyphs[std::size_t(b)].box;
                return leftwards ? p.x < q.x : p.br().x > q.br().x;
            });
            const cv::Rect last = glyphs[std::size_t(*end)].box;
            const int from = leftwards ? std::max(0, last.x - 3 * tallest) : last.br().x;
            const int to = leftwards ? last.x : std::min(crop.width, last.br().x + 3 * tallest);
            if (to - from < 2 || bottom - top < 2)
                break;
            const cv::Rect region(from, top, to - from, bottom - top);
            const cv::Mat strength = ink.strength(region);
            cv::Mat peak;
            cv::dilate(strength, peak, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
            cv::Mat relative;
            peak.convertTo(relative, CV_8U, settings.inkShareOfPeak);
            cv::Mat labels;
            const std::vector<ConnectedComponents::Component> parts = ConnectedComponents::label(
                (strength >= settings.minContrast / 2) & (strength >= relative), labels, 8);
            const cv::Vec3b endGround = groundColour(last, colour, ink.labels);
            int nearest = -1, nearestGap = 0;
            for (int label = 1; label < int(parts.size()); ++label) {
                const cv::Rect &box = parts[std::size_t(label)].box;
                const cv::Rect at = box + region.tl();
                const int gap = leftwards ? last.x - at.br().x : at.x - last.br().x;
                const int overlap = std::min(at.br().y, line.box.br().y) - std::max(at.y, line.box.y);
                if (box.y == 0 || box.br().y == region.height || box.height < 0.6 * typical
                    || box.height > std::min(tallest + 1.0, 1.5 * typical) || box.width < std::max(2.0, 0.25 * typical)
                    || gap > 0.5 * tallest || overlap < 0.8 * box.height || (nearest >= 0 && gap >= nearestGap))
                    continue;
                Piece piece;
                piece.box = box;
                piece.area = parts[std::size_t(label)].area;
                piece.label = label;
                if (!isGlyph(piece, crop, settings) || isOutlineOrMesh(piece, labels) || isSolidShape(piece, labels))
                    continue;
                if (std::any_of(otherInk.pieces.begin(), otherInk.pieces.end(), [&](const Piece &other) {
                        return other.box.height >= 0.6 * typical && 4 * (other.box & at).area() >= at.area();
                    }))
                    continue;
                const cv::Mat own = labels(box) == label;
                bool taken = false;
                for (int y = 0; y < box.height && !taken; ++y) {
                    const int *found = ink.labels.ptr<int>(at.y + y) + at.x;
                    const uchar *mine = own.ptr<uchar>(y);
                    for (int x = 0; x < box.width && !taken; ++x)
                        taken = mine[x] && found[x] > 0
                            && (glyphOf[std::size_t(found[x])] || ink.picture[std::size_t(found[x])]);
                }
                if (taken || colourDistance(groundColour(at, colour, ink.labels), endGround) > 60)
                    continue;
                nearest = label;
                nearestGap = gap;
            }
            if (nearest < 0)
                break;
            Piece piece;
            piece.box = parts[std::size_t(nearest)].box + region.tl();
            piece.area = parts[std::size_t(nearest)].area;
            piece.label = int(ink.pieces.size()) + 1;
            piece.light = line.light;
            piece.shape = piece.nearShape = piece.box;
            piece.nearArea = piece.area;
            piece.shapeHeightOver = piece.box.height;
            ink.labels(region).setTo(piece.label, labels == nearest);
            ink.pieces.push_back(piece);
            ink.picture.push_back(0);
            ink.glyph.push_back(0);
            glyphOf.push_back(1);
            line.glyphs.push_back(int(glyphs.size()));
            line.box |= piece.box;
            glyphs.push_back(piece);
        }
    }
}

cv::Mat toColour(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    cv::Mat wrapped(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar *>(rgb.constBits()),
                    std::size_t(rgb.bytesPerLine()));
    return wrapped.clone();
}

// A line that stands on no wide ground may lie in a box that fits it closely
// (a stack in a tight tab), where the windows that find ink take the ground
// beyond the box for the letters' ground: the letters stand out from it in
// part, or the box does with them. Such a box is a region of about the
// colour round the line, closed within a letter's height of it on every
// side, with straight sides along most of its rows and columns. Its ink is
// then measured against the box's own ground: the box, read as a line of its
// own, dark on white. (A line of one piece far wider than high may be the
// box itself.) Empty when the line lies in no such box or the box holds
// fewer than two letters. A line of no glyphs, found by its colours alone, is
// read from them.
// The box's ground is taken from the crop's own colours, not a smoothed copy:
// a box may leave a pixel or two round its letters, which smoothing blends
// with the border and the letters' edges until the ground falls apart into
// pockets between the letters.
struct BoxedLine {
    cv::Mat painted;
    cv::Rect reach; // in crop pixels
    double glyph = 0; // the letters' median height, in crop pixels
    int pieces = 0;
};

// The pixels of about the colour given: a ground's, its grain and gentle
// shading within reach.
cv::Mat nearColour(const cv::Mat &colour, const cv::Vec3b &ground)
{
    const int tolerance = 20;
    cv::Mat near;
    cv::inRange(colour, cv::Scalar(ground[0] - tolerance, ground[1] - tolerance, ground[2] - tolerance),
                cv::Scalar(ground[0] + tolerance, ground[1] + tolerance, ground[2] + tolerance), near);
    return near;
}

// The letters on a ground, read as a line of their own, dark on white, on the
// crop at full detail: `reach` bounds the ground and `region` (over `reach`)
// marks it, both in the searched copy's pixels; `light` is the letters' ink
// on grey, or they are read `byColour`. Empty unless two or more letters
// stand in one row on the ground.
BoxedLine readGroundInk(const QImage &crop, const cv::Mat &grey, int shrink, const cv::Rect &reach,
                        const cv::Mat &region, const cv::Vec3b &ground, bool light, bool byColour, int height,
                        bool whole)
{
    BoxedLine boxed;
    const cv::Rect full(reach.tl() * shrink, reach.size() * shrink);
    cv::Mat fill = region;
    if (shrink > 1)
        cv::resize(region, fill, full.size(), 0, 0, cv::INTER_NEAREST);
    cv::Mat source;
    if (!byColour) {
        source = shrink > 1 ? TextImagePreprocessor::toGrey(crop.copy(full.x, full.y, full.width, full.height))
                            : grey(reach);
    } else {
        // Letters that differ from the ground in hue but hardly in
        // lightness show no ink on grey: they are read from each pixel's
        // colour distance to the ground, dark on white.
        const cv::Mat pixels = toColour(crop.copy(full.x, full.y, full.width, full.height));
        // Every colour but the ground's stands out so: what lies beyond the
        // ground (the felt past a box's rounded corner) is no ink, only what
        // the ground closes round.
        cv::Mat outsideLabels;
        const std::vector<ConnectedComponents::Component> outside =
            ConnectedComponents::label(fill == 0, outsideLabels, 4);
        std::vector<char> beyond(outside.size(), 0);
        for (std::size_t k = 1; k < outside.size(); ++k) {
            const cv::Rect &b = outside[k].box;
            beyond[k] = b.x == 0 || b.y == 0 || b.br().x == fill.cols || b.br().y == fill.rows;
        }
        cv::Mat distance(pixels.size(), CV_8UC1);
        for (int y = 0; y < pixels.rows; ++y) {
            const cv::Vec3b *c = pixels.ptr<cv::Vec3b>(y);
            const int *l = outsideLabels.ptr<int>(y);
            uchar *out = distance.ptr<uchar>(y);
            for (int x = 0; x < pixels.cols; ++x)
                out[x] = beyond[std::size_t(l[x])] ? 255 : uchar(255 - colourDistance(c[x], ground));
        }
        source = distance;
        light = false;
    }
    std::vector<uchar> groundValues, all;
    for (int y = 0; y < source.rows; ++y) {
        const uchar *g = source.ptr<uchar>(y), *f = fill.ptr<uchar>(y);
        for (int x = 0; x < source.cols; ++x) {
            all.push_back(g[x]);
            if (f[x])
                groundValues.push_back(g[x]);
        }
    }
    const double level = percentile(groundValues, 0.5);
    const double inkLevel = percentile(all, light ? 0.97 : 0.03);
    if (std::abs(inkLevel - level) < 40)
        return boxed;
    const double threshold = level + 0.45 * (inkLevel - level);
    cv::Mat mask = light ? source > threshold : source < threshold;
    cv::Mat inkLabels;
    const std::vector<ConnectedComponents::Component> inkParts = ConnectedComponents::label(mask, inkLabels, 8);
    const int least = std::max(3, int(0.5 * height * shrink));
    std::vector<int> heights;
    std::vector<char> keep(inkParts.size(), 0);
    int top = mask.rows, bottom = 0;
    for (std::size_t k = 1; k < inkParts.size(); ++k) {
        const cv::Rect &b = inkParts[k].box;
        const bool edge = b.x == 0 || b.y == 0 || b.br().x == mask.cols || b.br().y == mask.rows;
        // What touches the box's edge is its border or its corner's blend.
        // So is a piece nearly as tall as the box at its side, a stroke
        // wide, or nearly as wide as well: the border's side or most of its
        // frame, which no letter of a box holding two or more matches.
        const bool side = 5 * b.height >= 4 * mask.rows
            && (((b.x == 0 || b.br().x == mask.cols) && b.width <= b.height / 3) || 5 * b.width >= 4 * mask.cols);
        if (edge && (b.width <= 2 * shrink || b.height <= 2 * shrink || b.width > 2 * b.height || side)) {
            // An edge across the middle of the region (between two cards'
            // ranks) makes it no box.
            if (b.y == 0 && b.br().y == mask.rows && b.x > 2 * shrink && b.br().x < mask.cols - 2 * shrink)
                return boxed;
            continue;
        }
        keep[k] = 1;
        if (b.height >= least) {
            heights.push_back(b.height);
            top = std::min(top, b.y);
            bottom = std::max(bottom, b.br().y);
        }
    }
    // A box holds one line: ink above or below its letters (a card's suit
    // under its rank) is not a box's.
    for (std::size_t k = 1; k < inkParts.size(); ++k) {
        const cv::Rect &b = inkParts[k].box;
        if (keep[k] && (b.br().y <= top || b.y >= bottom))
            return boxed;
    }
    if (heights.size() < 2)
        return boxed;
    // A box that was the line is measured by the letters found in it: it
    // fits them closely, as a card's face round its rank does not.
    const double glyph = upperMedian(heights);
    if (whole && mask.rows > 1.7 * glyph + 2 * shrink)
        return boxed;
    for (int y = 0; y < mask.rows; ++y) {
        const int *l = inkLabels.ptr<int>(y);
        uchar *m = mask.ptr<uchar>(y);
        for (int x = 0; x < mask.cols; ++x)
            m[x] = keep[std::size_t(l[x])] ? 255 : 0;
    }
    cv::Mat edges;
    cv::dilate(mask, edges, cv::Mat(), cv::Point(-1, -1), 2);
    boxed.painted = paintedInk(source, edges, inkLevel, level);
    boxed.reach = full;
    boxed.pieces = int(heights.size());
    boxed.glyph = glyph;
    return boxed;
}

BoxedLine readInCloseBox(const cv::Mat &colour, const cv::Mat &grey, const QImage &crop, int shrink, const Line &line,
                         const std::vector<Piece> &glyphs, int height, const InkMap &ink)
{
    BoxedLine boxed;
    const cv::Rect frame(0, 0, grey.cols, grey.rows);
    // The line may be a part of the box's text: the box may reach further
    // along it than past its top or bottom.
    const cv::Rect around = cv::Rect(line.box.x - 4 * height, line.box.y - height, line.box.width + 8 * height,
                                     line.box.height + 2 * height)
        & frame;
    // The ground between the letters is the box's, whatever lies round it.
    // A line of one piece far wider than high may be the box itself, which
    // stood out round the letters as they did not: its own colour is the
    // ground then.
    const bool whole = line.glyphs.size() == 1;
    cv::Mat inked;
    if (whole) {
        inked = ink.labels(line.box) != glyphs[std::size_t(line.glyphs.front())].label;
    } else {
        inked = ink.labels(line.box) != 0;
        cv::dilate(inked, inked, cv::Mat());
    }
    std::vector<uchar> channels[3];
    for (int y = 0; y < line.box.height; ++y) {
        const cv::Vec3b *row = colour.ptr<cv::Vec3b>(line.box.y + y) + line.box.x;
        const uchar *m = inked.ptr<uchar>(y);
        for (int x = 0; x < line.box.width; ++x) {
            if (!m[x]) {
                for (int c = 0; c < 3; ++c)
                    channels[c].push_back(row[x][c]);
            }
        }
    }
    if (channels[0].empty())
        return boxed;
    const cv::Vec3b ground(upperMedian(channels[0]), upperMedian(channels[1]), upperMedian(channels[2]));
    const cv::Mat near = nearColour(colour(around), ground);
    cv::Mat labels;
    const std::vector<ConnectedComponents::Component> parts = ConnectedComponents::label(near, labels, 4);
    // The box's ground is the region with the most pixels among the letters.
    const cv::Rect among = line.box - around.tl();
    // The box's edge blends with what lies beyond it.
    const int blend = whole ? 2 : 0;
    const cv::Rect within(among.x + blend, among.y + blend, among.width - 2 * blend, among.height - 2 * blend);
    std::vector<int> counts(parts.size(), 0);
    for (int y = among.y; y < among.br().y; ++y) {
        const int *row = labels.ptr<int>(y);
        for (int x = among.x; x < among.br().x; ++x)
            ++counts[std::size_t(row[x])];
    }
    counts[0] = 0;
    const int part = int(std::max_element(counts.begin(), counts.end()) - counts.begin());
    if (part == 0)
        return boxed;
    const cv::Rect box = parts[std::size_t(part)].box;
    // Closed within reach (not the plate or the felt), round the line, and
    // not much taller than it.
    if (box.x == 0 || box.y == 0 || box.br().x == around.width || box.br().y == around.height
        || (box & within) != within || box.height > 2 * height || box.width <= box.height)
        return boxed;
    const cv::Mat region = labels(box) == part;
    // Letters set close to the box's top or foot (a pixel of padding) blend
    // into its edge there, so that its ground leaves a gap along that side
    // wherever a letter stands: the sides are judged on the ground with the
    // ink inside it, the box as it is drawn.
    const cv::Mat drawn = region | (ink.labels(box + around.tl()) != 0);
    auto straight = [&](bool rows) {
        const int length = rows ? box.height : box.width;
        const int inset = std::max(2, length / 5);
        int along = 0;
        for (int i = inset; i < length - inset; ++i) {
            const cv::Mat cut = rows ? drawn.row(i) : drawn.col(i);
            const int size = rows ? cut.cols : cut.rows;
            // Within a pixel or two of either side: a letter close to the
            // side blends into the ground between.
            bool start = false, end = false;
            for (int k = 0; k < std::min(3, size); ++k) {
                start = start || cut.at<uchar>(k) != 0;
                end = end || cut.at<uchar>(size - 1 - k) != 0;
            }
            along += start && end ? 1 : 0;
        }
        return 10 * along >= 7 * std::max(1, length - 2 * inset);
    };
    if (!straight(true) || !straight(false))
        return boxed;
    // The box's ground and its ink, on the crop at full detail.
    // The letters of a box that was the line are of the other ink.
    return readGroundInk(crop, grey, shrink, cv::Rect(box.tl() + around.tl(), box.size()), region, ground,
                         whole ? !line.light : line.light, line.glyphs.empty(), height, whole);
}

// Letters that differ from their ground in hue but hardly in lightness (olive
// digits on a green box) show no ink on grey, yet their edges are steps
// between neighbouring pixels that are large in colour and small on grey.
// The boxes of the clusters of such steps that are a letter high or more and
// at least as wide as high: where lines may lie that the grey copy hides.
// `steps` marks the steps.
std::vector<cv::Rect> colourOnlyLines(const cv::Mat &colour, const cv::Mat &grey, int least, cv::Mat &steps)
{
    const int step = 24;
    steps = cv::Mat(grey.size(), CV_8UC1, cv::Scalar(0));
    if (grey.rows < 2 || grey.cols < 2)
        return {};
    // Across and down: the largest step of a channel, the step of grey, and
    // where the one is large and the other a third of it or less.
    for (const bool across : {true, false}) {
        const cv::Rect from(0, 0, grey.cols - (across ? 1 : 0), grey.rows - (across ? 0 : 1));
        const cv::Rect to = from + cv::Point(across ? 1 : 0, across ? 0 : 1);
        cv::Mat colourStep, channels[3], largest, greyStep;
        cv::absdiff(colour(from), colour(to), colourStep);
        cv::split(colourStep, channels);
        cv::max(channels[0], channels[1], largest);
        cv::max(largest, channels[2], largest);
        cv::absdiff(grey(from), grey(to), greyStep);
        cv::Mat marked = steps(from);
        marked |= (largest >= step) & (greyStep * 3 <= largest);
    }
    const bool any = cv::countNonZero(steps) > 0;
    std::vector<cv::Rect> lines;
    if (!any)
        return lines;
    // Letters a few pixels apart join into one cluster. The clusters are
    // found on a copy half the size each way (a pixel of it marked where any
    // of its four is), at a quarter of the cost, and each is bounded by its
    // steps at full size.
    cv::Mat pooled;
    cv::resize(steps(cv::Rect(0, 0, steps.cols & ~1, steps.rows & ~1)), pooled, cv::Size(steps.cols / 2, steps.rows / 2), 0,
               0, cv::INTER_AREA);
    pooled = pooled > 0;
    cv::dilate(pooled, pooled, cv::Mat());
    cv::Mat labels;
    std::vector<cv::Rect> clusters;
    for (const ConnectedComponents::Component &part : ConnectedComponents::label(pooled, labels, 8)) {
        if (part.area == 0)
            continue;
        const cv::Rect around = cv::Rect(part.box.tl() * 2, part.box.size() * 2) & cv::Rect(0, 0, steps.cols, steps.rows);
        const cv::Rect box = cv::boundingRect(steps(around)) + around.tl();
        if (box.height >= least)
            clusters.push_back(box);
    }
    // A wider gap (the point of a monospaced amount) parts a line into
    // clusters side by side at one height, within half a letter's height.
    std::sort(clusters.begin(), clusters.end(), [](const cv::Rect &a, const cv::Rect &b) { return a.x < b.x; });
    for (const cv::Rect &cluster : clusters) {
        const auto before = std::find_if(lines.begin(), lines.end(), [&](const cv::Rect &line) {
            const int overlap = std::min(line.br().y, cluster.br().y) - std::max(line.y, cluster.y);
            const int larger = std::max(line.height, cluster.height);
            const int smaller = std::min(line.height, cluster.height);
            return 5 * overlap >= 4 * smaller && 4 * larger <= 5 * smaller && cluster.x - line.br().x <= larger / 2;
        });
        if (before != lines.end())
            *before |= cluster;
        else
            lines.push_back(cluster);
    }
    std::erase_if(lines, [](const cv::Rect &line) { return line.width < line.height; });
    return lines;
}

// What the search for text finds in a crop, at the size it searched at.
struct Search {
    int shrink = 1; // crop pixels per searched pixel, each way
    cv::Mat grey, colour; // the crop at that size
    InkMap light, dark;
    std::vector<Piece> glyphs;
    int typicalHeight = 0; // of the glyph-shaped pieces, before pictures are taken out
};

// The glyphs of a crop at the size given, and the ink they are made of.
Search searchAt(const cv::Mat &grey, const cv::Mat &colour, int shrink, const TextImagePreprocessor::Settings &settings)
{
    Search search;
    search.shrink = shrink;
    search.grey = grey;
    search.colour = colour;
    InkMap &light = search.light, &dark = search.dark;
    int &typicalHeight = search.typicalHeight;
    std::vector<Piece> &glyphs = search.glyphs;
    const MedianContrast wideContrast = MedianContrast::of(grey, settings.backgroundWindow, settings.minContrast);
    const MedianContrast nearContrast = MedianContrast::of(grey, settings.nearBackgroundWindow, settings.minContrast);
    light = findInk(grey, wideContrast, nearContrast, true, settings);
    dark = findInk(grey, wideContrast, nearContrast, false, settings);

    std::vector<Piece> candidates, leaning; // leaning: glyph-shaped, but part of a larger shape
    for (const InkMap *map : {&light, &dark}) {
        for (const Piece &piece : map->pieces) {
            if (isGlyph(piece, grey.size(), settings) && !isOutlineOrMesh(piece, map->labels) && !isDisc(piece, map->labels)
                && !isSolidShape(piece, map->labels))
                (partOfLargerShape(piece) ? leaning : candidates).push_back(piece);
        }
    }
    // Text is the bulk of the glyph-shaped pieces, and its lines are of a few
    // sizes at most: pieces far taller than the typical one are parts of
    // pictures (card edges, avatars). Unless they stand in a line of large
    // letters, a little taller than those ("$" before the digits of a stack
    // set larger than the name above it).
    std::vector<int> heights;
    for (const Piece &piece : candidates)
        heights.push_back(piece.box.height);
    if (!heights.empty()) {
        typicalHeight = upperMedian(heights);
        auto inLine = [&](const Piece &tall) {
            return std::any_of(candidates.begin(), candidates.end(), [&](const Piece &other) {
                const cv::Rect &p = tall.box, &q = other.box;
                const int overlap = std::min(p.br().y, q.br().y) - std::max(p.y, q.y);
                const int gap = std::max(p.x, q.x) - std::min(p.br().x, q.br().x);
                return &other != &tall && other.light == tall.light && q.height <= 2.2 * typicalHeight
                    && 1.6 * q.height >= p.height && overlap >= 0.8 * q.height && gap <= 0.5 * q.height;
            });
        };
        // Judged against all the candidates, so kept apart until every one is.
        std::vector<Piece> kept;
        for (const Piece &piece : candidates) {
            if (piece.box.height <= 2.2 * typicalHeight || inLine(piece))
                kept.push_back(piece);
        }
        candidates = std::move(kept);
    }
    // A letter that touches a comma beside it or a taller neighbour (the
    // shadowed "2" of "2,303", the "c" against the "ky" of "Lucky") makes a
    // taller shape with them than a letter alone, yet over its own columns
    // that shape spans a letter's height, and the letter stands in a row of
    // letters of its size, as a picture's part does not. (The dark ground
    // between light letters stands out among them too: it is no letter.)
    for (bool grew = true; grew;) {
        grew = false;
        std::erase_if(leaning, [&](const Piece &piece) {
            const int h = piece.box.height;
            if (piece.shapeHeightOver > 1.5 * h + 2)
                return false;
            const bool inRow = std::any_of(candidates.begin(), candidates.end(), [&](const Piece &other) {
                const cv::Rect &p = piece.box, &q = other.box;
                const int smaller = std::min(p.height, q.height), larger = std::max(p.height, q.height);
                const int overlap = std::min(p.br().y, q.br().y) - std::max(p.y, q.y);
                const int gap = std::max(p.x, q.x) - std::min(p.br().x, q.br().x);
                return other.light == piece.light && larger <= 1.45 * smaller && overlap >= 0.8 * smaller
                    && gap >= 0 && gap <= 0.5 * larger;
            });
            const bool amidOther = std::any_of(candidates.begin(), candidates.end(), [&](const Piece &other) {
                return other.light != piece.light && 4 * (other.box & piece.box).area() >= piece.box.area();
            });
            if (!inRow || amidOther)
                return false;
            candidates.push_back(piece);
            grew = true;
            return true;
        });
    }
    // A monospaced face marks its zero with a dot in the middle: a piece well
    // under half the height of the one around it, at its centre, is part of
    // that letter ("8.000"), not a letter inside a frame.
    std::erase_if(candidates, [&](const Piece &dot) { return marksZero(dot, candidates); });
    // A piece with a letter-sized piece of its own polarity inside is a frame
    // (a plate's rim, a card's edge): letters hold no letters. A run of touching
    // letters may hold the dot of an "i".
    std::vector<Piece> unframed;
    for (const Piece &piece : candidates) {
        const bool frame = std::any_of(candidates.begin(), candidates.end(), [&](const Piece &other) {
            return other.light == piece.light && contains(piece.box, other.box)
                && other.box.height >= 0.35 * piece.box.height;
        });
        if (!frame)
            unframed.push_back(piece);
    }
    // The hole of an "o" or a "4" is a glyph-sized piece of the other polarity
    // enclosed by the letter: it is part of the letter, not text of its own. A
    // letter is solid enough and not much taller than its hole, and it closes
    // round it; the rim of a plate near a letter does neither.
    // Letters drawn with an outline are the other way round: the outline
    // closes round the letter's face, and the face is the letter. Unlike a
    // hole, the face stands out from the ground beyond the outline (a hole is
    // that ground) and fills the pocket it lies in (a shadow's sliver in a
    // hole does not); and beside the outline's outer edge lies the ground,
    // nothing of the face's colour (the outline in the hole of an outlined
    // "0" lies within the face as a hole does, but that face has its outline
    // round it too).
    std::vector<char> hole(unframed.size(), 0), outline(unframed.size(), 0);
    std::vector<int> holeIn(unframed.size(), -1); // the piece that closes round a hole
    std::vector<int> lettersIn(unframed.size(), 0); // the tall pieces of strokes a piece closes round
    std::vector<int> faceIn(unframed.size(), -1);   // the piece that closes round a face
    std::vector<char> holed(unframed.size(), 0);    // closes round a piece that is no face
    // The ground of a box barely taller than its text (a stack's tab) stands
    // out as a stroke round the letters, and may close round the first of
    // them as a letter closes round its hole. But a letter holds no letter
    // of the other ink open to its outside: a piece that does is the ground.
    std::vector<signed char> ground(unframed.size(), -1);
    auto isGround = [&](std::size_t o) {
        if (ground[o] < 0) {
            const Piece &outer = unframed[o];
            const cv::Mat &outerLabels = (outer.light ? light : dark).labels;
            ground[o] = std::any_of(unframed.begin(), unframed.end(), [&](const Piece &inner) {
                return inner.light != outer.light && contains(outer.box, inner.box)
                    && 2 * inner.box.height >= outer.box.height
                    && !encloses(outer, outerLabels, inner, (inner.light ? light : dark).labels);
            });
        }
        return ground[o] != 0;
    };
    for (std::size_t i = 0; i < unframed.size(); ++i) {
        const Piece &piece = unframed[i];
        const cv::Mat &pieceLabels = (piece.light ? light : dark).labels;
        for (std::size_t o = 0; o < unframed.size(); ++o) {
            const Piece &other = unframed[o];
            const cv::Mat &otherLabels = (other.light ? light : dark).labels;
            int pocket = 0;
            if (other.light == piece.light || !contains(other.box, piece.box)
                || other.area < 0.18 * other.box.area() || other.box.height > 3.2 * piece.box.height
                || !encloses(other, otherLabels, piece, pieceLabels, &pocket))
                continue;
            // A thin face (strokes a pixel or two wide, in an outline about
            // as wide) fills less of its pocket, whose anti-aliased rim is
            // much of it: such a face is taken only in an outline that joins
            // a run of letters far wider than high, with nothing of its colour
            // beside it at all (the thin hole of a serif "0" lies in a letter,
            // or in two touching ones at most).
            const bool filled = 5 * piece.area >= 2 * pocket;
            bool face = filled || (4 * piece.area >= pocket && other.box.width >= 2 * other.box.height);
            if (face) {
                const cv::Vec3b inside = pieceColour(piece, pieceLabels, colour);
                const int fromGround = colourDistance(inside, groundColour(other.box, colour, otherLabels));
                // A letter's shadow that fills its hole ("O", "D" over a
                // dark offset copy) stands out from the ground as a face
                // does, but it runs on outside the letter, blended with the
                // ground at its edge: beside a lone letter, colours half-way
                // to the ground count. (Beyond a tight box round a line lies
                // the plate, which may be as near the letters' colour.)
                const int reach = other.box.width <= other.box.height ? fromGround / 2 : fromGround / 3;
                face = fromGround >= settings.minContrast
                    && shareBesideNear(other, otherLabels, piece.box, colour, inside, reach)
                        < (filled ? 0.1 : 0.02);
            }
            if (face) {
                outline[o] = 1;
                faceIn[i] = int(o);
            } else if (!isGround(o)) {
                holed[o] = 1;
                holeIn[i] = int(o);
                if (2 * piece.box.height >= other.box.height && 5 * piece.area < 3 * piece.box.area())
                    ++lettersIn[o];
            }
        }
    }
    // A box that fits a text closely may stand out as a stroke itself and
    // close round each letter, as a letter round its holes. But a hole is a
    // blob that fills most of its box, and a letter's holes are well under
    // its height: two or more pieces of strokes, each at least half the
    // piece's height, in a piece far wider than high, are letters in their
    // box, and the box is no letter.
    for (std::size_t o = 0; o < unframed.size(); ++o) {
        if (lettersIn[o] >= 2 && unframed[o].box.width >= 2 * unframed[o].box.height)
            outline[o] = 1;
    }
    // A letter's hole parted in two (a slashed or dotted zero, an "8") may
    // hold the letter's light shadow in one part, which then stands out from
    // the ground as a face does. But an outline round one letter closes round
    // its face alone: a piece no wider than high that also closes round a
    // plain hole is the letter, and the shadowed part is a hole as well.
    for (std::size_t i = 0; i < unframed.size(); ++i) {
        const int o = faceIn[i];
        if (o >= 0 && holed[std::size_t(o)] && unframed[std::size_t(o)].box.width <= unframed[std::size_t(o)].box.height) {
            outline[std::size_t(o)] = 0;
            holeIn[i] = o;
        }
    }
    // An outline round a run of letters closes round each of them, the thin
    // ones ("r" among "Shark") too, whose faces fill their pockets less: a
    // letter-sized piece in an outline of faces is a face as well. (A hole is
    // well under a letter's height.)
    for (std::size_t i = 0; i < unframed.size(); ++i) {
        hole[i] = holeIn[i] >= 0
            && !(outline[std::size_t(holeIn[i])] && unframed[i].box.height >= 0.6 * typicalHeight);
    }
    for (std::size_t i = 0; i < unframed.size(); ++i) {
        if (!hole[i] && !outline[i])
            glyphs.push_back(unframed[i]);
    }
    // Letters of a line stand side by side; letter-sized pieces that stand on
    // one another are the parts of a picture: the rings and stripes of a stack
    // of chips, an icon. (The dot of an "i" is far smaller than a letter, and
    // a comma, narrow and under half a letter's height, may stand right over
    // the letter of a line below: "9," over the "ky" of "lucky". Nor is a
    // plate's rounded corner a picture's part: as the edge of a shape wider
    // than the near window, it stands out from the felt beyond it but mostly
    // not from the plate right around it, while a chip's ring or an icon's
    // part stands out from both; it made one stack of itself and the first
    // or last letter next to it.)
    {
        auto mark = [&](const cv::Rect &box) {
            return box.height <= 0.5 * typicalHeight && box.width <= 0.35 * typicalHeight;
        };
        auto rim = [](const Piece &piece) { return 2 * piece.nearArea < piece.area; };
        // A letter whose neck is faint ("5", "3" in a small shadowed face)
        // comes as two pieces, one over the other, that together make one
        // letter's box: as tall as the letters beside it in its row, and no
        // wider than high. A picture's stacked parts make a taller shape, or
        // stand by no letter of their size. The lower piece takes in the
        // upper (whose ink the line then paints as a mark within its reach).
        for (bool merged = true; merged;) {
            merged = false;
            for (std::size_t a = 0; a < glyphs.size() && !merged; ++a) {
                for (std::size_t b = 0; b < glyphs.size() && !merged; ++b) {
                    const cv::Rect &p = glyphs[a].box, &q = glyphs[b].box;
                    if (a == b || glyphs[a].light != glyphs[b].light || p.y < q.y)
                        continue;
                    const int across = std::min(p.br().x, q.br().x) - std::max(p.x, q.x);
                    const int apart = p.y - q.br().y;
                    const cv::Rect joined = p | q;
                    if (across < 0.5 * std::min(p.width, q.width) || apart > 1 || joined.width > joined.height
                        || std::min(p.height, q.height) < settings.stackedShare * typicalHeight)
                        continue;
                    // Letters beside each other: at one height, close. The
                    // one beside the pair stands as tall; the next one on
                    // may be a small letter, or reach below the line. Two
                    // of them in a row beside the pair (a chip's side and
                    // its stacked stripes make one such pair and one
                    // neighbour only).
                    auto beside = [&](const Piece &other, const cv::Rect &of, double shared, double smaller) {
                        const cv::Rect &r = other.box;
                        const int overlap = std::min(r.br().y, of.br().y) - std::max(r.y, of.y);
                        const int gap = std::max(r.x, of.x) - std::min(r.br().x, of.br().x);
                        return &other != &glyphs[a] && &other != &glyphs[b] && other.light == glyphs[a].light
                            && r.height >= smaller * of.height && r.height <= 1.25 * of.height
                            && overlap >= shared * std::min(r.height, of.height) && gap >= 0 && gap <= 0.5 * of.height
                            && (r & joined).empty();
                    };
                    const bool inRow = std::any_of(glyphs.begin(), glyphs.end(), [&](const Piece &next) {
                        return beside(next, joined, 0.8, 0.8)
                            && std::any_of(glyphs.begin(), glyphs.end(), [&](const Piece &far) {
                                   return &far != &next && beside(far, next.box, 0.6, 0.6)
                                       && (far.box.x - next.box.x) * (next.box.x - joined.x) > 0;
                               });
                    });
                    if (!inRow)
                        continue;
                    glyphs[a].box = joined;
                    glyphs[a].area += glyphs[b].area;
                    glyphs.erase(glyphs.begin() + std::ptrdiff_t(b));
                    merged = true;
                }
            }
        }
        std::vector<char> stacked(glyphs.size(), 0);
        for (std::size_t a = 0; a < glyphs.size(); ++a) {
            for (std::size_t b = a + 1; b < glyphs.size(); ++b) {
                const cv::Rect &p = glyphs[a].box, &q = glyphs[b].box;
                if (glyphs[a].light != glyphs[b].light
                    || std::min(p.height, q.height) < settings.stackedShare * typicalHeight || mark(p) || mark(q)
                    || rim(glyphs[a]) || rim(glyphs[b]))
                    continue;
                const int across = std::min(p.br().x, q.br().x) - std::max(p.x, q.x);
                const int apart = std::max(p.y, q.y) - std::min(p.br().y, q.br().y);
                // Kerned letters ("Ti", "fi", "Vi") share columns too, but at one height.
                if (across >= 0.5 * std::min(p.width, q.width) && apart <= 0.1 * std::max(p.height, q.height)
                    && -apart <= 0.5 * std::min(p.height, q.height))
                    stacked[a] = stacked[b] = 1;
            }
        }
        // The picture's region: its stacked pieces, and whatever else of it
        // lies beside them (the side of a chip's ring) within a quarter of
        // its height, no taller than it.
        std::vector<std::pair<cv::Rect, bool>> pictures;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            if (!stacked[i])
                continue;
            const cv::Rect box = glyphs[i].box;
            auto joined = std::find_if(pictures.begin(), pictures.end(), [&](const auto &picture) {
                return picture.second == glyphs[i].light && (picture.first & box).area() > 0;
            });
            if (joined != pictures.end())
                joined->first |= box;
            else
                pictures.emplace_back(box, glyphs[i].light);
        }
        for (const auto &[region, light_] : pictures) {
            const int margin = std::max(2, region.height / 4);
            const cv::Rect near(region.x - margin, region.y - margin, region.width + 2 * margin, region.height + 2 * margin);
            for (std::size_t i = 0; i < glyphs.size(); ++i) {
                const cv::Rect &box = glyphs[i].box;
                if (glyphs[i].light == light_ && (box & near) == box && box.width <= region.height)
                    stacked[i] = 1;
            }
            InkMap &map = light_ ? light : dark;
            for (const Piece &piece : map.pieces) {
                if ((piece.box & near) == piece.box)
                    map.picture[std::size_t(piece.label)] = 1;
            }
        }
        std::vector<Piece> side;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            if (!stacked[i])
                side.push_back(glyphs[i]);
        }
        glyphs = std::move(side);
    }
    return search;
}

// The height of the typical piece that stands out as a stroke, lighter or
// darker than its surroundings: a guess at the glyphs' height from the
// top-hats alone, which cost a small part of the search.
int strokePieceHeight(const cv::Mat &grey, const TextImagePreprocessor::Settings &settings)
{
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(settings.strokeKernel, settings.strokeKernel));
    std::vector<int> heights;
    for (const int operation : {cv::MORPH_TOPHAT, cv::MORPH_BLACKHAT}) {
        cv::Mat strength, labels;
        cv::morphologyEx(grey, strength, operation, kernel);
        for (const ConnectedComponents::Component &piece :
             ConnectedComponents::label(strength >= settings.minContrast, labels, 8)) {
            if (piece.area > 0 && piece.box.height >= 3 && piece.box.width <= 8 * piece.box.height)
                heights.push_back(piece.box.height);
        }
    }
    if (heights.empty())
        return 0;
    return upperMedian(heights);
}

// The image at half its size, each pixel the mean of a square of four (a last
// odd row or column is left out, so that every pixel's square is whole).
// Halved before the conversion to grey, which costs more per pixel.
QImage halved(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const cv::Mat pixels(rgb.height(), rgb.width(), CV_8UC4, const_cast<uchar *>(rgb.constBits()),
                         std::size_t(rgb.bytesPerLine()));
    QImage half(rgb.width() / 2, rgb.height() / 2, QImage::Format_RGB32);
    cv::Mat halfPixels(half.height(), half.width(), CV_8UC4, half.bits(), std::size_t(half.bytesPerLine()));
    cv::resize(pixels(cv::Rect(0, 0, half.width() * 2, half.height() * 2)), halfPixels, halfPixels.size(), 0, 0,
               cv::INTER_AREA);
    return half;
}

// Whether glyphs of at least the height given stand three or more in a row, as
// the letters of a text do. A smaller copy whose typical piece is that tall may
// owe it to a picture (an avatar, a card, a plate's corner) while its letters
// have shrunk below the size they are found at: such a copy shows no row.
bool showsRowOfLetters(const std::vector<Piece> &glyphs, int least)
{
    return std::any_of(glyphs.begin(), glyphs.end(), [&](const Piece &piece) {
        const cv::Rect &p = piece.box;
        if (p.height < least)
            return false;
        const auto inRow = std::count_if(glyphs.begin(), glyphs.end(), [&](const Piece &other) {
            const cv::Rect &q = other.box;
            const int smaller = std::min(p.height, q.height), larger = std::max(p.height, q.height);
            const int overlap = std::min(p.br().y, q.br().y) - std::max(p.y, q.y);
            const int apart = std::max(p.x, q.x) - std::min(p.br().x, q.br().x);
            return other.light == piece.light && larger <= 1.6 * smaller && overlap >= 0.5 * smaller
                && apart <= 3 * p.height;
        });
        return inRow >= 3;
    });
}

// The windows and thresholds are sized for glyphs of about a dozen pixels, and
// the filters cost in proportion to the crop's area: a wide display draws text
// twice as tall, on four times the pixels. So text that is still tall enough
// on a half-size copy is searched for there, at a quarter of the cost (or on
// a quarter-size copy, and so on). Whether it is tall enough is known only once
// its glyphs are found: a quick guess from the top-hats spares small text the
// search at half size, and the search's own typical glyph decides.
Search searchText(const QImage &image, const TextImagePreprocessor::Settings &settings)
{
    std::optional<Search> found;
    QImage larger = image;
    const int least = settings.halvedGlyphHeight;
    for (int shrink = 2; image.height() / shrink >= least && image.width() / shrink >= least; shrink *= 2) {
        const QImage half = halved(larger);
        const cv::Mat grey = TextImagePreprocessor::toGrey(half);
        if (strokePieceHeight(grey, settings) < least)
            break;
        Search smaller = searchAt(grey, toColour(half), shrink, settings);
        if (smaller.typicalHeight < least || !showsRowOfLetters(smaller.glyphs, least))
            break;
        found = std::move(smaller);
        larger = half;
        if (found->typicalHeight < 2 * least)
            break;
    }
    return found ? std::move(*found) : searchAt(TextImagePreprocessor::toGrey(image), toColour(image), 1, settings);
}

} // namespace

cv::Mat TextImagePreprocessor::toGrey(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat wrapped(grey.height(), grey.width(), CV_8UC1, const_cast<uchar *>(grey.constBits()),
                    std::size_t(grey.bytesPerLine()));
    return wrapped.clone();
}

TextImagePreprocessor::Prepared TextImagePreprocessor::prepare(const QImage &image, const Settings &settings)
{
    Prepared prepared;
    if (image.isNull())
        return prepared;
    Search search = searchText(image, settings);
    prepared.shrink = search.shrink;
    const cv::Mat &grey = search.grey, &colour = search.colour;
    InkMap &light = search.light, &dark = search.dark;
    std::vector<Piece> &glyphs = search.glyphs;
    const int typicalHeight = search.typicalHeight;
    std::vector<Line> lines = groupLines(glyphs, light, dark, colour);
    // Judged with every line's glyphs known, so that none takes another's.
    {
        std::vector<char> lightGlyph(light.pieces.size() + 1, 0), darkGlyph(dark.pieces.size() + 1, 0);
        for (const Piece &piece : glyphs)
            (piece.light ? lightGlyph : darkGlyph)[std::size_t(piece.label)] = 1;
        for (Line &line : lines)
            continueIntoFainterInk(line, glyphs, line.light ? light : dark, line.light ? dark : light,
                                   line.light ? lightGlyph : darkGlyph, colour, settings);
    }
    // A line of its own is not painted into its neighbour's (the "1" of a bet
    // "10" into the chips beside it); a lone mark (a comma, a point) is.
    for (const Line &line : lines) {
        for (int g : line.glyphs) {
            const Piece &piece = glyphs[std::size_t(g)];
            if (line.glyphs.size() >= 2)
                (piece.light ? light : dark).glyph[std::size_t(piece.label)] = 1;
        }
    }
    // A lone piece well under the size of the text around it is a bit of a
    // picture (an avatar's shoulder, a chip's stripe), not a one-letter text.
    // Nor is a lone piece that the crop's edge cuts: the corner of a shape
    // beyond the crop (the table's rail beside an empty seat reads as "4").
    // So is a short text that the crop's side cuts (a neighbour's bet "35"
    // of which the crop holds a part): it lies mostly beyond the crop.
    const cv::Rect inner(1, 1, grey.cols - 2, grey.rows - 2);
    std::erase_if(lines, [&](const Line &line) {
        if (line.glyphs.size() <= 3 && (line.box.x < inner.x || line.box.br().x > inner.br().x))
            return true;
        if (line.glyphs.size() != 1)
            return false;
        const cv::Rect &box = glyphs[std::size_t(line.glyphs.front())].box;
        return box.height < 0.6 * typicalHeight || (box & inner) != box;
    });
    // Light letters edged in dark (or dark ones in a light halo) make two
    // lines: the letters' faces, and their edge, which wraps the faces' line
    // closely on every side. Read, the edge is hollow letters: it is no text
    // of its own.
    {
        std::vector<Line> kept;
        for (const Line &line : lines) {
            const bool edge = std::any_of(lines.begin(), lines.end(), [&](const Line &face) {
                if (face.light == line.light || face.glyphs.size() < 2)
                    return false;
                const int reach = std::max(2, lineHeight(face, glyphs) / 4);
                const cv::Rect close(face.box.x - reach, face.box.y - reach, face.box.width + 2 * reach,
                                     face.box.height + 2 * reach);
                return (face.box & line.box) == face.box && (line.box & close) == line.box;
            });
            if (!edge)
                kept.push_back(line);
        }
        lines = std::move(kept);
    }
    // Reading order: rows from the top, each row from the left.
    std::sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
        const int overlap = std::min(a.box.br().y, b.box.br().y) - std::max(a.box.y, b.box.y);
        if (overlap >= 0.5 * std::min(a.box.height, b.box.height))
            return a.box.x < b.box.x;
        return a.box.y < b.box.y;
    });

    cv::Mat smoothed;
    cv::GaussianBlur(colour, smoothed, cv::Size(3, 3), 0);
    std::vector<GroundFill> groundFills;
    prepared.page = cv::Mat(image.height(), image.width(), CV_8UC1, cv::Scalar(255));
    std::vector<Line> unplaced; // lines of two or more glyphs, or of one wide piece, on no wide ground
    std::vector<cv::Rect> placed; // where each prepared line lies, in crop pixels
    auto toText = [&](const cv::Mat &painted, const cv::Rect &reach, double glyph, int pieces) {
        TextLine text;
        text.origin = cv::Point2d(reach.x, reach.y);
        text.scale = std::clamp(settings.targetGlyphHeight / glyph, settings.minScale, settings.maxScale);
        cv::Mat scaled;
        if (std::abs(text.scale - 1) > 0.01) {
            cv::resize(painted, scaled, cv::Size(), text.scale, text.scale,
                       text.scale > 1 ? cv::INTER_CUBIC : cv::INTER_AREA);
        } else {
            text.scale = 1;
            scaled = painted;
        }
        cv::copyMakeBorder(scaled, text.image, settings.margin, settings.margin, settings.margin, settings.margin,
                           cv::BORDER_CONSTANT, cv::Scalar(255));
        text.margin = settings.margin;
        text.pieces = pieces;
        return text;
    };
    auto place = [&](const cv::Mat &painted, const cv::Rect &reach, double glyph, int pieces,
                     std::size_t at) -> TextLine & {
        cv::Mat onPage = prepared.page(reach);
        cv::min(onPage, painted, onPage);
        prepared.lines.insert(prepared.lines.begin() + std::ptrdiff_t(at), toText(painted, reach, glyph, pieces));
        placed.insert(placed.begin() + std::ptrdiff_t(at), reach);
        return prepared.lines[at];
    };
    for (std::size_t index = 0; index < lines.size(); ++index) {
        Line line = lines[index];
        const InkMap &same = line.light ? light : dark;
        const InkMap &other = line.light ? dark : light;
        bool boxed = false;
        if (!onWideGround(smoothed, line, glyphs, medianHeight(line, glyphs), same, other, groundFills, &boxed)) {
            // A short text may have taken in a picture's part beside it (a
            // chip's ring before a bet "2"): without its first or its last
            // glyph it stands on its ground alone.
            // A longer one may be two texts on grounds of about the same
            // colour that the line took for one (a name on a dark plate and a
            // bet on the dark felt beside it): its two sides of its widest
            // gap are tried on their own.
            if (line.glyphs.size() > 3) {
                if (auto sides = splitAtWidestGap(line, glyphs))
                    lines.insert(lines.begin() + std::ptrdiff_t(index) + 1, {sides->first, sides->second});
                else
                    unplaced.push_back(line);
                continue;
            }
            if (line.glyphs.size() < 2) {
                const cv::Rect &box = glyphs[std::size_t(line.glyphs.front())].box;
                if (box.width >= 2 * box.height)
                    unplaced.push_back(line);
                continue;
            }
            std::optional<Line> trimmed;
            for (const bool first : {true, false}) {
                const auto end = std::min_element(line.glyphs.begin(), line.glyphs.end(), [&](int a, int b) {
                    const int ax = glyphs[std::size_t(a)].box.x, bx = glyphs[std::size_t(b)].box.x;
                    return first ? ax < bx : ax > bx;
                });
                Line rest{cv::Rect(), line.light, {}};
                for (auto g = line.glyphs.begin(); g != line.glyphs.end(); ++g) {
                    if (g == end)
                        continue;
                    rest.box = rest.glyphs.empty() ? glyphs[std::size_t(*g)].box : rest.box | glyphs[std::size_t(*g)].box;
                    rest.glyphs.push_back(*g);
                }
                const bool big = rest.glyphs.size() >= 2
                    || glyphs[std::size_t(rest.glyphs.front())].box.height >= 0.6 * typicalHeight;
                if (big && onWideGround(smoothed, rest, glyphs, medianHeight(rest, glyphs), same, other, groundFills, &boxed)) {
                    trimmed = std::move(rest);
                    break;
                }
            }
            if (!trimmed) {
                unplaced.push_back(line);
                continue;
            }
            line = std::move(*trimmed);
        }
        // A lone piece wider than high on wide ground may be a close box that
        // stands out whole, its letters holes in it: painted, it is a bar
        // that reads as nothing. (A box round two digits is about half as
        // wide again as high.)
        if (line.glyphs.size() == 1 && 2 * line.box.width >= 3 * line.box.height) {
            const BoxedLine boxed = readInCloseBox(colour, grey, image, search.shrink, line, glyphs,
                                                   medianHeight(line, glyphs), line.light ? light : dark);
            if (!boxed.painted.empty()) {
                place(boxed.painted, boxed.reach, boxed.glyph, boxed.pieces, prepared.lines.size());
                continue;
            }
        }
        const Line sided = line;
        line = withoutBoxSides(line, glyphs, line.light ? light : dark, colour);
        // A line in a close box may have lost a letter at its end: where the
        // box's edge lies a pixel or two away, the windows that find ink take
        // the ground beyond the box for the letter's ("41.56" read "15").
        // Read against the box's own ground, the box showing more letters
        // than the line holds gives the line.
        // The box's ground is looked for in the crop's own colours first, then
        // in the smoothed copy, where a box's speckled edge is one colour.
        if (boxed && line.glyphs.size() >= 2) {
            const int median = medianHeight(line, glyphs);
            int tall = 0;
            for (int g : line.glyphs)
                tall += glyphs[std::size_t(g)].box.height >= 0.5 * median ? 1 : 0;
            bool read = false;
            for (const cv::Mat *from : std::array<const cv::Mat *, 2>{&colour, &smoothed}) {
                const BoxedLine whole =
                    readInCloseBox(*from, grey, image, search.shrink, line, glyphs, median, line.light ? light : dark);
                if (!whole.painted.empty() && whole.pieces > tall) {
                    place(whole.painted, whole.reach, whole.glyph, whole.pieces, prepared.lines.size());
                    read = true;
                    break;
                }
            }
            if (read)
                continue;
        }
        const int height = lineHeight(line, glyphs);
        cv::Rect reach;
        // Two pieces in a close box may be the runs of an outlined word
        // over face-up cards, whose faces wrap it as a box does: their
        // ground is no box's.
        const cv::Mat painted = paintLine(grey, image, search.shrink, line.light ? light : dark, line, glyphs, height,
                                          reach, boxed && line.glyphs.size() >= 3);
        if (painted.empty())
            continue;
        // A box's side left out of the line may stand close enough to its
        // end letter that the letter's edges take it in: what lies from the
        // side outward is the box's. (Not from half-way: a mark the line did
        // not take in may stand between, such as a digit the windows found
        // only in part.)
        for (const int g : sided.glyphs) {
            if (std::find(line.glyphs.begin(), line.glyphs.end(), g) != line.glyphs.end())
                continue;
            const cv::Rect &bar = glyphs[std::size_t(g)].box;
            const bool before = bar.x < line.box.x;
            const int cut = (before ? bar.br().x : bar.x) * search.shrink - reach.x;
            const cv::Rect outward =
                (before ? cv::Rect(0, 0, cut, painted.rows) : cv::Rect(cut, 0, painted.cols - cut, painted.rows))
                & cv::Rect(0, 0, painted.cols, painted.rows);
            if (!outward.empty())
                painted(outward).setTo(255);
        }
        const double glyph = glyphHeight(line, glyphs, search.shrink, painted, reach.tl());
        TextLine &text = place(painted, reach, glyph, int(line.glyphs.size()), prepared.lines.size());
        if (const double at = inkBreak(line, glyphs, line.light ? light : dark, colour); at >= 0)
            text.inkBreak = at * search.shrink;
        if (line.glyphs.size() >= 2) {
            const BoxedLine inBox = readInCloseBox(colour, grey, image, search.shrink, line, glyphs,
                                                   medianHeight(line, glyphs), line.light ? light : dark);
            if (!inBox.painted.empty())
                text.inBox = std::make_shared<const TextLine>(
                    toText(inBox.painted, inBox.reach, inBox.glyph, inBox.pieces));
        }
    }
    // A line on no wide ground that no other line's ink covers is read in
    // its close box, if it lies in one, at its place in reading order. A
    // neighbour's margin reaching over its edge covers none of its ink: the
    // digits after a monospaced point ("12" of "104.12") stand that close to
    // the digits before it, which were read alone.
    auto covered = [&](const cv::Rect &box) {
        const cv::Rect where(box.tl() * search.shrink, box.size() * search.shrink);
        return std::any_of(placed.begin(), placed.end(),
                           [&](const cv::Rect &reach) { return 2 * (reach & where).area() > where.area(); });
    };
    auto placeInOrder = [&](const BoxedLine &boxed) {
        std::size_t at = 0;
        while (at < placed.size()) {
            const cv::Rect &a = placed[at], &b = boxed.reach;
            const int overlap = std::min(a.br().y, b.br().y) - std::max(a.y, b.y);
            if (overlap >= 0.5 * std::min(a.height, b.height) ? a.x > b.x : a.y > b.y)
                break;
            ++at;
        }
        place(boxed.painted, boxed.reach, boxed.glyph, boxed.pieces, at);
    };
    for (const Line &line : unplaced) {
        const int height = medianHeight(line, glyphs);
        if (covered(line.box))
            continue;
        const BoxedLine boxed =
            readInCloseBox(colour, grey, image, search.shrink, line, glyphs, height, line.light ? light : dark);
        if (!boxed.painted.empty())
            placeInOrder(boxed);
    }
    // Where the grey copy hides a line that its colours show, the line is
    // read from its colours in its close box, if it lies in one, or else on
    // the ground round it, the plate's or the felt's.
    cv::Mat steps;
    for (const cv::Rect &box : colourOnlyLines(colour, grey, settings.minGlyphHeight, steps)) {
        if (covered(box))
            continue;
        BoxedLine boxed =
            readInCloseBox(colour, grey, image, search.shrink, Line{box, false, {}}, glyphs, box.height, dark);
        // There it must show no ink on grey at all, and three letters or
        // more: the stripes of a chip or the rank of a card beside a bet
        // differ from the felt in colour too, and a few show little ink.
        const bool shown = 20 * cv::countNonZero((light.labels(box) != 0) | (dark.labels(box) != 0)) > box.area();
        if (boxed.painted.empty() && !shown) {
            const int margin = std::max(2, box.height / 3);
            const cv::Rect reach =
                cv::Rect(box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin)
                & cv::Rect(0, 0, grey.cols, grey.rows);
            const cv::Vec3b ground = groundColour(box, colour, steps);
            boxed = readGroundInk(image, grey, search.shrink, reach, nearColour(colour(reach), ground), ground, false,
                                  true, box.height, false);
            if (boxed.pieces < 3)
                boxed = BoxedLine{};
        }
        if (!boxed.painted.empty())
            placeInOrder(boxed);
    }
    return prepared;
}

} // namespace quorvel
