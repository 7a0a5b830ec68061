#pragma once
// The state of the General settings page: its edit texts and check boxes.

#include "App/core/Configuration.h"

namespace Tavo::Kestrom {

// Not thread-safe: belongs to the user-interface thread.
class SettingsPageModel {
public:
    SettingsPageModel();

    void load(const Configuration& config);
    // An empty or zero time-out leaves the configuration's time-out as it is.
    void save(Configuration& config) const;
    // The up-down control's step: 0..3, wrapping; a value outside the range steps from its end.
    static ZelString stepRetry(const ZelString& text, bool up);

    ZelString setupFilePath;
    ZelString timeout;
    ZelString retry;
    ZelString nameServiceHost;
    ZelString nameServicePort;
    ZelString backupFolder;
    bool autoStart = false;
    bool autoCheckOnStart = false;
    bool backupEnabled = false;
};

} // namespace Tavo::Kestrom
