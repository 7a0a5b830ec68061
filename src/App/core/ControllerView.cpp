/*
 * Defines the abstract view interface's virtual destructor out of line.
 */
#include "App/core/ControllerView.h"

namespace Tavo::Kestrom {

ControllerView::~ControllerView() = default;

} // namespace Tavo::Kestrom
