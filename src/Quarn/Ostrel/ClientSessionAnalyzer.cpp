/*
 * Holds the base behaviour of the client analyzer. loginModeOf reads the low two bits of a login
 * code. Every builder returns false, so a subclass that does not override one makes its caller
 * fail: sendLogin with Unsupported and answerVersionQuery with BadHelloOrLogin.
 */
#include "Quarn/Ostrel/ClientSessionAnalyzer.h"

namespace Tavo {

ClientSessionAnalyzer::~ClientSessionAnalyzer() = default;

i32 ClientSessionAnalyzer::loginModeOf(u32 code) const
{
    // For example, codes 1 and 5 give 2, codes 2 and 3 give 3, and codes 0 and 4 give 0 (refused).
    if ((code & 3u) == 1u)
        return 2;
    if ((code & 2u) != 0)
        return 3;
    return 0;
}

bool ClientSessionAnalyzer::buildLegacyLogin(Packet&, const LoginCredentials&, u8)
{
    return false;
}

bool ClientSessionAnalyzer::buildLogin(Packet&, const LoginCredentials&, u8)
{
    return false;
}

bool ClientSessionAnalyzer::buildProtocolVersion(Packet&, u32)
{
    return false;
}

bool ClientSessionAnalyzer::buildRequestFileList(Packet&, const ZelString&, u32, const u8*)
{
    return false;
}

bool ClientSessionAnalyzer::buildRequestFile(Packet&, const ZelString&, u32, const u8*)
{
    return false;
}

bool ClientSessionAnalyzer::buildFile(Packet&, const ZelString&, u32, const u8*, bool, u32, const u8*)
{
    return false;
}

bool ClientSessionAnalyzer::buildFileError(Packet&, const ZelString&, i32, u32, const u8*)
{
    return false;
}

bool ClientSessionAnalyzer::buildReceiveFileAck(Packet&, const ZelString&, i32, u32, const u8*)
{
    return false;
}

bool ClientSessionAnalyzer::buildRequestDeleteFile(Packet&, const ZelString&, u32, const u8*)
{
    return false;
}

} // namespace Tavo
