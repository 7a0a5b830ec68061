#include "Quarn/Ostrel/LoginCredentials.h"

#include <cstring>

namespace Tavo {

namespace {

// Zeroes field (limit + 1 bytes) and copies at most limit bytes of text, backing off to the
// start of a UTF-8 character that the limit would cut.
void copyLimited(char* field, u32 limit, const char* text)
{
    std::memset(field, 0, limit + 1);
    if (text == nullptr)
        return;
    u32 length = static_cast<u32>(strnlen(text, limit + 1));
    if (length > limit) {
        length = limit;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(field, text, length);
}

} // namespace

LoginCredentials::LoginCredentials()
{
    clear();
}

LoginCredentials::~LoginCredentials() = default;

void LoginCredentials::clear()
{
    std::memset(_user, 0, sizeof _user);
    std::memset(_password, 0, sizeof _password);
    _result = 0;
}

void LoginCredentials::set(const char* user, const char* password)
{
    copyLimited(_user, USER_BYTES, user);
    setPassword(password);
}

void LoginCredentials::setPassword(const char* password)
{
    copyLimited(_password, PASSWORD_BYTES, password);
}

} // namespace Tavo
