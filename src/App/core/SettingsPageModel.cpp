/*
 * Holds the General page's edit texts and check boxes as the user sees them; load fills them from
 * the configuration and save writes them back. Numbers leave as decimal text and come back through
 * parseDecimal32, and the constructor's defaults apply until load is called.
 */
#include "App/core/SettingsPageModel.h"

#include "App/core/TextHelpers.h"

namespace Tavo::Kestrom {

SettingsPageModel::SettingsPageModel()
    : setupFilePath(u"C:\\Marlix\\Marlix_Setup.xml")
    , timeout(u"30")
    , retry(u"1")
    , nameServiceHost(Configuration::defaultNameServiceHost())
    , nameServicePort(u"10088")
{
}

void SettingsPageModel::load(const Configuration& config)
{
    // Retry, time-out and port are shown as decimal text so the page's edit boxes can hold them.
    retry = ZelString::formatted(u"%d", config.retryCount);
    timeout = ZelString::formatted(u"%d", config.connectionTimeout);
    setupFilePath = config.setupFilePath;
    nameServiceHost = config.nameServiceHost;
    nameServicePort = ZelString::formatted(u"%d", config.nameServicePort);
    backupFolder = config.backupFolder;
    autoStart = config.autoStart;
    autoCheckOnStart = config.autoCheckOnStart;
    backupEnabled = config.backupEnabled;
}

void SettingsPageModel::save(Configuration& config) const
{
    // Retry count and name-service port are stored as parsed, with whatever parseDecimal32 makes
    // of their text.
    config.retryCount = parseDecimal32(retry.text());
    // A time-out of 0 would fail every connection at once after the next start.
    if (const i32 seconds = parseDecimal32(timeout.text()); seconds > 0)
        config.connectionTimeout = seconds;
    // Paths and host are copied as typed; nothing is checked here.
    config.setupFilePath = setupFilePath;
    config.nameServiceHost = nameServiceHost;
    config.nameServicePort = parseDecimal32(nameServicePort.text());
    config.backupFolder = backupFolder;
    config.autoStart = autoStart;
    config.autoCheckOnStart = autoCheckOnStart;
    config.backupEnabled = backupEnabled;
}

ZelString SettingsPageModel::stepRetry(const ZelString& text, bool up)
{
    constexpr i32 kMin = 0;
    constexpr i32 kMax = 3;
    i32 value = parseDecimal32(text.text());
    // Example: up from 3 gives 0, down from 0 gives 3; up from 7 gives 0, and down from -2 gives
    // 3.
    if (up)
        value = (value >= kMax || value < kMin) ? kMin : value + 1;
    else
        value = (value <= kMin || value > kMax) ? kMax : value - 1;
    return ZelString::formatted(u"%d", value);
}

} // namespace Tavo::Kestrom
