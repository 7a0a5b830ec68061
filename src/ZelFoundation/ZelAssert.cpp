/*
 * Sends ZelASSERT failures to the handler held in a file-scoped cell, which assertionHook exposes
 * so it can be swapped. Each assertionFailed overload turns its message into a ZelString, with a
 * null char message becoming empty. It reduces the compiler's signature to the qualified name and
 * calls the current handler. The default handler prints one line to stderr, writes the crash
 * report and ends the process.
 */
#include "ZelFoundation/ZelAssert.h"

#include "ZelFoundation/ZelCrashReporter.h"
#include "ZelFoundation/ZelString.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace Tavo {

namespace {

ZelAssertionHandler assertionHandler = defaultAssertionHandler;

// "static int Tavo::ZelTime::daysInMonth(int, int)" -> "Tavo::ZelTime::daysInMonth": the
// text before the parameter list, without the return type (a blank inside template
// arguments does not count).
std::string_view qualifiedName(std::string_view signature)
{
    // Without a parenthesis, find gives npos and head is the whole signature. For "void f<a,
    // b>(x)" the blank inside the angle brackets is skipped, so the result is "f<a, b>".
    const std::size_t paren = signature.find('(');
    std::string_view head = signature.substr(0, paren);
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (head[i] == '<')
            ++depth;
        else if (head[i] == '>' && depth > 0)
            --depth;
        else if (head[i] == ' ' && depth == 0)
            start = i + 1;
    }
    return head.substr(start);
}

void callHandler(
    const char* expression, const ZelString& message, const char* function, const char* file, int line)
{
    // A null function gives an empty name; the view is copied into a std::string because it is not
    // null-terminated.
    const std::string_view name = qualifiedName(function ? function : "");
    (*assertionHook())(ZelString(expression ? expression : ""), message, ZelString(std::string(name)),
        ZelString(file ? file : ""), line);
}

} // namespace

ZelAssertionHandler* assertionHook()
{
    return &assertionHandler;
}

void defaultAssertionHandler(const ZelString& expression, const ZelString& message, const ZelString& function,
    const ZelString& file, int line)
{
    const ZelString text = ZelString::formatted(
        u"ZelASSERT(%@, %@) - %@ (%@,%d)", expression, message, function, lastPathComponent(file), line);
    // The line for whoever watches the process, cut as a debugger line would be.
    std::u16string shown = text.text() + u"\n";
    // The cut keeps 1023 code units, so a longer text also loses its trailing newline.
    if (shown.size() > 1023)
        shown.resize(1023);
    const std::string utf8 = ZelString(shown).toUtf8();
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);
    writeAssertionReport(text);
    std::fflush(stderr);
    // _Exit skips atexit handlers and static destructors, so nothing else runs after the report.
    std::_Exit(3);
}

void detail::assertionFailed(
    const char* expression, const char* message, const char* function, const char* file, int line)
{
    callHandler(expression, ZelString(message ? message : ""), function, file, line);
}

void detail::assertionFailed(
    const char* expression, const char16_t* message, const char* function, const char* file, int line)
{
    callHandler(expression, ZelString(message), function, file, line);
}

void detail::assertionFailed(
    const char* expression, const ZelString& message, const char* function, const char* file, int line)
{
    callHandler(expression, message, function, file, line);
}

} // namespace Tavo
