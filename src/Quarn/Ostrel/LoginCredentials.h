#pragma once
// The login form sent on the wire: a user name of at most 16 bytes and a password (or its
// digest) of at most 64 bytes, both NUL-terminated narrow text, and the login result a server
// session's facade decided. Holds a secret: never print or log it.
#include "ZelFoundation/ZelTypes.h"

namespace Tavo {

class LoginCredentials {
public:
    static constexpr u32 USER_BYTES = 16;
    static constexpr u32 PASSWORD_BYTES = 64;

    LoginCredentials();
    LoginCredentials(const LoginCredentials&) = default;
    LoginCredentials& operator=(const LoginCredentials&) = default;
    ~LoginCredentials();

    // Zeroes all three fields.
    void clear();
    // Copies at most 16 bytes of user, then setPassword. A cut never splits a UTF-8 character.
    void set(const char* user, const char* password);
    // Copies at most 64 bytes (null counts as empty text).
    void setPassword(const char* password);

    const char* user() const { return _user; }
    const char* password() const { return _password; }
    i32 result() const { return _result; }
    void setResult(i32 result) { _result = result; }

private:
    char _user[USER_BYTES + 1];
    char _password[PASSWORD_BYTES + 1];
    i32 _result;
};

} // namespace Tavo
