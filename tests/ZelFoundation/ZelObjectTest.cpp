/*
 * Tests ZelObject::invoke and the exception classes built on ZelObject. invoke runs a member
 * function or callable inside a protected call, tracked by detail::protectedCallDepth, and answers
 * true when it returns. A thrown value instead goes to one of four virtual handlers chosen by its
 * kind, and the handler runs after the protected call has ended. Recorder overrides every handler
 * to log what arrived, while Plain keeps the defaults, which end the process. The exception tests
 * cover the text each class prints, the record reached through data(), copies that keep their own
 * record, and the stream form in both byte orders.
 */
#include "ZelFoundation/ZelObject.h"
#include "ZelFoundation/ZelBadAllocException.h"
#include "ZelFoundation/ZelBadCastException.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelMemoryStream.h"
#include "ZelFoundation/ZelProtectedCall.h"
#include "ZelFoundation/ZelRangeException.h"
#include "ZelFoundation/ZelString.h"

#include <gtest/gtest.h>

#include <memory>
#include <pthread.h>
#include <stdexcept>
#include <typeinfo>
#include <vector>

using namespace Tavo;

namespace {

// Records which handler took what; the handlers return, so invoke answers false.
class Recorder : public ZelObject {
public:
    // Handler numbers in arrival order: 6 for ZelException, 7 for any other ZelObject, 8 for
    // std::exception, 9 for anything else.
    std::vector<int> slots;
    // The typeid name of the caught object; it stays empty in the unknown case.
    std::string dynamicType;
    ZelString text;
    // Both depths start at -1 so a test can tell that nothing was measured.
    int depthInside = -1;
    int depthInHandler = -1;

    void onException(ZelException& e) override { record(6, typeid(e).name(), e.toString()); }
    void onObjectException(ZelObject& e) override { record(7, typeid(e).name(), e.toString()); }
    void onStdException(std::exception& e) override { record(8, typeid(e).name(), ZelString(e.what())); }
    // No object reaches this handler, so only the slot carries information.
    void onUnknownException() override { record(9, "", ZelString()); }

    // Measures the depth from inside a protected call; a single invoke gives 1.
    void returns() { depthInside = detail::protectedCallDepth(); }
    // Shows that invoke accepts a member with a return value; the result is dropped.
    int returnsValue() { return 5; }
    // The range {0, 9, 12} prints as 12 in [0, 9], which the routing test checks at its end.
    void throwsRange() { throw ZelRangeException(u"ZelString::substring()", {0, 9, 12}); }
    void throwsString() { throw ZelString(u"plain object"); }
    void throwsOutOfRange() { throw std::out_of_range("index"); }
    void throwsBadAlloc() { throw std::bad_alloc(); }
    // An int derives from neither ZelObject nor std::exception, so it reaches onUnknownException.
    void throwsInt() { throw 42; }
    // Runs a second invoke, on another object, from inside the first, showing that the depth
    // counts nested calls rather than objects.
    void nested()
    {
        depthInside = detail::protectedCallDepth();
        Recorder inner;
        inner.invoke(&Recorder::returns);
        EXPECT_EQ(inner.depthInside, 2);
    }

private:
    // Each handler calls this, so depthInHandler shows the depth once invoke has left its
    // protected part.
    void record(int slot, const char* type, const ZelString& what)
    {
        slots.push_back(slot);
        dynamicType = type;
        text = what;
        depthInHandler = detail::protectedCallDepth();
    }
};

// Keeps the default handlers, which the death test expects to end the process with exit code 3.
class Plain : public ZelObject {
public:
    void throwsException() { throw ZelException(u"boom", 3); }
    void throwsObject() { throw ZelString(u"object"); }
    void throwsStd() { throw std::runtime_error("runtime"); }
    void throwsOther() { throw 1.5; }
};

} // namespace

TEST(ZelObjectTest, InvokeAnswersTrueWhenTheMemberReturns)
{
    Recorder r;
    EXPECT_TRUE(r.invoke(&Recorder::returns));
    EXPECT_TRUE(r.invoke(&Recorder::returnsValue));
    EXPECT_TRUE(r.slots.empty());
    EXPECT_EQ(r.depthInside, 1);
    // After both calls return, the depth is back to 0.
    EXPECT_EQ(detail::protectedCallDepth(), 0);
}

TEST(ZelObjectTest, InvokeRoutesEachThrownKindToItsHandler)
{
    struct Case {
        void (Recorder::*member)();
        int slot;
        // typeid(void) marks the unknown case, where no type name is recorded.
        const std::type_info& type;
    };
    const Case cases[] = {
        // The ZelException handler comes before the ZelObject one.
        {&Recorder::throwsRange, 6, typeid(ZelRangeException)},
        {&Recorder::throwsString, 7, typeid(ZelString)},
        // Through its own entry, not as a logic_error slice.
        {&Recorder::throwsOutOfRange, 8, typeid(std::out_of_range)},
        {&Recorder::throwsBadAlloc, 8, typeid(std::bad_alloc)},
        {&Recorder::throwsInt, 9, typeid(void)},
    };
    for (const Case& c : cases) {
        Recorder r;
        EXPECT_FALSE(r.invoke(c.member));
        // ASSERT leaves the test if the wrong handler ran, or more than one, since the later
        // checks would then mean nothing.
        ASSERT_EQ(r.slots, std::vector<int> {c.slot});
        if (c.type != typeid(void)) {
            EXPECT_EQ(r.dynamicType, c.type.name());
        }
        // The protected call has ended by the time a handler runs.
        EXPECT_EQ(r.depthInHandler, 0);
    }
    Recorder r;
    r.invoke(&Recorder::throwsRange);
    // The range form is the quoted message, then the value in [low, high].
    EXPECT_EQ(r.text, ZelString(u"\"ZelString::substring()\", 12 in [0, 9]"));
}

TEST(ZelObjectTest, InvokeTakesACallableAndNests)
{
    Recorder r;
    int calls = 0;
    EXPECT_TRUE(r.invoke([&] { ++calls; }));
    EXPECT_EQ(calls, 1);
    // nested checks depth 2 itself; the outer depthInside stays 1, as set before the inner call.
    EXPECT_TRUE(r.invoke(&Recorder::nested));
    EXPECT_EQ(r.depthInside, 1);
    // A throwing lambda goes through the same routing as a member function.
    EXPECT_FALSE(r.invoke([] { throw ZelException(u"lambda"); }));
    EXPECT_EQ(r.slots, std::vector<int> {6});
}

namespace {

// Thread entry for the pthread_exit test; arg is the test's Recorder, which outlives the thread
// because the test joins it.
void* exitingThread(void* arg)
{
    auto* r = static_cast<Recorder*>(arg);
    // pthread_exit ends the thread by unwinding its stack through invoke; the test expects no
    // handler to see that unwind.
    r->invoke([] { pthread_exit(nullptr); });
    r->slots.push_back(-1); // never reached
    return nullptr;
}

} // namespace

TEST(ZelObjectTest, InvokeLetsAThreadExitUnwindThrough)
{
    Recorder r;
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, nullptr, exitingThread, &r), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    // An empty slot list means no handler took the unwind and nothing ran after invoke.
    EXPECT_TRUE(r.slots.empty());
}

TEST(ZelObjectTest, RootDefaults)
{
    Recorder r;
    // The root defaults are no copy, hash 0, empty text, and a stream form that neither writes nor
    // reads.
    EXPECT_EQ(r.copy(), nullptr);
    EXPECT_EQ(r.hash(), 0u);
    EXPECT_TRUE(r.toString().isEmpty());
    ZelMemoryStream stream(8, true);
    r.writeTo(stream);
    r.readFrom(stream);
    EXPECT_EQ(stream.size(), 0u);
    // Size and position both at 0 show that writeTo added nothing and readFrom consumed nothing.
    EXPECT_EQ(stream.position(), 0u);
}

TEST(ZelObjectDeathTest, DefaultHandlersEndTheProcessWithCode3)
{
    // The threadsafe style re-runs the test binary in the child process instead of forking a
    // process that already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The last argument is matched against stderr; the object and unknown cases expect no
    // particular text.
    EXPECT_EXIT(Plain().invoke(&Plain::throwsException), ::testing::ExitedWithCode(3), "boom");
    EXPECT_EXIT(Plain().invoke(&Plain::throwsObject), ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(Plain().invoke(&Plain::throwsStd), ::testing::ExitedWithCode(3), "runtime");
    EXPECT_EXIT(Plain().invoke(&Plain::throwsOther), ::testing::ExitedWithCode(3), "");
}

TEST(ZelExceptionTest, TextForms)
{
    // Clears _data after construction to show how toString behaves without a record.
    struct DetachedRange : ZelRangeException {
        DetachedRange()
            : ZelRangeException(u"r", {1, 2, 3})
        {
            _data = nullptr;
        }
    };
    struct DetachedAlloc : ZelBadAllocException {
        DetachedAlloc()
            : ZelBadAllocException(u"a", 9)
        {
            _data = nullptr;
        }
    };
    // The base form is the quoted message, the code, then the data pointer in hex; a range prints
    // value in [low, high] and an alloc error prints allocSize.
    const std::pair<ZelString, std::u16string> rows[] = {
        {ZelException(u"m", 3).toString(), u"\"m\", 3, 0x0"},
        {ZelException(u"m", -1, reinterpret_cast<void*>(0x12345678abcULL)).toString(),
            u"\"m\", -1, 0x12345678abc"},
        {ZelBadCastException(u"ZelString::toInt16()").toString(), u"\"ZelString::toInt16()\", 0, 0x0"},
        {ZelRangeException(u"MemoryStream", {0, -1, 5}).toString(), u"\"MemoryStream\", 5 in [0, -1]"},
        {ZelBadAllocException(u"ZelMemoryStream::init()", 32).toString(),
            u"\"ZelMemoryStream::init()\", allocSize=32"},
        // Without its record a subclass prints the base form.
        {DetachedRange().toString(), u"\"r\", 0, 0x0"},
        {DetachedAlloc().toString(), u"\"a\", 0, 0x0"},
    };
    for (const auto& [text, expected] : rows)
        EXPECT_EQ(text.text(), expected);
}

TEST(ZelExceptionTest, FieldsAndRecords)
{
    const ZelRangeException range(u"x", {0, 9, 12});
    // Range exceptions carry code 0, and data() points at their own range record.
    EXPECT_EQ(range.code(), 0);
    EXPECT_EQ(range.data(), &range.range());
    EXPECT_EQ(range.range().value, 12);
    const ZelBadAllocException alloc(u"y", 77);
    // data points into the exception itself.
    const auto* at = static_cast<const char*>(alloc.data());
    const auto* self = reinterpret_cast<const char*>(&alloc);
    EXPECT_TRUE(at >= self && at < self + sizeof alloc);
    // The alloc record holds the requested size as a u32.
    EXPECT_EQ(*static_cast<const u32*>(alloc.data()), 77u);
    const ZelBadCastException cast(u"ZelString::toInt32()");
    EXPECT_EQ(cast.code(), 0);
    // A bad cast carries no record at all.
    EXPECT_EQ(cast.data(), nullptr);
}

// Each source is destroyed before the checks, so every copy must point data() at its own record
// and not at the source's.
TEST(ZelExceptionTest, CopiesOwnTheirRecords)
{
    auto range = std::make_unique<ZelRangeException>(u"ZelString::substring()", ZelRange {0, 9, 12});
    ZelRangeException copied(*range);
    ZelRangeException assigned(u"other", {1, 1, 1});
    // Assignment over an exception that has a different record must replace that record.
    assigned = *range;
    range.reset();
    for (const ZelRangeException* e : {&copied, &assigned}) {
        EXPECT_EQ(e->data(), &e->range());
        EXPECT_EQ(e->toString().text(), u"\"ZelString::substring()\", 12 in [0, 9]");
    }

    auto alloc = std::make_unique<ZelBadAllocException>(u"ZelMemoryStream::reallocIfNeeded()", 96);
    ZelBadAllocException allocCopy(*alloc);
    ZelBadAllocException allocAssigned(u"other", 1);
    allocAssigned = *alloc;
    alloc.reset();
    for (const ZelBadAllocException* e : {&allocCopy, &allocAssigned}) {
        EXPECT_NE(e->data(), nullptr);
        EXPECT_EQ(*static_cast<const u32*>(e->data()), 96u);
        EXPECT_EQ(e->toString().text(), u"\"ZelMemoryStream::reallocIfNeeded()\", allocSize=96");
    }
}

TEST(ZelExceptionTest, StreamFormInBothByteOrders)
{
    struct Case {
        u8 order;
        std::vector<u8> bytes;
    };
    const Case cases[] = {
        {0, {0x01, 0x00, 0x78, 0x07, 0x00, 0x00, 0x00}},
        {1, {0x00, 0x01, 0x78, 0x00, 0x00, 0x00, 0x07}},
    };
    for (const Case& c : cases) {
        ZelMemoryStream out(4, true);
        out.setByteOrder(c.order);
        ZelException(u"x", 7).writeTo(out);
        EXPECT_EQ(std::vector<u8>(out.buffer(), out.buffer() + out.size()), c.bytes);

        std::vector<u8> bytes = c.bytes;
        ZelMemoryStream in(bytes.data(), static_cast<u32>(bytes.size()), static_cast<u32>(bytes.size()));
        in.setByteOrder(c.order);
        // Starts from a different message and code so the checks show that readFrom replaces both.
        ZelException read(u"old", 1);
        read.readFrom(in);
        EXPECT_EQ(read.message().text(), u"x");
        EXPECT_EQ(read.code(), 7);
        // The reader consumes exactly the bytes the writer produced.
        EXPECT_EQ(in.position(), bytes.size());
    }
}

TEST(ZelExceptionTest, NegativeCodeTravelsAsItsBits)
{
    ZelMemoryStream out(4, true);
    ZelException(u"", -2).writeTo(out);
    const std::vector<u8> expected = {0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::vector<u8>(out.buffer(), out.buffer() + out.size()), expected);
    // Writing left the position at the end, so rewind before reading the same stream.
    out.seek(0);
    ZelException read;
    read.readFrom(out);
    // The code's bits go out unchanged, so reading them back as signed gives -2 again.
    EXPECT_EQ(read.code(), -2);
    EXPECT_TRUE(read.message().isEmpty());
}
