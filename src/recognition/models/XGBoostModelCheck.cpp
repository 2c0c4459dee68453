/*
 * Parses an XGBoost model document, checks it from the learner down to single tree nodes and
 * category slices, and returns the parsed value as JSON text. validatedJson calls checkLearner,
 * which works out the feature and output group counts; checkTrees and checkTree then hold indexes
 * against those numbers. The small accessors fetch and refuse in one step, so the code after them
 * can rely on the type and length they promise. A failed check throws Refusal from whatever depth
 * it occurs at, and validatedJson turns it into an error value. UBJSON input passes through
 * ValueCounter before a document is built from it.
 */
#include "recognition/models/XGBoostModelCheck.h"

#include "common/Json.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <limits>
#include <vector>

namespace quorvel::XGBoostModelCheck {

namespace {

using Json = nlohmann::json;

// Bounds the class count and the target count alike, and with them the number of output groups.
constexpr qint64 kMaxClasses = 10000;
constexpr qint64 kMaxFeatures = 100000;
// 16,777,216. It limits the nodes of one tree, and also the tree count and the parallel tree
// count.
constexpr qint64 kMaxNodes = 1 << 24;
// Categories are small integer codes; XGBoost sizes a bit set by the largest.
constexpr qint64 kMaxCategory = 1 << 16;

// Carries the reason up to validatedJson. It does not derive from std::exception, so a handler for
// that type would not catch it; the checks must run inside validatedJson's try block.
struct Refusal {
    QString reason;
};

// Never returns, which is why callers go on to use an iterator or a number without an else branch.
[[noreturn]] void refuse(const QString &why) { throw Refusal{why}; }

// Counts the values of a document without keeping them. UBJSON containers can
// declare a count of values that take no bytes at all ("[$Z#L…": two billion
// nulls in fourteen bytes), which a reader would build for minutes; every value
// of a real model takes at least a byte of the file.
//
// It also stops at the nesting bound of every outside document: UBJSON is read
// by recursion, one level per container, so a file of nothing but array
// markers would otherwise run the reader off the stack before anything is built.
class ValueCounter : public nlohmann::json_sax<Json> {
public:
    // The limit is inclusive: with a limit of 78, the 78th value is accepted and the 79th stops
    // the reader.
    explicit ValueCounter(std::size_t limit) : m_limit(limit) {}

    bool null() override { return count(); }
    bool boolean(bool) override { return count(); }
    bool number_integer(number_integer_t) override { return count(); }
    bool number_unsigned(number_unsigned_t) override { return count(); }
    bool number_float(number_float_t, const string_t &) override { return count(); }
    bool string(string_t &) override { return count(); }
    bool binary(binary_t &) override { return count(); }
    bool start_object(std::size_t) override { return enter(); }
    // A key is not counted by itself; the value that follows it is.
    bool key(string_t &) override { return true; }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t) override { return enter(); }
    bool end_array() override { return leave(); }
    // Stops at a syntax error without recording it. exceeded() and tooDeep() then both stay false,
    // and the real parser is left to report the broken file.
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override { return false; }

    bool exceeded() const { return m_count > m_limit; }
    // Still true after the reader has stopped: the enter() that went past the bound returned
    // false, so no leave() lowers the depth again. quorvel::Json is written out because plain Json
    // means the nlohmann type here.
    bool tooDeep() const { return m_depth > quorvel::Json::kMaxDepth; }

private:
    // Returning false tells the nlohmann reader to stop at once, so a huge declared count costs no
    // more than the limit's worth of steps.
    bool count() { return ++m_count <= m_limit; }
    // A container counts as one value itself, besides the values inside it. The depth is tested
    // first, so a container that is too deep is not counted.
    bool enter() { return ++m_depth <= quorvel::Json::kMaxDepth && count(); }
    bool leave()
    {
        --m_depth;
        return true;
    }

    std::size_t m_count = 0;
    int m_depth = 0;
    std::size_t m_limit;
};

// Fetches a required member. The reference points into the parsed document, which validatedJson
// keeps alive for the whole check; `where` only names the object in the message.
const Json &member(const Json &object, const char *key, const QString &where)
{
    if (!object.is_object())
        refuse(QStringLiteral("%1 is not an object.").arg(where));
    const auto it = object.find(key);
    if (it == object.end())
        refuse(QStringLiteral("%1 has no \"%2\".").arg(where, QLatin1String(key)));
    return *it;
}

// Gives null for an absent key. It has no type check of its own; callers have already fetched a
// required member from the same object, which proves that it is one.
const Json *optionalMember(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Returns a reference to the stored list, so even long node arrays are not copied here.
const Json::array_t &arrayOf(const Json &value, const QString &what)
{
    if (!value.is_array())
        refuse(QStringLiteral("%1 is not a list.").arg(what));
    return value.get_ref<const Json::array_t &>();
}

// XGBoost writes its parameters as texts ("num_class": "3"); numbers are taken too.
qint64 integerParameter(const Json &value, const QString &what, qint64 lowest, qint64 highest)
{
    qint64 number = 0;
    // nlohmann's is_number_integer() is true for unsigned numbers as well, so those are excluded
    // here and handled in the next branch.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        number = value.get<qint64>();
    } else if (value.is_number_unsigned()) {
        // Compared before the conversion, because a value above the qint64 maximum would turn
        // negative when cast. `highest` must not be negative for this comparison to hold.
        if (value.get<quint64>() > quint64(highest))
            refuse(QStringLiteral("%1 is out of range.").arg(what));
        number = qint64(value.get<quint64>());
    } else if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        // The whole text has to be used up: "3" gives 3, while "3x", "3 " and an empty text are
        // refused. Numbers too large for qint64 come back as an error as well.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error != std::errc() || end != text.data() + text.size())
            refuse(QStringLiteral("%1 is not a whole number.").arg(what));
    } else {
        refuse(QStringLiteral("%1 is not a whole number.").arg(what));
    }
    if (number < lowest || number > highest)
        refuse(QStringLiteral("%1 is out of range (%2).").arg(what).arg(number));
    return number;
}

// Stricter than integerParameter: texts and fractions such as 3.0 give no value, and neither does
// an unsigned number above the qint64 maximum.
std::optional<qint64> integerElement(const Json &value)
{
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_unsigned() && value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max()))
        return qint64(value.get<quint64>());
    return std::nullopt;
}

// A list of whole numbers; a list of `count` when count ≥ 0.
std::vector<qint64> integers(const Json &value, const QString &what, qint64 count = -1)
{
    const Json::array_t &array = arrayOf(value, what);
    // Comparing the length first lets callers index the result up to `count` without further
    // tests.
    if (count >= 0 && qint64(array.size()) != count)
        refuse(QStringLiteral("%1 has %2 entries, not %3.").arg(what).arg(array.size()).arg(count));
    std::vector<qint64> out;
    out.reserve(array.size());
    for (const Json &element : array) {
        const std::optional<qint64> number = integerElement(element);
        if (!number)
            refuse(QStringLiteral("%1 holds something that is not a whole number.").arg(what));
        out.push_back(*number);
    }
    return out;
}

// For arrays that hold no node or feature index: the number of entries must match the node count,
// but the entries themselves are not looked at.
void expectLength(const Json &tree, const char *key, qint64 count, const QString &where)
{
    const Json::array_t &array = arrayOf(member(tree, key, where), where + QLatin1Char('.') + QLatin1String(key));
    if (qint64(array.size()) != count)
        refuse(QStringLiteral("%1.%2 has %3 entries, not %4.")
                   .arg(where, QLatin1String(key))
                   .arg(array.size())
                   .arg(count));
}

// Checks one tree in stages that build on each other: array lengths first, then the indexes of
// each node, then the walk from the root, and last the category lists. The walk indexes by child
// numbers without testing them, so it has to stay behind the loop that does.
void checkTree(const Json &tree, qint64 index, qint64 features)
{
    const QString where = QStringLiteral("tree %1").arg(index);
    const Json &param = member(tree, "tree_param", where);
    const qint64 nodes = integerParameter(member(param, "num_nodes", where), where + QStringLiteral(" node count"), 1,
                                          kMaxNodes);
    // Accepts 0 or 1 where the size is given, so a tree with larger leaf vectors is refused; the
    // arrays below are held to one entry per node.
    if (const Json *leafVector = optionalMember(param, "size_leaf_vector"))
        integerParameter(*leafVector, where + QStringLiteral(" leaf size"), 0, 1);
    // The id must equal the tree's position in the list, so trees that are reordered or repeated
    // are refused.
    if (const std::optional<qint64> id = integerElement(member(tree, "id", where)); !id || *id != index)
        refuse(QStringLiteral("%1 has the id of another tree.").arg(where));

    const std::vector<qint64> left = integers(member(tree, "left_children", where), where + QStringLiteral(" children"), nodes);
    const std::vector<qint64> right = integers(member(tree, "right_children", where), where + QStringLiteral(" children"), nodes);
    const std::vector<qint64> parents = integers(member(tree, "parents", where), where + QStringLiteral(" parents"), nodes);
    const std::vector<qint64> splits =
        integers(member(tree, "split_indices", where), where + QStringLiteral(" split features"), nodes);
    for (const char *key : {"split_conditions", "default_left", "loss_changes", "sum_hessian", "base_weights"})
        expectLength(tree, key, nodes, where);

    // Without a "split_type" list, each node keeps type 0; only type 1 is treated as categorical
    // below.
    std::vector<qint64> splitTypes(size_t(nodes), 0);
    if (const Json *types = optionalMember(tree, "split_type"))
        splitTypes = integers(*types, where + QStringLiteral(" split types"), nodes);

    for (qint64 i = 0; i < nodes; ++i) {
        const auto at = size_t(i);
        // Node 0 is the root and has no parent, so its entry may be any whole number.
        if (i > 0 && (parents[at] < 0 || parents[at] >= nodes))
            refuse(QStringLiteral("%1: node %2 has a parent outside the tree.").arg(where).arg(i));
        // A left child of -1 marks a leaf. The right child must then be -1 too, and the split
        // feature and split type of a leaf are not checked.
        if (left[at] == -1) {
            if (right[at] != -1)
                refuse(QStringLiteral("%1: node %2 has one child.").arg(where).arg(i));
            continue;
        }
        // 0 is refused along with negative numbers, since no node may have the root as its child.
        // In a tree of 3 nodes, children 1 and 2 pass, while 1 and 3, or 1 and 1, do not.
        if (left[at] <= 0 || left[at] >= nodes || right[at] <= 0 || right[at] >= nodes || left[at] == right[at])
            refuse(QStringLiteral("%1: node %2 has a child outside the tree.").arg(where).arg(i));
        if (splits[at] < 0 || splits[at] >= features)
            refuse(QStringLiteral("%1: node %2 splits on feature %3 of %4.").arg(where).arg(i).arg(splits[at]).arg(features));
        if (splitTypes[at] != 0 && splitTypes[at] != 1)
            refuse(QStringLiteral("%1: node %2 has an unknown kind of split.").arg(where).arg(i));
    }

    // Prediction walks from the root to a leaf; a node reached twice means a
    // loop (a walk that never ends) or a shared branch.
    std::vector<bool> seen(size_t(nodes), false);
    // An explicit stack instead of recursion, so a long chain of nodes cannot exhaust the call
    // stack. With left {1, -1, -1} and right {2, -1, -1} the nodes are taken in the order 0, 2, 1.
    std::vector<qint64> pending{0};
    while (!pending.empty()) {
        const qint64 node = pending.back();
        pending.pop_back();
        // This test also bounds the loop: a node adds its children only on its first visit. If
        // node 1 had children 2 and 3 while node 2 was also a child of the root, node 2 would be
        // refused here. Nodes that the walk never reaches are not refused.
        if (seen[size_t(node)])
            refuse(QStringLiteral("%1 is not a tree: node %2 is reached twice.").arg(where).arg(node));
        seen[size_t(node)] = true;
        if (left[size_t(node)] != -1) {
            pending.push_back(left[size_t(node)]);
            pending.push_back(right[size_t(node)]);
        }
    }

    // Categorical splits: each names its categories by a slice of one list.
    const Json *categoryNodes = optionalMember(tree, "categories_nodes");
    // Counts each node of type 1, leaves included, so a leaf marked categorical needs a category
    // slice too.
    const qint64 categorical = qint64(std::count(splitTypes.begin(), splitTypes.end(), 1));
    // A tree without "categories_nodes" is fine as long as nothing in it is categorical. Once the
    // key is present, the other three category lists are required, even if empty.
    if (!categoryNodes) {
        if (categorical > 0)
            refuse(QStringLiteral("%1 has categorical splits without categories.").arg(where));
        return;
    }
    // Entry k of the three lists belongs together: the owning node, the start of its slice and the
    // slice's length. The length of this list therefore sets the length the next two must have.
    const std::vector<qint64> owners = integers(*categoryNodes, where + QStringLiteral(" categorical nodes"));
    const qint64 slices = qint64(owners.size());
    const std::vector<qint64> segments =
        integers(member(tree, "categories_segments", where), where + QStringLiteral(" category slices"), slices);
    const std::vector<qint64> sizes =
        integers(member(tree, "categories_sizes", where), where + QStringLiteral(" category slices"), slices);
    const std::vector<qint64> categories = integers(member(tree, "categories", where), where + QStringLiteral(" categories"));
    // Equal counts, together with the loop's refusal of repeated or non-categorical owners, mean
    // that each categorical node has exactly one slice.
    if (slices != categorical)
        refuse(QStringLiteral("%1 lists categories for %2 nodes but has %3 categorical splits.")
                   .arg(where)
                   .arg(slices)
                   .arg(categorical));
    std::vector<bool> listed(size_t(nodes), false);
    for (qint64 k = 0; k < slices; ++k) {
        const auto at = size_t(k);
        // The range tests come first, because the owner is then used as an index into splitTypes
        // and listed.
        if (owners[at] < 0 || owners[at] >= nodes || splitTypes[size_t(owners[at])] != 1 || listed[size_t(owners[at])])
            refuse(QStringLiteral("%1 lists categories for a node that has no categorical split.").arg(where));
        listed[size_t(owners[at])] = true;
        // Subtracting avoids the overflow that start plus length could cause with huge numbers.
        // With 5 categories, a slice starting at 3 may have length 2, since 5 - 3 = 2, but not 3.
        // An empty slice may start at 5, the very end.
        if (segments[at] < 0 || sizes[at] < 0 || segments[at] > qint64(categories.size())
            || sizes[at] > qint64(categories.size()) - segments[at])
            refuse(QStringLiteral("%1 has a category slice outside its category list.").arg(where));
    }
    for (qint64 category : categories)
        if (category < 0 || category >= kMaxCategory)
            refuse(QStringLiteral("%1 has a category code out of range (%2).").arg(where).arg(category));
}

// "gbtree" (and the trees inside "dart"); returns the number of trees.
qint64 checkTrees(const Json &booster, qint64 groups, qint64 features)
{
    const QString where = QStringLiteral("the tree booster");
    const Json &model = member(booster, "model", where);
    const Json::array_t &trees = arrayOf(member(model, "trees", where), QStringLiteral("the trees"));
    const qint64 count = qint64(trees.size());
    const Json &param = member(model, "gbtree_model_param", where);
    // The stored count must agree with the length of the list, since the document gives the same
    // number in both places.
    if (integerParameter(member(param, "num_trees", where), QStringLiteral("the tree count"), 0, kMaxNodes) != count)
        refuse(QStringLiteral("the tree count does not match the trees."));
    if (const Json *parallel = optionalMember(param, "num_parallel_tree"))
        integerParameter(*parallel, QStringLiteral("the parallel tree count"), 1, kMaxNodes);
    // One output group per tree. With 3 groups the valid entries are 0, 1 and 2.
    const std::vector<qint64> groupOfTree = integers(member(model, "tree_info", where), QStringLiteral("tree_info"), count);
    for (qint64 i = 0; i < count; ++i)
        if (groupOfTree[size_t(i)] < 0 || groupOfTree[size_t(i)] >= groups)
            refuse(QStringLiteral("tree_info[%1] is %2, but the model has %3 output groups.")
                       .arg(i)
                       .arg(groupOfTree[size_t(i)])
                       .arg(groups));
    for (qint64 i = 0; i < count; ++i)
        checkTree(trees[size_t(i)], i, features);
    return count;
}

// Reads the counts first, because the feature lists, the trees and the linear weights are all
// measured against them. The booster's name then decides which layout is expected.
void checkLearner(const Json &learner)
{
    const QString where = QStringLiteral("the learner");
    const Json &param = member(learner, "learner_model_param", where);
    const qint64 classes =
        integerParameter(member(param, "num_class", where), QStringLiteral("the class count"), 0, kMaxClasses);
    const qint64 features =
        integerParameter(member(param, "num_feature", where), QStringLiteral("the feature count"), 0, kMaxFeatures);
    qint64 targets = 1;
    if (const Json *numTarget = optionalMember(param, "num_target"))
        targets = integerParameter(*numTarget, QStringLiteral("the target count"), 1, kMaxClasses);
    // One output group per class, or per target of a regression.
    const qint64 groups = std::max({qint64(1), classes, targets});

    for (const char *key : {"feature_names", "feature_types"}) {
        const Json *list = optionalMember(learner, key);
        if (!list)
            continue;
        const Json::array_t &entries = arrayOf(*list, QLatin1String(key));
        // An empty list passes whatever the feature count is; a list with entries needs one for
        // each feature.
        if (!entries.empty() && qint64(entries.size()) != features)
            refuse(QStringLiteral("%1 has %2 entries for %3 features.").arg(QLatin1String(key)).arg(entries.size()).arg(features));
        for (const Json &entry : entries)
            if (!entry.is_string())
                refuse(QStringLiteral("%1 holds something that is not a text.").arg(QLatin1String(key)));
    }
    if (const Json *attributes = optionalMember(learner, "attributes")) {
        if (!attributes->is_object())
            refuse(QStringLiteral("the attributes are not an object."));
        for (const Json &value : *attributes)
            if (!value.is_string())
                refuse(QStringLiteral("an attribute is not a text."));
    }

    const Json &booster = member(learner, "gradient_booster", where);
    const Json &name = member(booster, "name", QStringLiteral("the booster"));
    // A name that is not a text becomes an empty string, which matches no booster and ends in the
    // last branch.
    const std::string kind = name.is_string() ? name.get<std::string>() : std::string();
    if (kind == "gbtree") {
        checkTrees(booster, groups, features);
    } else if (kind == "dart") {
        // A dart booster wraps a complete tree booster under "gbtree", so the same checks run on
        // that part and the returned tree count is used to measure the weights.
        const qint64 trees = checkTrees(member(booster, "gbtree", QStringLiteral("the dart booster")), groups, features);
        const Json::array_t &weights =
            arrayOf(member(booster, "weight_drop", QStringLiteral("the dart booster")), QStringLiteral("weight_drop"));
        if (qint64(weights.size()) != trees)
            refuse(QStringLiteral("weight_drop has %1 entries for %2 trees.").arg(weights.size()).arg(trees));
    } else if (kind == "gblinear") {
        const Json &model = member(booster, "model", QStringLiteral("the linear booster"));
        const Json::array_t &weights = arrayOf(member(model, "weights", QStringLiteral("the linear booster")),
                                               QStringLiteral("the linear weights"));
        // One extra weight per group is for the bias: 4 features and 3 groups need (4 + 1) * 3 =
        // 15. The limits on both counts keep the product near one billion, far within 64 bits.
        if (qint64(weights.size()) != (features + 1) * groups)
            refuse(QStringLiteral("the linear booster has %1 weights for %2 features and %3 output groups.")
                       .arg(weights.size())
                       .arg(features)
                       .arg(groups));
    } else {
        refuse(QStringLiteral("the booster \"%1\" is not one XGBoost writes.").arg(QString::fromStdString(kind)));
    }
}

} // namespace

// Every refusal comes back as an error that starts with `name`, and nothing from the input is
// returned unless the whole check has passed.
Expected<std::string> validatedJson(const QByteArray &bytes, bool binary, const QString &name)
{
    const auto *begin = reinterpret_cast<const std::uint8_t *>(bytes.constData());
    const auto *end = begin + bytes.size();
    if (binary) {
        // The limit grows with the file: 14 bytes allow 78 values. The extra 64 leaves a little
        // room for tiny documents.
        ValueCounter counter(std::size_t(bytes.size()) + 64);
        // The result is ignored on purpose here: the two questions below cover what the counter
        // itself stops for, and any other failure shows up again in the real parse.
        Json::sax_parse(begin, end, &counter, nlohmann::json::input_format_t::ubjson);
        if (counter.tooDeep())
            return makeError(QStringLiteral("%1 is not a usable XGBoost model: it nests too deeply.").arg(name));
        if (counter.exceeded())
            return makeError(QStringLiteral("%1 is not a usable XGBoost model: it declares more values than it holds.")
                                 .arg(name));
    }
    const Expected<Json> parsed = binary ? quorvel::Json::parseUbjson(bytes) : quorvel::Json::parse(bytes);
    if (!parsed && parsed.error() == quorvel::Json::tooDeepError())
        return makeError(QStringLiteral("%1 is not a usable XGBoost model: it nests too deeply.").arg(name));
    if (!parsed)
        return makeError(QStringLiteral("%1: Quorvel cannot read it as an XGBoost model (it is not %2).")
                             .arg(name, binary ? QStringLiteral("UBJSON") : QStringLiteral("JSON")));
    const Json &document = *parsed;
    try {
        checkLearner(member(document, "learner", QStringLiteral("the model")));
        // Written from the parsed value, without indentation. Invalid UTF-8 in a text is replaced
        // rather than making dump throw, so it does not fail the model.
        return document.dump(-1, ' ', false, Json::error_handler_t::replace);
    } catch (const Refusal &refusal) {
        return makeError(QStringLiteral("%1 is not a usable XGBoost model: %2").arg(name, refusal.reason));
    } catch (const Json::exception &) {
        return makeError(QStringLiteral("%1 is not a usable XGBoost model.").arg(name));
    }
}

} // namespace quorvel::XGBoostModelCheck
