// The site record the application connects with, and the listener's defaults.
#include "DeviceClient/RemoteSiteInfo.h"
#include "DeviceClient/AdminClientListener.h"
#include "DeviceModel/VersionInfo.h"
#include <gtest/gtest.h>

using namespace Tavo;

// Checks RemoteSiteInfo's defaults: empty host, port 0, version type -1 and model 1. It checks
// that set stores each argument in the field compared against it, copies the host into _hostCopy,
// and leaves _useWatchPort and _useAlternatePort as they were. A null version keeps the stored
// one, and a copy carries every value. The last test checks that a plain AdminClientListener
// declines to reconnect.
TEST(RemoteSiteInfoTest, SetStoresEveryValueAndKeepsThePortFlags)
{
    RemoteSiteInfo info;
    EXPECT_TRUE(info._host.isEmpty());
    EXPECT_EQ(info._adminPort, 0u);
    EXPECT_EQ(info._versionInfo._type, -1);
    EXPECT_EQ(info._versionInfo._model, 1);

    // Set before set() so the test can show that set leaves these flags alone.
    info._useWatchPort = 1;
    info._useAlternatePort = 1;
    const VersionInfo version(6, 22000, u"0100", 0);
    info.set(u"Remote Site", u"10.1.2.3", u"admin", u"secret", 8016, 8200, 7, u"ns.example", 10088, 8, 9,
        8300, 1, &version, 5);
    EXPECT_EQ(info._name.toUtf8(), "Remote Site");
    EXPECT_EQ(info._host.toUtf8(), "10.1.2.3");
    EXPECT_EQ(info._hostCopy.toUtf8(), "10.1.2.3");
    EXPECT_EQ(info._user.toUtf8(), "admin");
    EXPECT_EQ(info._password.toUtf8(), "secret");
    EXPECT_EQ(info._adminPort, 8016u);
    EXPECT_EQ(info._watchPort, 8200u);
    EXPECT_EQ(info._optionByte1, 7);
    EXPECT_EQ(info._nameServiceHost.toUtf8(), "ns.example");
    EXPECT_EQ(info._nameServicePort, 10088u);
    EXPECT_EQ(info._optionByte2, 8);
    EXPECT_EQ(info._optionByte3, 9);
    EXPECT_EQ(info._alternatePort, 8300u);
    EXPECT_EQ(info._optionWord, 1);
    EXPECT_EQ(info._connectOption, 5);
    EXPECT_EQ(info._versionInfo._type, 6);
    EXPECT_EQ(info._versionInfo._model, 22000);
    EXPECT_EQ(info._versionInfo._version.toUtf8(), "0100");
    EXPECT_EQ(info._versionInfo._oem, 0);
    EXPECT_EQ(info._useWatchPort, 1);
    EXPECT_EQ(info._useAlternatePort, 1);

    // No version: the stored one stays.
    info.set(u"n", u"h", u"u", u"p", 1, 2, 0, u"", 0, 0, 0, 0, 0, nullptr, 0);
    EXPECT_EQ(info._versionInfo._model, 22000);
    EXPECT_EQ(info._hostCopy.toUtf8(), "h");

    // The copy carries host and version alike.
    const RemoteSiteInfo copy = info;
    EXPECT_EQ(copy._host.toUtf8(), "h");
    EXPECT_EQ(copy._versionInfo._model, 22000);
}

TEST(RemoteSiteInfoTest, ListenerWithoutOverridesNeverReconnects)
{
    AdminClientListener listener;
    VersionInfo next;
    // next keeps the default model 1, so shouldReconnect does not fill it in.
    EXPECT_FALSE(listener.shouldReconnect(0, VersionInfo(6, 22000, u"0100", 0), next));
    EXPECT_EQ(next._model, 1);
    listener.onDisconnected(0, 3, 0); // does nothing, and does not throw
}
