#include "Quarn/Wendle/Acceptor.h"

namespace Tavo {

Acceptor::~Acceptor() = default;

} // namespace Tavo
