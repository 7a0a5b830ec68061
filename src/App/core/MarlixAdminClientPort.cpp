/*
 * Each call on this port is passed unchanged to the Marlix_AdminClient it owns, so code written
 * against AdminClientPort runs on the program's own client. The one call with logic of its own is
 * resolveHost, which does the name lookup through SocketAddress instead of the client. close and
 * the destructor both go to the client's close, so what a second close does is up to the client.
 */
#include "App/core/MarlixAdminClientPort.h"
#include "Quarn/SocketAddress.h"

namespace Tavo::Kestrom {

MarlixAdminClientPort::MarlixAdminClientPort() = default;

MarlixAdminClientPort::~MarlixAdminClientPort()
{
    // Closing here means an owner that never called close still has the client closed before it is
    // destroyed.
    _client.close();
}

bool MarlixAdminClientPort::open(i32 maxSessions, i32 callbackChannels, i32 callbackPort,
    const ZelProductInfo* ownProductInfo, const VersionInfo& versionInfo, i32 idleTimeoutMs)
{
    return _client.open(
        maxSessions, callbackChannels, callbackPort, ownProductInfo, versionInfo, idleTimeoutMs);
}

void MarlixAdminClientPort::close()
{
    _client.close();
}

void MarlixAdminClientPort::setListener(AdminClientListener* listener)
{
    _client.setListener(listener);
}

// The lookup runs synchronously on the caller's thread, so a slow resolver blocks whoever asked,
// not the client.
ZelString MarlixAdminClientPort::resolveHost(const ZelString& host)
{
    // The client's own lookup, so that its connect finds a dotted address and looks nothing up.
    return SocketAddress(host, 0).addressText();
}

i32 MarlixAdminClientPort::connect(const RemoteSiteInfo& info, i32 userData)
{
    return _client.connect(info, userData);
}

void MarlixAdminClientPort::disconnect(i32 site)
{
    _client.disconnect(site);
}

bool MarlixAdminClientPort::requestStatus(i32 site)
{
    return _client.requestStatus(site);
}

// from and to bound the requested period; valueA, valueB and flag pass through untouched.
bool MarlixAdminClientPort::requestSystemLog(
    i32 site, std::time_t from, std::time_t to, u32 valueA, u32 valueB, u32 flag)
{
    return _client.requestSystemLog(site, from, to, valueA, valueB, flag);
}

// types points at typeCount event types, and the pointer is handed on as it is.
bool MarlixAdminClientPort::requestEventLog(i32 site, std::time_t from, std::time_t to, u32 valueA,
    u32 valueB, u32 flag, const u16* types, u32 typeCount)
{
    return _client.requestEventLog(site, from, to, valueA, valueB, flag, types, typeCount);
}

// The record is filled into the caller's object; the returned bool is the client's own answer.
bool MarlixAdminClientPort::getSystemLogRecord(i32 site, u32 index, SystemLogRecord& record)
{
    return _client.getSystemLogRecord(site, index, record);
}

bool MarlixAdminClientPort::getEventLogRecord(i32 site, u32 index, EventLogRecord& record)
{
    return _client.getEventLogRecord(site, index, record);
}

std::shared_ptr<const ZelProductInfo> MarlixAdminClientPort::productInfo(i32 site)
{
    return _client.productInfo(site);
}

std::shared_ptr<const ZelRemoteStatus> MarlixAdminClientPort::remoteStatus(i32 site)
{
    return _client.remoteStatus(site);
}

} // namespace Tavo::Kestrom
