#pragma once

#include "store/ObjectStore.h"
#include "common/Expected.h"

#include <memory>

namespace quorvel {

class UserStore;
class VersionStore;

// The application's start-up and the things that live for the whole run: the
// object store, the account store and the version store. Main thread only.
class QuorvelApp {
public:
    QuorvelApp();
    ~QuorvelApp();

    // The object store at its usual place in the user's data folder.
    static Expected<std::unique_ptr<ObjectStore>> makeModelContainer();

    // Makes the object store, then sets up analytics once. When the store cannot
    // be made nothing else happens and the error says why.
    Expected<void> start();

    ObjectStore *sharedModelContainer() const { return m_sharedModelContainer.get(); }
    // Made on first use and kept for the run.
    UserStore *userStore();
    VersionStore *versionStore();

private:
    std::unique_ptr<UserStore> m_userStore;
    std::unique_ptr<VersionStore> m_versionStore;
    std::unique_ptr<ObjectStore> m_sharedModelContainer;
};

} // namespace quorvel
