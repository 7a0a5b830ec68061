/*
 * Copies every field of a site state but its log entries. The copy constructor leaves logs empty
 * and assignment clears the target's, so only moves carry entries from one state to another.
 */
#include "App/core/SiteState.h"

namespace Tavo::Kestrom {

SiteState::SiteState(const SiteInfo& info)
    : site(info)
{
}

SiteState::SiteState(const SiteState& other)
    : session(other.session)
    , failures(other.failures)
    , site(other.site)
    , fetchState(other.fetchState)
    , isHealth(other.isHealth)
{
}

SiteState& SiteState::operator=(const SiteState& other)
{
    if (this != &other) {
        session = other.session;
        failures = other.failures;
        site = other.site;
        logs.clear();
        fetchState = other.fetchState;
        isHealth = other.isHealth;
    }
    return *this;
}

} // namespace Tavo::Kestrom
