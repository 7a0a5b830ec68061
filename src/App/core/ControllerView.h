#pragma once
// The window side of the main controller: the pages, the pop-up and the status output. The
// controller calls it on the user-interface thread only; work from other threads is posted there.
#include "App/core/Archiver.h"
#include "App/core/ArchiverListener.h"
#include "App/core/LogQueryFilter.h"
#include "App/core/SiteInfo.h"
#include "App/core/SiteState.h"
#include "DeviceModel/ZelRemoteStatus.h"
#include "ZelFoundation/ZelString.h"
#include <ctime>
#include <memory>
#include <set>
#include <vector>

namespace Tavo::Kestrom {

// Not thread-safe: user-interface thread only.
class ControllerView {
public:
    virtual ~ControllerView();

    // Status page.
    virtual void showStatusLine(const ZelString& text) = 0;
    virtual void addRetrievedCount(i32 count) = 0;
    virtual void setSiteCount(i32 count) = 0;
    virtual void advanceProgress() = 0;
    virtual void updateStatusText() = 0;
    virtual void loadStatusPage() = 0;
    virtual bool healthCheckBox() = 0;
    virtual void setHealthCheckBox(bool checked) = 0;
    // The fetch range of the date and time pickers.
    virtual void fetchRange(std::time_t& from, std::time_t& to) = 0;

    // Every page at once, and the Sites page alone.
    virtual void enablePages(bool enable) = 0;
    virtual void enableSitesPage(bool enable) = 0;
    // Start-up: with loaded, the settings pages load from the configuration; otherwise they save
    // their defaults into it. The Status page loads in both cases.
    virtual void loadPages(bool loaded) = 0;
    // A settings page saves into the configuration (1 Sites, 2 Events, 3 Schedule, 4 General).
    virtual void savePage(i32 code) = 0;
    virtual void loadSitesPage() = 0;
    // The setup-file path the General page shows.
    virtual ZelString shownSetupFilePath() = 0;
    // The Sites page's scheduled sites and the Events page's chosen ids.
    virtual std::vector<SiteInfo> scheduledSites() = 0;
    virtual std::set<i32> selectedIds() = 0;

    // View Logs page: the database it reads (null: the main one), its filter, and the rows it
    // expects, which it sets back to 0 when the last one has arrived.
    virtual Archiver* viewArchiver() = 0;
    virtual void readViewFilter(LogQueryFilter& filter) = 0;
    virtual void setExpectedRows(i32 rows) = 0;
    virtual i32 expectedRows() = 0;
    virtual ArchiverListener* viewRowListener() = 0;

    // Health page.
    virtual void showSiteStatus(
        const SiteState& visit, std::shared_ptr<const ZelRemoteStatus> status, i32 channels)
        = 0;

    // Pop-up; autoHideMs 0 keeps it shown.
    virtual void showPopup(const ZelString& text, i32 autoHideMs) = 0;
    virtual void hidePopup() = 0;

    // The window closes itself.
    virtual void closeWindow() = 0;

    // A settings save failed while the last one had succeeded (or at the first save): the reason
    // in full.
    virtual void showSaveFailure(const ZelString& reason) = 0;
};

} // namespace Tavo::Kestrom
