/*
 * Declares the Sites page, a QWidget that is also a SetupPageIface page of the host. Its enable,
 * save and load are the host's calls, the On handlers are the button actions, and accessors expose
 * the two lists and the model.
 */
#pragma once
// The Sites page: the imported sites and the sites a fetch visits.

#include "App/core/SitePageModel.h"
#include "App/ui/KestromPageHost.h"
#include "App/ui/SetupPageIface.h"

#include <QWidget>

class QListWidget;
class QPushButton;

namespace Tavo {

class CTabDlgSite : public QWidget, public Kestrom::SetupPageIface {
    Q_OBJECT
public:
    CTabDlgSite(Kestrom::KestromPageHost& host, QWidget* parent);

    void enable(bool enable) override;
    void save(Kestrom::Configuration& config) override;
    void load(const Kestrom::Configuration& config) override;
    void fillSiteList();
    // Forwards to the model, which fills the caller's list with the states of the scheduled sites.
    void copyScheduledSites(std::list<Kestrom::SiteState>& pending) const
    {
        _model.copyScheduledSites(pending);
    }
    std::vector<Kestrom::SiteInfo> scheduledSites() const;

    void OnSelect();
    void OnSelectAll();
    void OnRemove();
    void OnRemoveAll();
    void OnAddCustom();

    QListWidget* siteList() const { return _siteList; }
    QListWidget* scheduledList() const { return _scheduledList; }
    const Kestrom::SitePageModel& model() const { return _model; }

private:
    void refresh();
    void takeSelections();
    // This page sends 1 with SettingsChanged, while the General page sends 4.
    void changed() { _host.sendMessage(Kestrom::AppMessage::SettingsChanged, 1); }

    Kestrom::KestromPageHost& _host;
    Kestrom::SitePageModel _model;
    QListWidget* _siteList;
    QListWidget* _scheduledList;
    // The five buttons are kept so that enable can switch them together with both lists.
    std::vector<QPushButton*> _buttons;
};

} // namespace Tavo
