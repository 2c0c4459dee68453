#pragma once

#include "account/MemorySecretStore.h"

#include "account/UserStore.h"
#include "app/VersionStore.h"
#include "app/WebLinks.h"
#include "app/views/MainWindow.h"
#include "store/ObjectStore.h"

#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace quorvel::test {

// The application's real main window (side menu, tabs, every screen) on a
// private store, without an account service or a product site; not yet shown.
struct PrivateMainWindow {
    QTemporaryDir folder;
    std::unique_ptr<ObjectStore> store;
    std::unique_ptr<UserStore> users;
    std::unique_ptr<VersionStore> versions;
    std::unique_ptr<MainWindow> window;

    PrivateMainWindow()
    {
        auto opened = ObjectStore::open(folder.filePath(QStringLiteral("quorvel.sqlite")));
        if (!opened)
            qFatal("no store: %s", qPrintable(opened.error()));
        store = std::move(*opened);
        users = std::make_unique<UserStore>(AuthService::Config{}, std::make_shared<MemorySecretStore>());
        versions = std::make_unique<VersionStore>(QStringLiteral("1.0.0"), QUrl());
        window = std::make_unique<MainWindow>(ContentEnvironment{store.get(), users.get()}, versions.get(),
                                              WebLinks::siteLinks(QString()), [](const QUrl &) {});
    }

    // The window goes before the stores it shows.
    ~PrivateMainWindow() { window.reset(); }
};

} // namespace quorvel::test
