/*
 * Defines the interface's virtual destructor once, out of line.
 */
#include "App/core/UiPoster.h"

namespace Tavo::Kestrom {

UiPoster::~UiPoster() = default;

} // namespace Tavo::Kestrom
