/*
 * Gives the port its virtual destructor and a resolveHost that looks nothing up.
 */
#include "App/core/AdminClientPort.h"

namespace Tavo::Kestrom {

AdminClientPort::~AdminClientPort() = default;

ZelString AdminClientPort::resolveHost(const ZelString& host)
{
    return host;
}

} // namespace Tavo::Kestrom
