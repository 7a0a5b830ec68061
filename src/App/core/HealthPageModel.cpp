/*
 * Turns the last video-server status into a 16 by 4 grid of Off, On and not-configured cells. Rows
 * past the device's channel count are left empty, with blank text.
 */
#include "App/core/HealthPageModel.h"

namespace Tavo::Kestrom {

const char16_t* HealthPageModel::cellText(i32 value)
{
    switch (value) {
    case HealthCellOff:
        return u"Off";
    case HealthCellOn:
        return u"On";
    case HealthCellNotConfigured:
        return u"x";
    default:
        return u"";
    }
}

void HealthPageModel::showSiteStatus(
    const SiteState& site, std::shared_ptr<const ZelRemoteStatus_VideoServer> status, i32 channelCount)
{
    _siteText = ZelString::formatted(u"Current Site : %s", site.site.siteName);
    _hasStatus = true;
    _channelCount = channelCount;
    _status = std::move(status);
}

i32 HealthPageModel::cellValue(i32 row, i32 column) const
{
    // A row beyond channelCount is empty even within 16; for example, channelCount 8 makes rows 9
    // to 16 empty.
    if (row < 1 || row > kRows || row > _channelCount || column < 1 || column > kColumns)
        return HealthCellEmpty;
    // Without a status, or for a channel past the end of its list, the cell reads as not
    // configured.
    i32 value = HealthCellNotConfigured;
    if (_hasStatus && _status) {
        const std::vector<u8>* lists[]
            = {&_status->_alarmIn, &_status->_motion, &_status->_videoLoss, &_status->_videoBlind};
        const std::vector<u8>& list = *lists[column - 1];
        const auto channel = static_cast<std::size_t>(row - 1);
        if (channel < list.size()) {
            value = list[channel];
            // The video-loss list reads the other way round.
            if (column == 3)
                value = list[channel] == 0 ? HealthCellOn : HealthCellOff;
            // Any device value above 2 is shown as not configured, so the grid holds only the
            // three labelled states.
            if (value > HealthCellNotConfigured)
                value = HealthCellNotConfigured;
        }
    }
    return value;
}

} // namespace Tavo::Kestrom
