#pragma once
// The archive rules every configuration class shares, declared once per class as a list of
// items in write order; reads and writes are both derived from that list.
//
//   constexpr auto kItems = cfg::items(cfg::item<1>(&Ntp::text1), cfg::item<2>(&Ntp::value2), ...);
//   void Ntp::writeTo(ZelArchive& a) const { cfg::writeAll(a, *this, kItems); }
//   void Ntp::readFrom(ZelArchive& a) { cfg::readAll(a, *this, kItems); }
//
// The form of an item follows from its member's type:
//   bool, i8, u8, i16, u16, i32, u32, float   scalar item, always written
//   a ZelObject (ZelString, ZelTimeZone, ...)  nested object, always written
//   std::vector<u8 | u16 | u32>                number array, written when not empty
//   std::vector<T>, T a ZelObject              object array, written when not empty; a present
//                                              list takes the stored count and its elements are
//                                              read over in place
//   std::vector<std::shared_ptr<T>>            tree list: every slot gets a fresh node, so a copy
//                                              that shares the old nodes keeps them
//   ByteSet                                    u8 array in ascending order; reading adds to it
// A reader that finds no item leaves the member as it is; a stored count of 0 empties a list.
//
// Named exceptions to those rules:
//   cfg::item<K, cfg::KeepOnZeroCount>(&C::list)  a stored count of 0 leaves the list as it was
//   cfg::map<KeysKey, ValuesKey, Rule, Order>(&C::table)  a std::map as two arrays in ascending
//       key order; Rule says when a read replaces the table (see MapRule)
//   cfg::packedTime<K>(&C::time)                  a ZelTime as its bare UINT32 value
//   GeneralScheduleItem::scheduleItems()          items 253 to 255, appended to a subclass's list
//   cfg::subcategories(cfg::item<1>(&C::general), ...)  the per-sub-category walk over the
//       configuration's bound sub-category ids
//
// Every count a peer sends goes through listCount or numberArrayCount before anything is sized
// from it; the lists nested in one list claim no more elements together than the archive holds
// item headers; tree lists nest at most kMaxTreeDepth levels. Violations throw ZelException code
// ZelArchive::Malformed, and the object keeps what was read before.
#include "ZelFoundation/ZelArchive.h"
#include "ZelFoundation/ZelTime.h"

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <type_traits>
#include <vector>

namespace Tavo {

// A set of bytes with the additive archive form.
class ByteSet : public std::set<u8> {
public:
    using std::set<u8>::set;
};

namespace cfg {

// Levels of child lists a tree read may nest.
constexpr u32 kMaxTreeDepth = 32;

// The stored count of the object array under key, refused (code Malformed) unless the archive's
// bytes can hold that many elements, and, inside the elements of another list, unless they can
// hold it besides every element claimed since the outermost list. The key must be present.
u32 listCount(ZelArchive& archive, u8 key);

// Held while the elements of an object array are read. An element absent from the archive is
// still a default object, so without a shared budget each element of a list could claim
// thousands more for a few bytes, level after level.
class ListElementsGuard {
public:
    ListElementsGuard();
    ~ListElementsGuard();
    ListElementsGuard(const ListElementsGuard&) = delete;
    ListElementsGuard& operator=(const ListElementsGuard&) = delete;
};

// The stored count of the number array under key, refused unless its data item holds exactly
// count * width bytes. The key must be present.
u32 numberArrayCount(ZelArchive& archive, u8 key, u32 width);

// Held while the children of one tree level are read; throws past kMaxTreeDepth levels.
class TreeDepthGuard {
public:
    TreeDepthGuard();
    ~TreeDepthGuard();
    TreeDepthGuard(const TreeDepthGuard&) = delete;
    TreeDepthGuard& operator=(const TreeDepthGuard&) = delete;
};

// Policies.
struct Plain { };
struct KeepOnZeroCount { };

// When a map read replaces the table (it is emptied and refilled pair by pair, a repeated key
// keeping the later value). A map whose items are absent is always left as it was.
enum class MapRule {
    // Both arrays present with equal counts; otherwise the table stays.
    EqualCounts,
    // Both arrays present; every key takes the value at its position, values beyond the keys are
    // ignored; fewer values than keys leaves the table as it was.
    KeyDriven,
    // The keys array present; the values array must then be present (code 5 otherwise); pairs
    // are taken up to the shorter of the two.
    ValueDriven,
};
enum class MapOrder { KeysFirst, ValuesFirst };

namespace detail {

template <class T> struct IsVector : std::false_type {
};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};
template <class T> struct IsSharedPtr : std::false_type {
};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using Element = T;
};

template <class T>
concept Scalar = std::is_same_v<T, bool> || std::is_same_v<T, i8> || std::is_same_v<T,
    u8> || std::is_same_v<T, i16> || std::is_same_v<T, u16> || std::is_same_v<T, i32> || std::is_same_v<T,
    u32> || std::is_same_v<T, float>;

template <class T>
concept Number = std::is_same_v<T, u8> || std::is_same_v<T, u16> || std::is_same_v<T, u32>;

template <class T>
concept Object = std::is_base_of_v<ZelObject, T>;

template <class T>
concept NumberList = IsVector<T>::value && Number<typename IsVector<T>::Element>;

template <class T>
concept ObjectList = IsVector<T>::value && Object<typename IsVector<T>::Element>;

template <class T>
concept TreeList = IsVector<T>::value && IsSharedPtr<typename IsVector<T>::Element>::value;

template <Scalar T> void writeScalar(ZelArchive& a, u8 key, T v)
{
    if constexpr (std::is_same_v<T, bool>)
        a.writeBool(key, v);
    else if constexpr (std::is_same_v<T, i8>)
        a.writeInt8(key, v);
    else if constexpr (std::is_same_v<T, u8>)
        a.writeUInt8(key, v);
    else if constexpr (std::is_same_v<T, i16>)
        a.writeInt16(key, v);
    else if constexpr (std::is_same_v<T, u16>)
        a.writeUInt16(key, v);
    else if constexpr (std::is_same_v<T, i32>)
        a.writeInt32(key, v);
    else if constexpr (std::is_same_v<T, u32>)
        a.writeUInt32(key, v);
    else
        a.writeFloat32(key, v);
}

template <Scalar T> void readScalar(ZelArchive& a, u8 key, T& v)
{
    if constexpr (std::is_same_v<T, bool>)
        a.readBool(key, v);
    else if constexpr (std::is_same_v<T, i8>)
        a.readInt8(key, v);
    else if constexpr (std::is_same_v<T, u8>)
        a.readUInt8(key, v);
    else if constexpr (std::is_same_v<T, i16>)
        a.readInt16(key, v);
    else if constexpr (std::is_same_v<T, u16>)
        a.readUInt16(key, v);
    else if constexpr (std::is_same_v<T, i32>)
        a.readInt32(key, v);
    else if constexpr (std::is_same_v<T, u32>)
        a.readUInt32(key, v);
    else
        a.readFloat32(key, v);
}

template <Number T> void writeNumbers(ZelArchive& a, u8 key, const T* data, std::size_t count)
{
    if constexpr (sizeof(T) == 1)
        a.writeUInt8Array(key, data, static_cast<u32>(count));
    else if constexpr (sizeof(T) == 2)
        a.writeUInt16Array(key, data, static_cast<u32>(count));
    else
        a.writeUInt32Array(key, data, static_cast<u32>(count));
}

// The whole number array under a present key.
template <Number T> std::vector<T> readNumbers(ZelArchive& a, u8 key)
{
    std::vector<T> out(numberArrayCount(a, key, sizeof(T)));
    if (out.empty())
        return out;
    if constexpr (sizeof(T) == 1)
        a.readUInt8Array(key, out.data(), 0, 0);
    else if constexpr (sizeof(T) == 2)
        a.readUInt16Array(key, out.data(), 0, 0);
    else
        a.readUInt32Array(key, out.data(), 0, 0);
    return out;
}

// The values of a map: numbers or objects, as a list in key order.
template <class V> void writeValues(ZelArchive& a, u8 key, const std::vector<V>& values)
{
    if constexpr (Number<V>)
        writeNumbers(a, key, values.data(), values.size());
    else
        a.writeObjects(key, values.begin(), values.end());
}

template <class V> u32 valueCount(ZelArchive& a, u8 key)
{
    if constexpr (Number<V>)
        return numberArrayCount(a, key, sizeof(V));
    else
        return listCount(a, key);
}

// count is what valueCount returned for the same key.
template <class V> std::vector<V> readValues(ZelArchive& a, u8 key, u32 count)
{
    if constexpr (Number<V>) {
        return readNumbers<V>(a, key);
    } else {
        std::vector<V> out(count);
        if (!out.empty()) {
            ListElementsGuard elements;
            a.readObjects(key, out.data(), 0, 0);
        }
        return out;
    }
}

} // namespace detail

// One member under one key; P is Plain or KeepOnZeroCount.
template <u8 Key, class C, class M, class P = Plain> struct Item {
    static constexpr u8 key = Key;
    M C::*member;

    template <class O> void write(ZelArchive& a, const O& o) const
    {
        const M& v = o.*member;
        if constexpr (detail::Scalar<M>) {
            detail::writeScalar(a, Key, v);
        } else if constexpr (detail::Object<M>) {
            a.writeObject(Key, v);
        } else if constexpr (std::is_same_v<M, ByteSet>) {
            if (!v.empty()) {
                const std::vector<u8> bytes(v.begin(), v.end());
                detail::writeNumbers(a, Key, bytes.data(), bytes.size());
            }
        } else if constexpr (detail::NumberList<M>) {
            if (!v.empty())
                detail::writeNumbers(a, Key, v.data(), v.size());
        } else if constexpr (detail::ObjectList<M> || detail::TreeList<M>) {
            if (!v.empty())
                a.writeObjects(Key, v.begin(), v.end());
        } else {
            static_assert(sizeof(M) == 0, "no archive form for this member type");
        }
    }

    template <class O> void read(ZelArchive& a, O& o) const
    {
        M& v = o.*member;
        if constexpr (detail::Scalar<M>) {
            detail::readScalar(a, Key, v);
        } else if constexpr (detail::Object<M>) {
            a.readObject(Key, v);
        } else {
            if (!a.hasItem(Key))
                return;
            if constexpr (std::is_same_v<M, ByteSet>) {
                for (u8 b : detail::readNumbers<u8>(a, Key))
                    v.insert(b);
            } else if constexpr (detail::NumberList<M>) {
                auto stored = detail::readNumbers<typename detail::IsVector<M>::Element>(a, Key);
                if (!stored.empty() || !std::is_same_v<P, KeepOnZeroCount>)
                    v = std::move(stored);
            } else if constexpr (detail::ObjectList<M>) {
                const u32 count = listCount(a, Key);
                if (count == 0) {
                    if constexpr (!std::is_same_v<P, KeepOnZeroCount>)
                        v.clear();
                    return;
                }
                v.resize(count);
                ListElementsGuard elements;
                a.readObjects(Key, v.data(), 0, 0);
            } else if constexpr (detail::TreeList<M>) {
                using Node = typename detail::IsSharedPtr<typename detail::IsVector<M>::Element>::Element;
                const u32 count = listCount(a, Key);
                TreeDepthGuard depth;
                M fresh;
                fresh.reserve(count);
                for (u32 i = 0; i < count; ++i)
                    fresh.push_back(std::make_shared<Node>());
                v = std::move(fresh);
                if (count != 0) {
                    ListElementsGuard elements;
                    a.readObjects(Key, v.data(), 0, 0);
                }
            } else {
                static_assert(sizeof(M) == 0, "no archive form for this member type");
            }
        }
    }
};

template <u8 Key, class P = Plain, class C, class M> constexpr Item<Key, C, M, P> item(M C::*member)
{
    return Item<Key, C, M, P> {member};
}

// A table as two arrays, pair by pair in ascending key order; written when not empty.
template <u8 KeysKey, u8 ValuesKey, MapRule Rule, MapOrder Order, class C, class K, class V> struct MapItem {
    std::map<K, V> C::*member;

    template <class O> void write(ZelArchive& a, const O& o) const
    {
        const std::map<K, V>& table = o.*member;
        if (table.empty())
            return;
        std::vector<K> keys;
        std::vector<V> values;
        keys.reserve(table.size());
        values.reserve(table.size());
        for (const auto& [k, v] : table) {
            keys.push_back(k);
            values.push_back(v);
        }
        if constexpr (Order == MapOrder::KeysFirst) {
            detail::writeNumbers(a, KeysKey, keys.data(), keys.size());
            detail::writeValues(a, ValuesKey, values);
        } else {
            detail::writeValues(a, ValuesKey, values);
            detail::writeNumbers(a, KeysKey, keys.data(), keys.size());
        }
    }

    template <class O> void read(ZelArchive& a, O& o) const
    {
        std::map<K, V>& table = o.*member;
        if (!a.hasItem(KeysKey))
            return;
        if constexpr (Rule != MapRule::ValueDriven) {
            if (!a.hasItem(ValuesKey))
                return;
        }
        const u32 keyCount = numberArrayCount(a, KeysKey, sizeof(K));
        const u32 valueCount = detail::valueCount<V>(a, ValuesKey);
        if constexpr (Rule == MapRule::EqualCounts) {
            if (keyCount != valueCount)
                return;
        } else if constexpr (Rule == MapRule::KeyDriven) {
            if (valueCount < keyCount)
                return;
        }
        const std::vector<K> keys = detail::readNumbers<K>(a, KeysKey);
        std::vector<V> values = detail::readValues<V>(a, ValuesKey, valueCount);
        const std::size_t pairs = std::min(keys.size(), values.size());
        std::map<K, V> fresh;
        for (std::size_t i = 0; i < pairs; ++i)
            fresh[keys[i]] = std::move(values[i]);
        table = std::move(fresh);
    }
};

template <u8 KeysKey, u8 ValuesKey, MapRule Rule, MapOrder Order = MapOrder::KeysFirst, class C, class K,
    class V>
constexpr MapItem<KeysKey, ValuesKey, Rule, Order, C, K, V> map(std::map<K, V> C::*member)
{
    static_assert(detail::Number<K>, "map keys are numbers");
    return {member};
}

// A ZelTime written as its bare packed value (UINT32), not as a nested object.
template <u8 Key, class C> struct PackedTimeItem {
    ZelTime C::*member;

    template <class O> void write(ZelArchive& a, const O& o) const
    {
        a.writeUInt32(Key, (o.*member).value());
    }
    template <class O> void read(ZelArchive& a, O& o) const
    {
        u32 value = 0;
        if (a.readUInt32(Key, value))
            (o.*member).setValue(value);
    }
};

template <u8 Key, class C> constexpr PackedTimeItem<Key, C> packedTime(ZelTime C::*member)
{
    return {member};
}

namespace detail {
template <class T> constexpr auto asTuple(const T& item)
{
    return std::tuple<T>(item);
}
template <class... T> constexpr auto asTuple(const std::tuple<T...>& items)
{
    return items;
}
} // namespace detail

// The items of a class in write order; a tuple of items (such as scheduleItems()) is spliced in.
template <class... T> constexpr auto items(const T&... entries)
{
    return std::tuple_cat(detail::asTuple(entries)...);
}

// The sub-records of a per-sub-category configuration, each an item whose key is its id.
template <class Tuple> struct Subcategories {
    Tuple entries;
};

template <class... T> constexpr auto subcategories(const T&... entries)
{
    return Subcategories<std::tuple<T...>> {std::tuple<T...>(entries...)};
}

template <class O, class... T> void writeAll(ZelArchive& a, const O& o, const std::tuple<T...>& list)
{
    std::apply([&](const auto&... i) { (i.write(a, o), ...); }, list);
}

template <class O, class... T> void readAll(ZelArchive& a, O& o, const std::tuple<T...>& list)
{
    std::apply([&](const auto&... i) { (i.read(a, o), ...); }, list);
}

// Only the bound sub-category ids, in their order (twice when listed twice); unbound, nothing.
template <class O, class Tuple> void writeAll(ZelArchive& a, const O& o, const Subcategories<Tuple>& subs)
{
    for (u8 id : o.subCategoryIds()) {
        std::apply(
            [&](const auto&... i) { ((i.key == id ? a.writeObject(id, o.*(i.member)) : void()), ...); },
            subs.entries);
    }
}

// An id listed again is read once: a second read of the same item gives the same result.
template <class O, class Tuple> void readAll(ZelArchive& a, O& o, const Subcategories<Tuple>& subs)
{
    std::bitset<256> read;
    for (u8 id : o.subCategoryIds()) {
        if (read.test(id))
            continue;
        read.set(id);
        std::apply(
            [&](const auto&... i) { ((i.key == id ? void(a.readObject(id, o.*(i.member))) : void()), ...); },
            subs.entries);
    }
}

} // namespace cfg
} // namespace Tavo
