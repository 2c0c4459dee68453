#pragma once

namespace quorvel {

// The auth-state events of the Supabase Auth clients, under their server names
// ("INITIAL_SESSION", "SIGNED_IN", …).
enum class AuthChangeEvent {
    InitialSession,
    SignedIn,
    SignedOut,
    TokenRefreshed,
    UserUpdated,
    PasswordRecovery,
    UserDeleted,
    MfaChallengeVerified,
};

} // namespace quorvel
