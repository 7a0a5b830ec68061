#pragma once
// The state of the Health Check page: the last status shown and its cell table.

#include "App/core/SiteState.h"
#include "DeviceModel/ZelRemoteStatus_VideoServer.h"
#include <memory>

namespace Tavo::Kestrom {

enum HealthCell : i32 {
    HealthCellOff = 0,
    HealthCellOn = 1,
    HealthCellNotConfigured = 2,
    // A row beyond the device's channels: drawn empty.
    HealthCellEmpty = -1,
};

// Not thread-safe: belongs to the user-interface thread; a status reaches it posted.
class HealthPageModel {
public:
    static constexpr i32 kRows = 16;
    static constexpr i32 kColumns = 4;

    // "Off", "On", "x"; empty for an empty cell.
    static const char16_t* cellText(i32 value);

    // status may be null when the reply was no video-server status.
    void showSiteStatus(
        const SiteState& site, std::shared_ptr<const ZelRemoteStatus_VideoServer> status, i32 channelCount);
    // row 1..16, column 1..4 ("A-In", "Mo", "VLoss", "VBlind").
    i32 cellValue(i32 row, i32 column) const;

    bool hasStatus() const { return _hasStatus; }
    i32 channelCount() const { return _channelCount; }
    const ZelString& siteText() const { return _siteText; }

private:
    bool _hasStatus = false;
    i32 _channelCount = kRows;
    std::shared_ptr<const ZelRemoteStatus_VideoServer> _status;
    ZelString _siteText;
};

} // namespace Tavo::Kestrom
