/*
 * Routes the ClientFacade's analyzer queries to the per-family cache and supplies a new
 * current-protocol analyzer for version queries. The destructor orders shutdown so the cached
 * analyzers outlive every session.
 */
#include "DeviceClient/AdminClientFacade.h"

#include "DeviceClient/AdminAnalyzerFactory.h"
#include "DeviceClient/ClientPacketAnalyzer.h"

namespace Tavo {

// An empty factory falls back to createAdminAnalyzer.
AdminClientFacade::AdminClientFacade(
    i32 maxSessions, Dispatcher* dispatcher, i32 idleTimeoutMs, AdminAnalyzerCache::Factory factory)
    : ClientFacade(maxSessions, dispatcher, idleTimeoutMs)
    , _analyzers(factory ? std::move(factory) : AdminAnalyzerCache::Factory(&createAdminAnalyzer))
{
}

AdminClientFacade::~AdminClientFacade()
{
    // Sessions point to the cached analyzers: the dispatcher stops before the cache goes.
    ClientFacade::close();
    _analyzers.deleteAnalyzers();
}

ClientSessionAnalyzer* AdminClientFacade::packetAnalyzerForProductInfo(const ZelProductInfo* productInfo)
{
    return _analyzers.analyzerForProductInfo(productInfo);
}

ClientSessionAnalyzer* AdminClientFacade::packetAnalyzerForVersion(const VersionInfo& version)
{
    return _analyzers.analyzerForVersion(version);
}

std::unique_ptr<ClientSessionAnalyzer> AdminClientFacade::createProtocolVersionAnalyzer()
{
    // A new instance on each call, owned by the caller, unlike the shared cached analyzers.
    return std::make_unique<ClientPacketAnalyzer>();
}

void AdminClientFacade::onSlot64(i32, i32) { }

void AdminClientFacade::onSlot66(i32, i32) { }

} // namespace Tavo
