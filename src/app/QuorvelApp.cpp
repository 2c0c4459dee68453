/*
 * Opens the object store, then sets up analytics, and hands out the account and version stores,
 * which wait for their first use.
 */
#include "app/QuorvelApp.h"

#include "account/UserStore.h"
#include "app/AnalyticsClient.h"
#include "app/VersionStore.h"

namespace quorvel {

QuorvelApp::QuorvelApp() = default;

// Defined here, where UserStore and VersionStore are complete types; unique_ptr cannot delete them
// from the header's forward declarations.
QuorvelApp::~QuorvelApp() = default;

Expected<std::unique_ptr<ObjectStore>> QuorvelApp::makeModelContainer()
{
    auto path = ObjectStore::defaultPath();
    if (!path)
        return makeError(path.error());
    return ObjectStore::open(*path);
}

Expected<void> QuorvelApp::start()
{
    auto container = makeModelContainer();
    if (!container)
        return makeError(container.error());
    AnalyticsClient::shared().setup(AnalyticsConfiguration::fromBuildSettings());
    m_sharedModelContainer = std::move(container.value());
    return {};
}

UserStore *QuorvelApp::userStore()
{
    if (!m_userStore)
        m_userStore = std::make_unique<UserStore>();
    return m_userStore.get();
}

VersionStore *QuorvelApp::versionStore()
{
    // Making this store queues its first update check, so the first call here decides when that
    // check happens.
    if (!m_versionStore)
        m_versionStore = std::make_unique<VersionStore>();
    return m_versionStore.get();
}

} // namespace quorvel
