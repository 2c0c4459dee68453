#pragma once

#include <QString>

namespace quorvel::guide {

// The quorvel-train commands of docs/models.md, built into the application so
// the guide shows the same commands the documentation does.
namespace ModelRecipes {

enum class Recipe { detector, cardClassifier, strategy };

// The command of the recipe, as docs/models.md writes it; empty when the
// document has no such recipe.
QString code(Recipe recipe);

// The code block that follows the "### <heading…>" line of a Markdown text.
QString codeAfterHeading(const QString &markdown, const QString &headingStart);

} // namespace ModelRecipes

} // namespace quorvel::guide
