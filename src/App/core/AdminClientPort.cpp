#include "App/core/AdminClientPort.h"

namespace Tavo::Kestrom {

AdminClientPort::~AdminClientPort() = default;

} // namespace Tavo::Kestrom
