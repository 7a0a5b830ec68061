#pragma once
// User name and password as wide text. It has no serialised form, and no text form: the
// password is a secret.
#include "ZelFoundation/ZelString.h"

namespace Tavo {

class LoginInfoEx : public ZelObject {
public:
    LoginInfoEx() = default;
    LoginInfoEx(const LoginInfoEx&) = default;
    LoginInfoEx& operator=(const LoginInfoEx&) = default;
    ~LoginInfoEx() override;

    void clear();

    const ZelString& user() const { return _user; }
    void setUser(const ZelString& user) { _user = user; }
    const ZelString& password() const { return _password; }
    void setPassword(const ZelString& password) { _password = password; }

private:
    ZelString _user;
    ZelString _password;
};

} // namespace Tavo
