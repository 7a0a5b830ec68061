#include "Quarn/Wendle/SessionContext.h"

namespace Tavo {

SessionContext::~SessionContext() = default;

} // namespace Tavo
