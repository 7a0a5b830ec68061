#pragma once
// Text between the core's strings and the toolkit's.

#include "ZelFoundation/ZelString.h"

#include <QString>

namespace Tavo::Kestrom {

inline QString toQt(const ZelString& text)
{
    return QString::fromStdU16String(text.text());
}

inline ZelString fromQt(const QString& text)
{
    return ZelString(text.toStdU16String());
}

} // namespace Tavo::Kestrom
