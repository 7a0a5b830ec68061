/*
 * Destructor and clear, which empties both the user and password.
 */
#include "Quarn/Ostrel/LoginInfoEx.h"

namespace Tavo {

LoginInfoEx::~LoginInfoEx() = default;

void LoginInfoEx::clear()
{
    _user.clear();
    _password.clear();
}

} // namespace Tavo
