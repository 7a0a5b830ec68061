/*
 * Implements the callback server facade: every login gets 3, the session hooks do nothing, and
 * each archived event becomes a zero-filled EVENT_INFO_COMMON that is handed to the subclass's
 * queueEvent.
 */
#include "DeviceClient/CallbackServerFacade.h"

#include "DeviceClient/LegacyEventCode.h"
#include "DeviceModel/ZelEvent.h"
#include "Quarn/Ostrel/OstrelException.h"
#include "Quarn/SocketAddress.h"
#include "ZelFoundation/ZelPackedTime.h"

#include <cstring>
#include <string>

namespace Tavo {

namespace {

// At most max bytes of text into field, never splitting a UTF-8 sequence; the rest stays zero.
void copyText(char* field, std::size_t max, const ZelString& text)
{
    const std::string bytes = text.toUtf8();
    std::size_t n = std::min(bytes.size(), max);
    // Only when the text is cut, the cut steps back over UTF-8 continuation bytes (10xxxxxx) so
    // that it lands before a lead byte. For example, "aé" is 61 C3 A9; with max 2, byte 2 is A9,
    // so only "a" is copied.
    if (n < bytes.size())
        while (n > 0 && (static_cast<u8>(bytes[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(field, bytes.data(), n);
}

} // namespace

CallbackServerFacade::CallbackServerFacade(i32 maxChannels, i32 port, Dispatcher* dispatcher, i32 idleTimeout)
    : ServerFacade(maxChannels, port, dispatcher, idleTimeout)
{
}

CallbackServerFacade::~CallbackServerFacade()
{
    // The server is closed here, before the _analyzer member is destroyed.
    ServerFacade::close();
}

ServerSessionAnalyzer* CallbackServerFacade::packetAnalyzer()
{
    return &_analyzer;
}

i32 CallbackServerFacade::checkLogin(i32, LoginCredentials&)
{
    return 3;
}

void CallbackServerFacade::onSessionConnected(i32) { }

void CallbackServerFacade::onSessionClosed(i32, i32, i32) { }

ZelString CallbackServerFacade::peerAddressText(i32 handle)
{
    // addressText throws OstrelException for a handle that is gone, and that becomes the empty
    // text.
    try {
        return peerAddressOf(handle).addressText();
    } catch (const OstrelException&) {
        return ZelString();
    }
}

EVENT_INFO_COMMON CallbackServerFacade::recordFromEvent(
    const ZelEvent& event, const ZelString& name, const ZelString& address, const u8 (&extra)[6])
{
    EVENT_INFO_COMMON record {};
    record.code = toLegacyEventCode(static_cast<u32>(event._type));
    record.value = static_cast<u8>(event._value);
    ZelPackedTime packed;
    packed.setTimeT(event._spot._time.toTimeT());
    record.time = packed.toDeviceTime();
    record.sequence = event._spot._sequence;
    for (u16 channel : event._channels)
        record.channelMask |= 1u << (channel % 32);
    record.bytes()[133] = 16;
    copyText(record.text, sizeof record.text, event._text);
    // The name and address get one byte less than their fields, so each keeps a zero last byte.
    // The event text may fill its whole field.
    copyText(record.siteName, sizeof record.siteName - 1, name);
    copyText(record.peerAddress, sizeof record.peerAddress - 1, address);
    record.kind = name.isEmpty() ? 0 : 1;
    std::memcpy(record.extra, extra, sizeof record.extra);
    return record;
}

void CallbackServerFacade::onDeviceEvent(
    i32 handle, const ZelEvent& event, const ZelString& name, const ZelString& address, const u8 (&extra)[6])
{
    // The record lives in this stack frame, so queueEvent has to copy whatever it keeps.
    const EVENT_INFO_COMMON record = recordFromEvent(event, name, address, extra);
    queueEvent(handle, &record);
}

void CallbackServerFacade::onReceive5202(i32, ZelArchive&) { }

} // namespace Tavo
