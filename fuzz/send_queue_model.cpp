// The send queue against a plain model of its arithmetic, with operations decoded from the
// input: pushes of copies and references (lone, or header part then payload), hand-out, partial
// writes, pop, rollback, reset and the space queries. Any disagreement aborts.
#include "Quarn/Wendle/SendQueue.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

using namespace Tavo;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Reads the fuzz input front to back; past the end every read yields 0, so decoding an operation
// never fails.
class Input {
public:
    Input(const u8* data, size_t size)
        : _data(data)
        , _size(size)
    {
    }
    bool empty() const { return _at >= _size; }
    u8 byte() { return _at < _size ? _data[_at++] : 0; }
    u16 word() { return static_cast<u16>(byte() | (byte() << 8)); }

private:
    const u8* _data;
    size_t _size;
    size_t _at = 0;
};

// One entry as the queue should hold it. bytes is what a hand-out must show, copy chooses a stored
// copy over a reference to owner's packet, and size is the queue space the model charges for it.
struct Entry {
    i32 type;
    std::vector<u8> bytes;
    bool copy;
    // A reference entry's packet must live until the pop.
    std::shared_ptr<Packet> owner;
    u32 size;
};

// Keeps the queue's space arithmetic in plain form: space is used from writePos onwards and is
// reclaimed only when the queue empties.
struct Model {
    explicit Model(u32 queueCapacity)
        : capacity(queueCapacity)
    {
    }

    u32 capacity;
    u32 writePos = 0;
    std::deque<Entry> entries;
    bool handedOut = false;
    u32 consumed = 0;
    // lastBytes, lastEntries and lastType describe the newest record, which is what a rollback
    // withdraws: one entry, or two when a type -1 header part is followed by an entry of another
    // type.
    u32 lastBytes = 0;
    u32 lastEntries = 0;
    i32 lastType = 0;

    static bool priority(i32 t) { return t == 5 || t == 13 || t == 80; }

    // Charges 9 bytes of overhead plus the copied bytes, or REFERENCE_SIZE for a reference, and
    // needs strictly more room than that. With capacity 100 and writePos 80, an 11-byte copy is
    // refused (20 >= 20) and a 10-byte copy fits, leaving writePos at 99.
    bool push(Entry e)
    {
        const u64 body = e.copy ? e.bytes.size() : SendQueue::REFERENCE_SIZE;
        if (body + 9 >= u64(capacity) - writePos)
            return false;
        e.size = static_cast<u32>(9 + body);
        // A non-header entry right after a lone header part joins its record, so both are
        // withdrawn together.
        if (lastEntries == 1 && lastType == -1 && e.type != -1) {
            lastEntries = 2;
            lastBytes += e.size;
        } else {
            lastEntries = 1;
            lastBytes = e.size;
        }
        lastType = e.type;
        writePos += e.size;
        entries.push_back(std::move(e));
        return true;
    }
    void clearRecord() { lastEntries = lastBytes = 0, lastType = 0; }
    void pop()
    {
        // The front entry belongs to the newest record when the queue holds no more entries than
        // that record; popping it ends the record, so no rollback remains.
        const bool inRecord = lastEntries != 0 && entries.size() <= lastEntries;
        entries.pop_front();
        handedOut = false;
        consumed = 0;
        if (entries.empty())
            writePos = 0;
        if (inRecord)
            clearRecord();
    }
    // A record cannot be withdrawn once its first entry is at the front and has been handed out.
    bool canRollback() const { return lastEntries != 0 && !(handedOut && entries.size() <= lastEntries); }
    void rollback()
    {
        for (u32 i = 0; i < lastEntries; ++i)
            entries.pop_back();
        writePos -= lastBytes;
        if (entries.empty())
            writePos = 0;
        clearRecord();
    }
    u32 priorityCount() const
    {
        u32 n = 0;
        for (const Entry& e : entries)
            n += priority(e.type);
        return n;
    }
};

// PTYPE_NONE gives the packet no header, so the queue sees exactly these bytes; the shared pointer
// keeps the packet alive for a reference entry.
std::shared_ptr<Packet> packetOf(const std::vector<u8>& bytes)
{
    auto p = std::make_shared<Packet>(true, 64);
    p->begin(0, Packet::PTYPE_NONE);
    p->write(bytes.data(), static_cast<u32>(bytes.size()));
    p->markEnd();
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    // The capacity ranges from 16 to 4111 bytes.
    const u32 capacity = 16 + in.word() % 4096;
    const bool growable = in.byte() & 1;
    SendQueue q(capacity, growable, 16 + in.byte());
    Model m(capacity);
    static const i32 types[] = {0, -1, 5, 13, 80, 20, 25, 112, 1000, -7};
    u8 fill = 0;

    for (int step = 0; step < 4000 && !in.empty(); ++step) {
        const u8 op = in.byte();
        switch (op % 8) {
        case 0:
        case 1: { // one push
            // Lengths run from 1 to capacity + 16, so some pushes can never fit.
            std::vector<u8> bytes(1 + in.word() % (capacity + 16));
            for (u8& b : bytes)
                b = fill++;
            // A push is a reference only when bits 4 and 5 of the opcode are both set.
            const bool copy = (op & 0x30) != 0x30;
            Entry e {types[in.byte() % 10], bytes, copy, packetOf(bytes), 0};
            check(q.push(*e.owner, e.type, copy) == m.push(e));
            break;
        }
        case 2: { // a packet in two entries: header part, then payload
            Packet p;
            const u32 payloadLength = in.byte() + 1u;
            // The first push copies only the 8-byte header part that expectHeader exposes;
            // payload() then moves the view onto the body for the second push.
            p.begin(in.word(), Packet::PTYPE_NEW).fill(fill++, payloadLength);
            p.finish();
            p.expectHeader();
            std::vector<u8> header(p.buffer(), p.buffer() + 8);
            const bool headerIn = q.push(p, -1, true);
            check(headerIn == m.push(Entry {-1, header, true, nullptr, 0}));
            if (headerIn) {
                p.payload();
                std::vector<u8> body(p.buffer() + 8, p.buffer() + 8 + payloadLength);
                const i32 type = types[in.byte() % 10];
                check(q.push(p, type, true) == m.push(Entry {type, body, true, nullptr, 0}));
            }
            break;
        }
        case 3: { // hand out the front
            // Starts from a value outside the type table, so the check below shows that
            // frontPacket wrote the type.
            i32 type = 12345;
            Packet* view = q.frontPacket(type);
            check((view != nullptr) == !m.entries.empty());
            if (view) {
                const Entry& e = m.entries.front();
                m.handedOut = true;
                check(type == e.type);
                check(view->position() == m.consumed);
                check(view->remains() == e.bytes.size() - m.consumed);
                check(std::memcmp(view->buffer(), e.bytes.data(), e.bytes.size()) == 0);
                if (!e.copy)
                    check(view->buffer() == e.owner->buffer());
            }
            break;
        }
        case 4: { // a partial write from the view
            if (m.handedOut) {
                i32 type;
                Packet* view = q.frontPacket(type);
                const u32 left = view->remains();
                // Consumes 1 to left bytes, or none when the view is already spent.
                const u32 n = left == 0 ? 0 : 1 + in.word() % left;
                view->seek(view->position() + n);
                m.consumed += n;
            }
            break;
        }
        case 5:
            if (m.handedOut) {
                i32 type;
                q.frontPacket(type);
                q.pop(type);
                m.pop();
            }
            break;
        case 6:
            if (m.canRollback()) {
                q.rollback();
                m.rollback();
            } else if (m.lastEntries == 0) {
                // With no record to withdraw, the queue must take no action, and the model is left
                // unchanged.
                q.rollback(); // nothing to withdraw
            }
            break;
        default:
            if ((op & 0xF0) == 0xF0) {
                q.reset();
                m = Model(capacity);
            } else {
                const u32 length = in.word() * 17u;
                // canPut must follow the same strict rule as push. The length runs up to 65535 ×
                // 17, beyond any capacity here.
                check(q.canPut(length) == (u64(length) + 9 < u64(capacity) - m.writePos));
            }
            break;
        }
        check(q.count() == m.entries.size());
        check(q.isEmpty() == m.entries.empty());
        check(q.priorityCount() == m.priorityCount());
        const u32 room = capacity - m.writePos;
        // The free space reported is the room past writePos less 10, and 0 below that. With
        // capacity 100 and writePos 95, room 5 gives 0.
        check(q.freeSpace() == (room < 10 ? 0 : room - 10));
    }
    return 0;
}
