/*
 * Gives Session its out-of-line destructor and a default filter that lets every packet type
 * through.
 */
#include "Quarn/Wendle/Session.h"

namespace Tavo {

Session::~Session() = default;

bool Session::filterPacket(i32)
{
    return true;
}

} // namespace Tavo
