#pragma once
// Assertions: a violated condition goes to the process-wide handler, whose default writes a
// crash report and ends the process with exit code 3. Only for programming errors: a condition
// that outside input can violate is an ordinary failure of its owner, never a ZelASSERT.

namespace Tavo {

class ZelString;

using ZelAssertionHandler = void (*)(const ZelString& expression, const ZelString& message,
    const ZelString& function, const ZelString& file, int line);

// Prints "ZelASSERT(expression, message) - function (file,line)" to stderr, writes a crash
// report named by that text and ends the process with exit code 3.
void defaultAssertionHandler(const ZelString& expression, const ZelString& message, const ZelString& function,
    const ZelString& file, int line);

// The cell holding the current handler; defaultAssertionHandler from program start. Tests may swap it.
ZelAssertionHandler* assertionHook();

namespace detail {

// Called by ZelASSERT. function is the compiler's signature of the caller; it is reduced to the
// qualified name without return type and parameter list.
void assertionFailed(
    const char* expression, const char* message, const char* function, const char* file, int line);
void assertionFailed(
    const char* expression, const char16_t* message, const char* function, const char* file, int line);
void assertionFailed(
    const char* expression, const ZelString& message, const char* function, const char* file, int line);

} // namespace detail
} // namespace Tavo

#define ZelASSERT(expr, msg)                                                                                 \
    do {                                                                                                     \
        if (!(expr))                                                                                         \
            ::Tavo::detail::assertionFailed(#expr, msg, __PRETTY_FUNCTION__, __FILE__, __LINE__);            \
    } while (0)
