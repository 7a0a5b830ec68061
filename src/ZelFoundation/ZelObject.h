#pragma once
// Root of every serialisable or shared class: copying, the two serialised forms, the exception
// handlers with their protected call, invocations, a hash and a text form.
#include "ZelFoundation/ZelTypes.h"

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace Tavo {

class ZelArchive;
class ZelException;
class ZelInvocation;
class ZelMemoryStream;
class ZelStream;
class ZelString;

// A non-owning reference to something callable without arguments; it must outlive the call.
class ZelCallable {
public:
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, ZelCallable> && std::is_invocable_v<F&>)
        ZelCallable(F&& f)
    noexcept
        : _target(const_cast<void*>(static_cast<const void*>(std::addressof(f))))
        , _call([](void* target) { (*static_cast<std::remove_reference_t<F>*>(target))(); })
    {
    }

    void operator()() const { _call(_target); }

private:
    void* _target;
    void (*_call)(void*);
};

// Stages reported to an invocation's receiver. There is no status 3.
enum ZelInvocationStatus : u32 {
    ZelInvocationStarted = 1,
    ZelInvocationSucceeded = 2,
    ZelInvocationFailed = 4,
    ZelInvocationRaised = 5,
};

// Implemented by an object that wants to hear how an invocation went.
class ZelInvocationReceiver {
public:
    virtual ~ZelInvocationReceiver() = default;
    // status is a ZelInvocationStatus; result is positioned at 0.
    virtual void onInvocationStatus(
        const ZelString& target, u32 requestId, u32 status, ZelMemoryStream& result)
        = 0;
};

class ZelObject {
public:
    ZelObject() = default;
    ZelObject(const ZelObject&) = default;
    ZelObject& operator=(const ZelObject&) = default;
    virtual ~ZelObject() = 0;

    // A new heap object of the same class owned by the caller, or null when the class cannot copy.
    virtual ZelObject* copy() const;

    virtual void writeTo(ZelArchive& archive) const;
    virtual void readFrom(ZelArchive& archive);
    virtual void writeTo(ZelStream& stream) const;
    virtual void readFrom(ZelStream& stream);

    // The defaults end the process with exit code 3.
    virtual void onException(ZelException& e);
    virtual void onObjectException(ZelObject& e);
    virtual void onStdException(std::exception& e);
    virtual void onUnknownException();

    // Protected call: true when method returned, false when a handler above took what it threw.
    virtual bool invoke(ZelCallable method);

    // The same for a parameterless member function of this object.
    template <class T, class R> bool invoke(R (T::*method)())
    {
        static_assert(std::is_base_of_v<ZelObject, T>, "invoke takes a member function of this object");
        T* self = static_cast<T*>(this);
        return invoke(ZelCallable([self, method] { (self->*method)(); }));
    }

    virtual bool perform(const ZelInvocation& invocation, ZelMemoryStream& result);
    virtual void invokeWithResult(
        u32 requestId, const ZelInvocation& invocation, ZelInvocationReceiver* receiver);

    virtual u32 hash() const;
    // What "%@" prints.
    virtual ZelString toString() const;
};

} // namespace Tavo
