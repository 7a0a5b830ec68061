/*
 * Declares the Schedule page, whose three combo boxes hold the schedule as indices into
 * SchedulePageModel's tables.
 */
#pragma once
// The Schedule page: when the scheduler fetches.

#include "App/core/SchedulePageModel.h"
#include "App/ui/KestromPageHost.h"
#include "App/ui/SetupPageIface.h"

#include <QWidget>

class QComboBox;

namespace Tavo {

class CTabDlgFetchSchedule : public QWidget, public Kestrom::SetupPageIface {
    Q_OBJECT
public:
    CTabDlgFetchSchedule(Kestrom::KestromPageHost& host, QWidget* parent);

    void enable(bool enable) override;
    void save(Kestrom::Configuration& config) override;
    void load(const Kestrom::Configuration& config) override;

    QComboBox* typeList() const { return _type; }
    QComboBox* hourList() const { return _hour; }
    QComboBox* minuteList() const { return _minute; }

private:
    // Handlers for the combos' index changes; both skip the host while _loading is set.
    void OnTypeChanged();
    void OnTimeChanged();

    Kestrom::KestromPageHost& _host;
    QComboBox* _type;
    QComboBox* _hour;
    QComboBox* _minute;
    // load() selects without telling the main dialog.
    bool _loading = false;
};

} // namespace Tavo
