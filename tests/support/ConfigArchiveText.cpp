/*
 * Renders archive bytes as the one-line text form and encodes that text back into archive bytes,
 * without going through the archive's own reader or writer. parseChain walks the sibling links
 * from the bytes into a tree of Node values, and render/renderNode print that tree, folding string
 * objects and number arrays into shorthand. Parser reads the text into the same Node tree, and
 * encode lays it out again with fresh links. objectText and readObjectText wrap a ZelObject in a
 * single container item so that it can be compared with, or built from, that text.
 */
#include "support/ConfigArchiveText.h"

#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelMemoryStream.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace KestromTest {

namespace {

using Tavo::u16;
using Tavo::u32;
using Tavo::u8;

// Indexed by the type byte of an item, so the position of each name is its type code; type 0, a
// container, is printed with braces and never by name.
const char* const kTypeNames[]
    = {"PATH", "BOOL", "I8", "U8", "I16", "U16", "I32", "U32", "I64", "U64", "F32", "F64", "BIN"};

// One item of the archive: a container when type is 0, which fills only children, or a value item
// of any other type, which fills only data.
struct Node {
    u8 key = 0;
    u8 type = 0;
    Bytes data; // value items
    std::vector<Node> children; // containers
};

u32 at32(const Bytes& b, std::size_t pos)
{
    if (pos + 4 > b.size())
        throw std::runtime_error("archive text: read past the bytes");
    // Little-endian, so the bytes 01 02 00 00 read as 0x201 = 513.
    return u32(b[pos]) | u32(b[pos + 1]) << 8 | u32(b[pos + 2]) << 16 | u32(b[pos + 3]) << 24;
}

// Each item is a 10-byte header, then its value bytes: the key at pos, the type at pos+1, the next
// sibling's offset at pos+2 and, at pos+6, the value's size or, for a container, the offset of its
// first child. An offset of 0 ends a chain.
std::vector<Node> parseChain(const Bytes& b, u32 first, int depth)
{
    std::vector<Node> out;
    // Bounds the recursion, so bytes whose containers nest deeper than this throw instead of
    // exhausting the stack.
    if (depth > 200)
        throw std::runtime_error("archive text: too deep");
    for (u32 pos = first; pos != 0;) {
        // Each pass adds one node, so a chain whose links loop back grows past the byte count and
        // throws here rather than running forever.
        if (pos + 10 > b.size() || out.size() > b.size())
            throw std::runtime_error("archive text: bad link");
        Node n;
        n.key = b[pos];
        n.type = b[pos + 1];
        const u32 next = at32(b, pos + 2);
        const u32 sizeOrChild = at32(b, pos + 6);
        if (n.type == 0) {
            n.children = parseChain(b, sizeOrChild, depth + 1);
        } else {
            if (std::size_t(pos) + 10 + sizeOrChild > b.size())
                throw std::runtime_error("archive text: value past the bytes");
            n.data.assign(b.begin() + pos + 10, b.begin() + pos + 10 + sizeOrChild);
        }
        out.push_back(std::move(n));
        pos = next;
    }
    return out;
}

// Reads the bytes little-endian; empty data gives 0. With more than four bytes, the last ones are
// shifted out of the u32.
u32 le(const Bytes& d)
{
    u32 v = 0;
    for (std::size_t i = d.size(); i-- > 0;)
        v = v << 8 | d[i];
    return v;
}

std::string hexOf(const Bytes& d)
{
    std::string s;
    char buf[3];
    for (u8 c : d) {
        std::snprintf(buf, sizeof buf, "%02x", c);
        s += buf;
    }
    return s;
}

std::string valueText(const Node& n)
{
    const Bytes& d = n.data;
    const u32 v = le(d);
    switch (n.type) {
    case 1:
        // A BOOL whose data is not exactly one byte is shown as "?" plus its hex, so that it
        // cannot be read back as a proper true or false.
        return d.size() == 1 ? (v != 0 ? "true" : "false") : "?" + hexOf(d);
    case 2:
        // The cast sign-extends: the single byte ff reads as 255 through le, then as -1 after i8,
        // so it prints "-1".
        return std::to_string(int(Tavo::i8(v)));
    case 4:
        return std::to_string(int(Tavo::i16(v)));
    case 6:
        return std::to_string(Tavo::i32(v));
    case 3:
    case 5:
    case 7:
        return std::to_string(v);
    case 10: {
        float f;
        std::memcpy(&f, d.data(), 4);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", double(f));
        return buf;
    }
    default:
        // PATH, I64, U64, F64, BIN and any unknown type are printed as plain hex.
        return hexOf(d);
    }
}

bool printable(const Bytes& d)
{
    for (u8 c : d) {
        // A quote is rejected because Parser::token ends quoted text at the next quote, so a quote
        // inside the text could not be read back.
        if (c < 0x20 || c > 0x7e || c == '"')
            return false;
    }
    return true;
}

std::string render(const std::vector<Node>& nodes);

std::string renderNode(const Node& n)
{
    const std::string key = std::to_string(n.key);
    if (n.type != 0) {
        // Type codes from 13 upward have no name and print as "?", which Parser rejects as an
        // unknown type.
        const char* name = n.type < 13 ? kTypeNames[n.type] : "?";
        return key + ":" + name + "=" + valueText(n);
    }
    const auto& c = n.children;
    // A string object.
    if (!c.empty() && c[0].key == 1 && c[0].type == 5 && c[0].data.size() == 2) {
        // Mirrors Parser::entry: an empty string holds only its length item, and a non-empty one
        // adds a BIN item whose size matches the length. Anything else falls through to the brace
        // form.
        const u32 length = le(c[0].data);
        if (length == 0 && c.size() == 1)
            return key + ":STR=\"\"";
        if (length != 0 && c.size() == 2 && c[1].key == 2 && c[1].type == 12 && c[1].data.size() == length
            && printable(c[1].data))
            return key + ":STR=\"" + std::string(c[1].data.begin(), c[1].data.end()) + "\"";
    }
    // A number array.
    if (c.size() == 2 && c[0].key == 1 && c[0].type == 7 && c[1].key == 2 && c[1].type == 12) {
        const u32 count = le(c[0].data);
        const std::size_t size = c[1].data.size();
        // A count of 0, or a size that does not split into 1, 2 or 4-byte elements, falls through
        // to the brace form. For example, count 2 with 4 bytes gives width 2 and the text
        // U16[]=a,b.
        if (count != 0 && size % count == 0
            && (size / count == 1 || size / count == 2 || size / count == 4)) {
            const std::size_t width = size / count;
            std::string s = key + ":U" + std::to_string(width * 8) + "[]=";
            for (u32 i = 0; i < count; ++i) {
                if (i != 0)
                    s += ",";
                s += std::to_string(
                    le(Bytes(c[1].data.begin() + i * width, c[1].data.begin() + (i + 1) * width)));
            }
            return s;
        }
    }
    return key + "{" + render(c) + "}";
}

std::string render(const std::vector<Node>& nodes)
{
    std::string s;
    for (const Node& n : nodes) {
        if (!s.empty())
            s += " ";
        s += renderNode(n);
    }
    return s;
}

// Text to nodes.
class Parser {
public:
    explicit Parser(const std::string& text)
        : _t(text)
    {
    }

    // At the top level the list ends with the text; nested, it ends at the matching '}', which is
    // consumed. Meeting the other terminator throws.
    std::vector<Node> list(bool nested)
    {
        std::vector<Node> out;
        for (;;) {
            skip();
            if (_p == _t.size()) {
                if (nested)
                    fail("missing }");
                return out;
            }
            if (_t[_p] == '}') {
                if (!nested)
                    fail("stray }");
                ++_p;
                return out;
            }
            out.push_back(entry());
        }
    }

private:
    [[noreturn]] void fail(const char* what) const
    {
        throw std::runtime_error(
            std::string("archive text: ") + what + " at " + std::to_string(_p) + " in " + _t);
    }
    void skip()
    {
        while (_p < _t.size() && _t[_p] == ' ')
            ++_p;
    }
    unsigned long number()
    {
        std::size_t start = _p;
        while (_p < _t.size() && std::isdigit(static_cast<unsigned char>(_t[_p])))
            ++_p;
        if (start == _p)
            fail("number expected");
        // Only digits are taken, so the number is never negative. The key is later cut to a u8.
        return std::stoul(_t.substr(start, _p - start));
    }
    std::string token()
    {
        std::size_t start = _p;
        // A quoted token is returned with both quotes and may contain blanks. An unquoted one
        // stops at a blank or at '}', so "3:U8=5}" leaves the brace for list.
        if (_p < _t.size() && _t[_p] == '"') {
            const std::size_t end = _t.find('"', _p + 1);
            if (end == std::string::npos)
                fail("unterminated text");
            _p = end + 1;
            return _t.substr(start, _p - start);
        }
        while (_p < _t.size() && _t[_p] != ' ' && _t[_p] != '}')
            ++_p;
        return _t.substr(start, _p - start);
    }

    // Lowest byte first, keeping only width bytes: -1 with width 2 gives ff ff.
    static Bytes leBytes(unsigned long long v, int width)
    {
        Bytes b;
        for (int i = 0; i < width; ++i)
            b.push_back(u8(v >> (8 * i)));
        return b;
    }

    static Node value(u8 key, u8 type, Bytes data)
    {
        Node n;
        n.key = key;
        n.type = type;
        n.data = std::move(data);
        return n;
    }

    Node entry()
    {
        // The key is followed either by '{' for a container or by ':' TYPE '=' value.
        const u8 key = static_cast<u8>(number());
        if (_p < _t.size() && _t[_p] == '{') {
            ++_p;
            Node n;
            n.key = key;
            n.children = list(true);
            return n;
        }
        if (_p >= _t.size() || _t[_p] != ':')
            fail("':' or '{' expected");
        ++_p;
        // The type name runs up to the next '=', so it may contain "[]".
        const std::size_t eq = _t.find('=', _p);
        if (eq == std::string::npos)
            fail("'=' expected");
        const std::string type = _t.substr(_p, eq - _p);
        _p = eq + 1;
        const std::string v = token();
        if (type == "STR") {
            if (v.size() < 2 || v.front() != '"' || v.back() != '"')
                fail("quoted text expected");
            const std::string text = v.substr(1, v.size() - 2);
            Node n;
            n.key = key;
            // The layout that renderNode recognises as a string: a U16 length item with key 1,
            // then a BIN item with key 2 only when the text is not empty.
            n.children.push_back(value(1, 5, leBytes(text.size(), 2)));
            if (!text.empty())
                n.children.push_back(value(2, 12, Bytes(text.begin(), text.end())));
            return n;
        }
        if (type == "U8[]" || type == "U16[]" || type == "U32[]") {
            const int width = type == "U8[]" ? 1 : type == "U16[]" ? 2 : 4;
            Bytes data;
            u32 count = 0;
            std::size_t i = 0;
            // Splits on commas. "1,2" as U8[] gives count 2 and data 01 02, while an empty value
            // gives count 0 and no data.
            while (i < v.size()) {
                std::size_t end = v.find(',', i);
                if (end == std::string::npos)
                    end = v.size();
                const Bytes e = leBytes(std::stoull(v.substr(i, end - i)), width);
                data.insert(data.end(), e.begin(), e.end());
                ++count;
                i = end + 1;
            }
            Node n;
            n.key = key;
            n.children.push_back(value(1, 7, leBytes(count, 4)));
            n.children.push_back(value(2, 12, data));
            return n;
        }
        for (u8 t = 1; t < 13; ++t) {
            if (type != kTypeNames[t])
                continue;
            switch (t) {
            case 1:
                if (v != "true" && v != "false")
                    fail("true or false expected");
                return value(key, t, Bytes {u8(v == "true")});
            case 2:
            case 3:
                // stoll accepts a sign, and leBytes keeps only the low bytes, so "-1" as I8 is
                // stored as ff.
                return value(key, t, leBytes(std::stoll(v), 1));
            case 4:
            case 5:
                return value(key, t, leBytes(std::stoll(v), 2));
            case 6:
            case 7:
                return value(key, t, leBytes(std::stoll(v), 4));
            case 10: {
                const float f = std::stof(v);
                u32 bits;
                std::memcpy(&bits, &f, 4);
                return value(key, t, leBytes(bits, 4));
            }
            case 12:
                // The hex is regrouped into blank-separated pairs before being handed to hex; a
                // trailing odd digit is dropped by spaced.
                return value(key, t, hex(spaced(v)));
            default:
                // PATH, I64, U64 and F64 have names but are not accepted here.
                fail("type not supported");
            }
        }
        fail("unknown type");
    }

    static std::string spaced(const std::string& h)
    {
        std::string s;
        for (std::size_t i = 0; i + 1 < h.size(); i += 2)
            s += h.substr(i, 2) + " ";
        return s;
    }

    // A reference, so the parser must not outlive the text it was built from.
    const std::string& _t;
    std::size_t _p = 0;
};

// Lays the nodes out in pre-order; each item links to its next sibling.
void encode(Bytes& out, const std::vector<Node>& nodes)
{
    // The header of each item is written with a next link of 0. Once the following sibling's
    // position is known, the previous sibling's link at offset +2 is patched to point at it, so
    // the last sibling keeps 0.
    std::size_t previous = 0;
    bool hasPrevious = false;
    for (const Node& n : nodes) {
        const std::size_t pos = out.size();
        if (hasPrevious) {
            const Bytes link = le32(u32(pos));
            std::copy(link.begin(), link.end(), out.begin() + previous + 2);
        }
        // A container's first child is encoded directly after its 10-byte header, hence pos + 10;
        // an empty container stores 0, which parseChain reads as an empty chain.
        const u32 sizeOrChild = n.type == 0 ? (n.children.empty() ? 0 : u32(pos + 10)) : u32(n.data.size());
        const Bytes header = archiveItem(n.key, n.type, 0, sizeOrChild);
        out.insert(out.end(), header.begin(), header.end());
        // Children are written before the next sibling, so a sibling's link skips over the whole
        // subtree.
        if (n.type == 0)
            encode(out, n.children);
        else
            out.insert(out.end(), n.data.begin(), n.data.end());
        previous = pos;
        hasPrevious = true;
    }
}

} // namespace

std::string archiveText(const Bytes& bytes)
{
    if (bytes.size() < 30)
        throw std::runtime_error("archive text: no header");
    // The offset of the first item under the root is read from byte 26 of the header.
    return render(parseChain(bytes, at32(bytes, 26), 0));
}

Bytes archiveBytes(const std::string& text)
{
    const std::vector<Node> nodes = Parser(text).list(false);
    // For an empty list, 0 is passed, which parseChain reads as an empty root chain; otherwise 30,
    // the shortest header that archiveText accepts, where encode places the first item.
    Bytes out = archiveHeader(nodes.empty() ? 0 : 30);
    encode(out, nodes);
    return out;
}

std::string objectText(const Tavo::ZelObject& object)
{
    Tavo::ZelMemoryStream stream(256, true);
    Tavo::ZelArchive archive;
    archive.attach(stream, true);
    // Writing the object as item 1 puts its items inside a single container at the root, which is
    // checked below.
    archive.writeObject(1, object);
    const Bytes bytes = contents(stream);
    const std::vector<Node> root = parseChain(bytes, at32(bytes, 26), 0);
    if (root.size() != 1 || root[0].key != 1 || root[0].type != 0)
        throw std::runtime_error("archive text: the object's container is missing");
    return render(root[0].children);
}

void readObjectText(Tavo::ZelObject& object, const std::string& text)
{
    // Wrapping the text in "1{...}" builds the same single container that objectText expects, so
    // readObject(1, ...) finds the object's items in it.
    Bytes bytes = archiveBytes("1{" + text + "}");
    Tavo::ZelMemoryStream stream(bytes.data(), u32(bytes.size()), u32(bytes.size()));
    Tavo::ZelArchive archive;
    archive.attach(stream, false);
    archive.readObject(1, object);
}

} // namespace KestromTest
