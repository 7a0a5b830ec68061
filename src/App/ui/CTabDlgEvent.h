/*
 * Declares the Events page, which keeps its state in an EventPageModel and its two QListWidgets in
 * step with it.
 */
#pragma once
// The Events page: the log ids a fetch asks for.

#include "App/core/EventPageModel.h"
#include "App/ui/KestromPageHost.h"
#include "App/ui/SetupPageIface.h"

#include <QWidget>

class QListWidget;
class QPushButton;

namespace Tavo {

class CTabDlgEvent : public QWidget, public Kestrom::SetupPageIface {
    Q_OBJECT
public:
    CTabDlgEvent(Kestrom::KestromPageHost& host, QWidget* parent);

    void enable(bool enable) override;
    void save(Kestrom::Configuration& config) override;
    void load(const Kestrom::Configuration& config) override;
    // Asks the model to sort the chosen ids into event ids and system ids; the model fills both
    // sets.
    void splitSelectedIds(std::set<i32>& eventIds, std::set<i32>& systemIds) const
    {
        _model.splitSelectedIds(eventIds, systemIds);
    }

    void OnSelect();
    void OnSelectAll();
    void OnRemove();
    void OnRemoveAll();

    QListWidget* eventList() const { return _eventList; }
    QListWidget* chosenList() const { return _chosenList; }

private:
    void refresh();
    void takeSelections();
    // Every button handler reports the operator's edit through here after the lists are redrawn.
    void changed() { _host.sendMessage(Kestrom::AppMessage::SettingsChanged, 2); }

    Kestrom::KestromPageHost& _host;
    Kestrom::EventPageModel _model;
    QListWidget* _eventList;
    QListWidget* _chosenList;
    // The four buttons in layout order, so enable() can switch them together.
    std::vector<QPushButton*> _buttons;
};

} // namespace Tavo
