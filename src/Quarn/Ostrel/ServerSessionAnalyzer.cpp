/*
 * Default bodies for the file-transfer builders: each ignores its arguments and returns false, so
 * an analyzer builds file answers only where it overrides them.
 */
#include "Quarn/Ostrel/ServerSessionAnalyzer.h"

namespace Tavo {

ServerSessionAnalyzer::~ServerSessionAnalyzer() = default;

// Nothing is written to the packet here.
bool ServerSessionAnalyzer::buildResponseFileList(
    Packet&, const ZelString&, const std::vector<ZelString>&, u32, const u8*)
{
    return false;
}

bool ServerSessionAnalyzer::buildFile(Packet&, const ZelString&, u32, const u8*, bool, u32, const u8*)
{
    return false;
}

bool ServerSessionAnalyzer::buildFileError(Packet&, const ZelString&, i32, u32, const u8*)
{
    return false;
}

bool ServerSessionAnalyzer::buildReceiveFileAck(Packet&, const ZelString&, i32, u32, const u8*)
{
    return false;
}

bool ServerSessionAnalyzer::buildResponseDeleteFileResult(Packet&, const ZelString&, i32, u32, const u8*)
{
    return false;
}

} // namespace Tavo
