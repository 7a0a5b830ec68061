/*
 * Builds the Sites page: two multi-select lists, with the imported sites on the left and the
 * scheduled sites on the right, and move buttons between them, all backed by a SitePageModel. The
 * model holds the state, and the list widgets only show it and hand back selections. Most button
 * handlers copy both widgets' selections into the model, let the model change its lists, redraw
 * both lists from the model, and then tell the host with SettingsChanged that the page changed.
 * Any model change must be followed by refresh, or the widgets show stale entries.
 */
#include "App/ui/CTabDlgSite.h"

#include "App/ui/PageListBinding.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tavo {

using namespace Kestrom;

CTabDlgSite::CTabDlgSite(KestromPageHost& host, QWidget* parent)
    : QWidget(parent)
    , _host(host)
    , _siteList(makeMultiSelectList())
    , _scheduledList(makeMultiSelectList())
{
    auto* select = new QPushButton(QStringLiteral("Select =>"));
    auto* selectAll = new QPushButton(QStringLiteral("Select All =>"));
    auto* remove = new QPushButton(QStringLiteral("Remove"));
    auto* removeAll = new QPushButton(QStringLiteral("Remove All"));
    auto* addCustom = new QPushButton(QStringLiteral("Add Custom"));
    _buttons = {select, selectAll, remove, removeAll, addCustom};
    // No button becomes the default when it has focus, so pressing Enter elsewhere does not
    // trigger a move.
    for (QPushButton* b : _buttons)
        b->setAutoDefault(false);
    connect(select, &QPushButton::clicked, this, [this] { OnSelect(); });
    connect(selectAll, &QPushButton::clicked, this, [this] { OnSelectAll(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(removeAll, &QPushButton::clicked, this, [this] { OnRemoveAll(); });
    connect(addCustom, &QPushButton::clicked, this, [this] { OnAddCustom(); });

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    // Add Custom is kept out of the middle column and placed under the scheduled list instead.
    for (QPushButton* b : {select, selectAll, remove, removeAll})
        middle->addWidget(b);
    middle->addStretch();
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Site List")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Scheduled Sites")), 0, 2);
    grid->addWidget(_siteList, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(_scheduledList, 1, 2);
    grid->addWidget(addCustom, 2, 2, Qt::AlignRight);
    // The site list is filled from the host's setup sites once at construction; load later fills
    // it again together with the configuration.
    fillSiteList();
}

void CTabDlgSite::takeSelections()
{
    // The widgets' current selections are copied into the model first, so that a model step
    // working on selected entries sees what the operator picked before refresh rebuilds the
    // widgets.
    takeSelection(_siteList, _model.siteList());
    takeSelection(_scheduledList, _model.scheduledList());
}

void CTabDlgSite::refresh()
{
    showList(_siteList, _model.siteList());
    showList(_scheduledList, _model.scheduledList());
}

void CTabDlgSite::fillSiteList()
{
    // Only the site list is redrawn here; the scheduled list keeps what it shows.
    _model.fillSiteList(_host.setupSites());
    showList(_siteList, _model.siteList());
}

void CTabDlgSite::enable(bool enable)
{
    _siteList->setEnabled(enable);
    _scheduledList->setEnabled(enable);
    for (QPushButton* b : _buttons)
        b->setEnabled(enable);
}

void CTabDlgSite::save(Configuration& config)
{
    _model.save(config);
}

void CTabDlgSite::load(const Configuration& config)
{
    // The model takes the configuration and the host's setup sites together, and then both lists
    // are redrawn from it.
    _model.load(config, _host.setupSites());
    refresh();
}

std::vector<SiteInfo> CTabDlgSite::scheduledSites() const
{
    // Takes the model's scheduled states and keeps only the site part of each, in the model's
    // order.
    std::list<SiteState> states;
    _model.copyScheduledSites(states);
    std::vector<SiteInfo> out;
    for (const SiteState& s : states)
        out.push_back(s.site);
    return out;
}

void CTabDlgSite::OnSelect()
{
    takeSelections();
    // The indices come from the site list's selection, which takeSelections has just copied in.
    _model.selectSites(_model.siteList().selectedIndices());
    refresh();
    changed();
}

void CTabDlgSite::OnSelectAll()
{
    takeSelections();
    _model.selectSites(_model.siteList().allIndices());
    refresh();
    changed();
}

void CTabDlgSite::OnRemove()
{
    takeSelections();
    // Removal works on the selections taken just before it.
    _model.removeSelected();
    refresh();
    changed();
}

void CTabDlgSite::OnRemoveAll()
{
    // Selections are not taken, because removing everything does not depend on them.
    _model.removeAll();
    refresh();
    changed();
}

void CTabDlgSite::OnAddCustom()
{
    const std::optional<CustomSiteInput> input = _host.dialogs().addCustomSite(this);
    // A cancelled dialog changes nothing and sends no message.
    if (!input)
        return;
    takeSelections();
    // The host's tick count is passed with the input to the model's addCustom.
    _model.addCustom(*input, _host.tickCount());
    refresh();
    changed();
}

} // namespace Tavo
