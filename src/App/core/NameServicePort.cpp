#include "App/core/NameServicePort.h"

namespace Tavo::Kestrom {

// Defined out of line, so the interface's virtual table is emitted in one place.
NameServicePort::~NameServicePort() = default;

} // namespace Tavo::Kestrom
