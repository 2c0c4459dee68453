#pragma once

#include <QIcon>

// The account screens' symbols: the desktop theme's icon when it has one, else
// a small drawn stand-in in the palette's colours.
namespace quorvel::AccountIcons {

QIcon close();  // a filled circle with a cross
QIcon person(); // a head and shoulders in a circle
QIcon logout(); // a door with an arrow leaving it

} // namespace quorvel::AccountIcons
