#pragma once
// A text form of archive items for the configuration tests, read straight from the bytes (not
// through the archive's reader) and turned back into bytes by an encoder of its own:
//
//   3:U8=5  1:BOOL=true  2:I32=-1  11:F32=0.5  4:BIN=01ff   value items (BIN in hex)
//   2:STR="Europe/London"                                  a string object {1:U16 length, 2:BIN}
//   5:U8[]=1,2  9:U16[]=  4:U32[]=7                       a number array {1:U32 count, 2:BIN}
//   8{1:U8=0 2{...}}                                        a container and its items
//
// Items are separated by blanks and listed in stream order, which for freshly written archives
// is write order.
#include "support/ByteVectors.h"

#include "ZelFoundation/ZelObject.h"

#include <string>

namespace KestromTest {

// The items under the root of an archive that starts at offset 0 of bytes.
std::string archiveText(const Bytes& bytes);
// An archive whose root holds the items of text.
Bytes archiveBytes(const std::string& text);

// What object.writeTo puts into a container: the object is written as item 1 of a fresh archive
// and the container's items are rendered.
std::string objectText(const Tavo::ZelObject& object);
// Reads object from a container holding the items of text (bytes built by hand, not by the
// archive's writer).
void readObjectText(Tavo::ZelObject& object, const std::string& text);

} // namespace KestromTest
