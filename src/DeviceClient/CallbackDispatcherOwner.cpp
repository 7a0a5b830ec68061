/*
 * Builds the callback server's dispatcher from the channel limit, a fixed name and the two queue
 * sizes the header declares.
 */
#include "DeviceClient/CallbackDispatcherOwner.h"

namespace Tavo {

CallbackDispatcherOwner::CallbackDispatcherOwner(i32 maxChannels)
    : _callbackDispatcher(
        maxChannels, 1, ZelString(u"callback_server_dispatcher"), kMainQueueBytes, kControlQueueBytes)
{
}

CallbackDispatcherOwner::~CallbackDispatcherOwner() = default;

} // namespace Tavo
