/*
 * Runs the Schedule page: three combo boxes for schedule type, hour and minute whose items come
 * from SchedulePageModel's text tables, so each combo's current index is the value the model saves
 * and loads. Operator changes report a settings change to the host; load() sets the indices under
 * the _loading flag so restoring a configuration is not reported.
 */
#include "App/ui/CTabDlgFetchSchedule.h"

#include "App/ui/QtText.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Tavo {

using namespace Kestrom;

CTabDlgFetchSchedule::CTabDlgFetchSchedule(KestromPageHost& host, QWidget* parent)
    : QWidget(parent)
    , _host(host)
    , _type(new QComboBox)
    , _hour(new QComboBox)
    , _minute(new QComboBox)
{
    // Items are added by position, so index i in each combo matches entry i of the model's table.
    for (i32 i = 0; i < SchedulePageModel::kTypeCount; ++i)
        _type->addItem(toQt(SchedulePageModel::typeText(i)));
    for (i32 i = 0; i < SchedulePageModel::kHourCount; ++i)
        _hour->addItem(toQt(SchedulePageModel::hourText(i)));
    for (i32 i = 0; i < SchedulePageModel::kMinuteCount; ++i)
        _minute->addItem(toQt(SchedulePageModel::minuteText(i)));
    // The defaults are set before the signals are connected, so they neither report a change nor
    // run OnTypeChanged.
    const SchedulePageModel initial;
    _type->setCurrentIndex(initial.typeIndex);
    _hour->setCurrentIndex(initial.hourIndex);
    _minute->setCurrentIndex(initial.minuteIndex);

    auto* group = new QGroupBox(QStringLiteral("Retrieve Log Data"));
    auto* row = new QHBoxLayout(group);
    row->addWidget(_type);
    row->addSpacing(20);
    row->addWidget(_hour);
    row->addWidget(new QLabel(QStringLiteral("Hour.")));
    row->addWidget(_minute);
    row->addWidget(new QLabel(QStringLiteral("Min.")));
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();

    connect(_type, &QComboBox::currentIndexChanged, this, [this] { OnTypeChanged(); });
    connect(_hour, &QComboBox::currentIndexChanged, this, [this] { OnTimeChanged(); });
    connect(_minute, &QComboBox::currentIndexChanged, this, [this] { OnTimeChanged(); });
}

void CTabDlgFetchSchedule::OnTypeChanged()
{
    if (!_loading)
        _host.sendMessage(AppMessage::SettingsChanged, 3);
    // The hour matters only for a daily schedule; this also runs during load, so a restored type
    // sets the hour's state. Picking a non-daily type greys the hour while the minute stays
    // usable.
    _hour->setEnabled(_type->currentIndex() == ScheduleDaily);
}

void CTabDlgFetchSchedule::OnTimeChanged()
{
    if (!_loading)
        _host.sendMessage(AppMessage::SettingsChanged, 3);
}

void CTabDlgFetchSchedule::enable(bool enable)
{
    _type->setEnabled(enable);
    // Enables the hour whatever the type; only OnTypeChanged ties it to the type.
    _hour->setEnabled(enable);
    _minute->setEnabled(enable);
}

void CTabDlgFetchSchedule::save(Configuration& config)
{
    // A fresh model takes just the three indices before writing them into the configuration.
    SchedulePageModel model;
    model.typeIndex = _type->currentIndex();
    model.hourIndex = _hour->currentIndex();
    model.minuteIndex = _minute->currentIndex();
    model.save(config);
}

void CTabDlgFetchSchedule::load(const Configuration& config)
{
    SchedulePageModel model;
    model.load(config);
    // setCurrentIndex emits currentIndexChanged only when the index differs, and the handler runs
    // within the call, so the flag must be set before these calls and cleared after.
    _loading = true;
    _type->setCurrentIndex(model.typeIndex);
    _hour->setCurrentIndex(model.hourIndex);
    _minute->setCurrentIndex(model.minuteIndex);
    _loading = false;
}

} // namespace Tavo
