#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QTabWidget;

namespace quorvel {

class ObjectStore;
class UserStore;

// What the work areas find in their environment: the shared stores of the run.
struct ContentEnvironment {
    ObjectStore *modelContext = nullptr;
    UserStore *userStore = nullptr;
};

// The six work areas of the main window, in order. This is the one place that
// decides which screen each tab shows; a screen is made when the window is built.
namespace ContentTabs {

struct Tab {
    QString title;
    QString symbol; // the tab's icon (SymbolIcon)
    std::function<QWidget *(const ContentEnvironment &)> make;
};

QList<Tab> tabs();

// Adds every tab to `tabWidget`, the first one selected.
void populate(QTabWidget *tabWidget, const ContentEnvironment &environment);

} // namespace ContentTabs

} // namespace quorvel
