/*
 * Drives the Events page: two multi-select lists drawn from an EventPageModel that holds both the
 * available events and the ones chosen for retrieval. Each button handler runs the same four
 * steps: copy the on-screen selections into the model, let the model move or drop entries, redraw
 * both lists from the model, and tell the host the settings changed. The model, not the widgets,
 * is the state that save and load work on.
 */
#include "App/ui/CTabDlgEvent.h"

#include "App/ui/PageListBinding.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tavo {

using namespace Kestrom;

CTabDlgEvent::CTabDlgEvent(KestromPageHost& host, QWidget* parent)
    : QWidget(parent)
    , _host(host)
    , _eventList(makeMultiSelectList())
    , _chosenList(makeMultiSelectList())
{
    auto* select = new QPushButton(QStringLiteral("Select =>"));
    auto* selectAll = new QPushButton(QStringLiteral("Select All =>"));
    auto* remove = new QPushButton(QStringLiteral("Remove"));
    auto* removeAll = new QPushButton(QStringLiteral("Remove All"));
    _buttons = {select, selectAll, remove, removeAll};
    // Off so that, inside the dialog, a focused button does not become the default one that Enter
    // would click.
    for (QPushButton* b : _buttons)
        b->setAutoDefault(false);
    connect(select, &QPushButton::clicked, this, [this] { OnSelect(); });
    connect(selectAll, &QPushButton::clicked, this, [this] { OnSelectAll(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(removeAll, &QPushButton::clicked, this, [this] { OnRemoveAll(); });
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton* b : _buttons)
        middle->addWidget(b);
    middle->addStretch();
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Event List")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Events to Retrieve")), 0, 2);
    grid->addWidget(_eventList, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(_chosenList, 1, 2);
    // Fills the model's event list before the first refresh, so the left list is not drawn empty.
    _model.fillEventList();
    refresh();
}

void CTabDlgEvent::refresh()
{
    showList(_eventList, _model.eventList());
    showList(_chosenList, _model.chosenList());
}

// Reads which rows are selected in each widget into the matching model list, so the model acts on
// what the operator sees.
void CTabDlgEvent::takeSelections()
{
    takeSelection(_eventList, _model.eventList());
    takeSelection(_chosenList, _model.chosenList());
}

void CTabDlgEvent::enable(bool enable)
{
    _eventList->setEnabled(enable);
    _chosenList->setEnabled(enable);
    for (QPushButton* b : _buttons)
        b->setEnabled(enable);
}

void CTabDlgEvent::save(Configuration& config)
{
    _model.save(config);
}

void CTabDlgEvent::load(const Configuration& config)
{
    // Same take, change, redraw order as the button handlers, but without changed(), so loading a
    // configuration is not reported as an edit.
    takeSelections();
    _model.load(config);
    refresh();
}

void CTabDlgEvent::OnSelect()
{
    takeSelections();
    // Only the rows selected in the event list move; OnSelectAll passes every index instead.
    _model.moveSelected(_model.eventList().selectedIndices());
    refresh();
    changed();
}

void CTabDlgEvent::OnSelectAll()
{
    takeSelections();
    _model.moveSelected(_model.eventList().allIndices());
    refresh();
    changed();
}

void CTabDlgEvent::OnRemove()
{
    takeSelections();
    _model.removeSelected();
    refresh();
    changed();
}

void CTabDlgEvent::OnRemoveAll()
{
    takeSelections();
    _model.removeAll();
    refresh();
    changed();
}

} // namespace Tavo
