/*
 * Gives ZelObject its default behaviour, which is empty serialisation, hash 0, empty text and no
 * copy, along with the protected-call machinery. invoke runs a callable, reports any ordinary
 * exception, then hands it to a per-type handler whose default prints to stderr and ends the
 * process, while thread cancellation unwinds untouched. invokeWithResult runs perform and tells a
 * receiver of the start, the outcome, or a raised ZelException.
 */
#include "ZelFoundation/ZelObject.h"

#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelInvocation.h"
#include "ZelFoundation/ZelMemoryStream.h"
#include "ZelFoundation/ZelProtectedCall.h"
#include "ZelFoundation/ZelString.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>

namespace Tavo {

namespace {

[[noreturn]] void endProcess(const char* handler, const std::string& what)
{
    std::fprintf(stderr, "ZelObject::%s(): %s\n", handler, what.c_str());
    std::fflush(stderr);
    // _Exit ends at once with status 3, running no destructors or exit handlers.
    std::_Exit(3);
}

// Thread exit and cancellation unwind as an exception that carries no C++ type.
bool isForcedUnwind()
{
    return abi::__cxa_current_exception_type() == nullptr;
}

struct ProtectedCallDepth {
    // Raises the shared protected-call depth for as long as the callable runs, including its
    // unwinding out of the inner try.
    ProtectedCallDepth() { ++detail::protectedCallDepth(); }
    ~ProtectedCallDepth() { --detail::protectedCallDepth(); }
    ProtectedCallDepth(const ProtectedCallDepth&) = delete;
    ProtectedCallDepth& operator=(const ProtectedCallDepth&) = delete;
};

} // namespace

ZelObject::~ZelObject() { }

ZelObject* ZelObject::copy() const
{
    return nullptr;
}

void ZelObject::writeTo(ZelArchive&) const { }

void ZelObject::readFrom(ZelArchive&) { }

void ZelObject::writeTo(ZelStream&) const { }

void ZelObject::readFrom(ZelStream&) { }

void ZelObject::onException(ZelException& e)
{
    endProcess("onException", e.toString().toUtf8());
}

void ZelObject::onObjectException(ZelObject& e)
{
    endProcess("onObjectException", e.toString().toUtf8());
}

void ZelObject::onStdException(std::exception& e)
{
    endProcess("onStdException", e.what());
}

void ZelObject::onUnknownException()
{
    endProcess("onUnknownException", "unknown exception");
}

bool ZelObject::invoke(ZelCallable method)
{
    try {
        ProtectedCallDepth depth;
        try {
            method();
        } catch (...) {
            // Reported here while the depth is still raised; the depth object is destroyed before
            // the outer handlers run.
            if (!isForcedUnwind())
                detail::reportProtectedCallException();
            throw;
        }
        return true;
    } catch (ZelException& e) {
        onException(e);
    } catch (ZelObject& e) {
        onObjectException(e);
    } catch (std::exception& e) {
        onStdException(e);
    } catch (...) {
        // A cancelled or exiting thread must keep unwinding.
        if (isForcedUnwind())
            throw;
        onUnknownException();
    }
    // Reached only when an overridden handler returns instead of ending the process.
    return false;
}

bool ZelObject::perform(const ZelInvocation&, ZelMemoryStream&)
{
    // Default: nothing to do, reported as success.
    return true;
}

void ZelObject::invokeWithResult(
    u32 requestId, const ZelInvocation& invocation, ZelInvocationReceiver* receiver)
{
    ZelMemoryStream result;
    if (receiver != nullptr) {
        // The receiver always gets the stream rewound to 0; at the start the stream has no buffer.
        result.seek(0);
        receiver->onInvocationStatus(invocation.target(), requestId, ZelInvocationStarted, result);
    }
    try {
        const bool succeeded = perform(invocation, result);
        if (receiver != nullptr) {
            result.seek(0);
            receiver->onInvocationStatus(invocation.target(), requestId,
                succeeded ? ZelInvocationSucceeded : ZelInvocationFailed, result);
        }
    } catch (ZelException& e) {
        // Whatever perform wrote is dropped for a fresh 32-byte growable buffer holding the
        // exception in stream form; exceptions of other types pass to the caller with no final
        // status sent.
        result.init(32, true, 0);
        e.writeTo(static_cast<ZelStream&>(result));
        if (receiver != nullptr) {
            result.seek(0);
            receiver->onInvocationStatus(invocation.target(), requestId, ZelInvocationRaised, result);
        }
    }
}

u32 ZelObject::hash() const
{
    return 0;
}

ZelString ZelObject::toString() const
{
    return ZelString();
}

} // namespace Tavo
