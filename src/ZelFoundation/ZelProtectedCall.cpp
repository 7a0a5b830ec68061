#include "ZelFoundation/ZelProtectedCall.h"

namespace Tavo::detail {

void reportProtectedCallException() { }

int& protectedCallDepth()
{
    thread_local int depth = 0;
    return depth;
}

} // namespace Tavo::detail
