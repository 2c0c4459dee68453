#pragma once

#include <QString>

namespace quorvel::guide {

// The training recipes of docs/models.md, built into the application so the
// guide shows the same code the documentation does.
namespace ModelRecipes {

enum class Recipe { detector, cardClassifier, strategy };

// The Python code of the recipe, as docs/models.md writes it; empty when the
// document has no such recipe.
QString code(Recipe recipe);

// The code block that follows the "### <heading…>" line of a Markdown text.
QString codeAfterHeading(const QString &markdown, const QString &headingStart);

} // namespace ModelRecipes

} // namespace quorvel::guide
