/*
 * Copies a PageListModel into a QListWidget and reads its selection back. showList rebuilds every
 * item in model order, so takeSelection can match widget rows to model entries by index.
 */
#include "App/ui/PageListBinding.h"

#include "App/ui/QtText.h"

#include <QListWidget>

namespace Tavo::Kestrom {

QListWidget* makeMultiSelectList()
{
    auto* list = new QListWidget;
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    return list;
}

void showList(QListWidget* widget, const PageListModel& model)
{
    widget->clear();
    for (const PageListEntry& entry : model.entries()) {
        auto* item = new QListWidgetItem(toQt(entry.text), widget);
        item->setSelected(entry.selected);
    }
}

void takeSelection(const QListWidget* widget, PageListModel& model)
{
    // Stops at the shorter of the two, leaving any extra model entries unchanged.
    for (u32 i = 0; i < model.size() && i < static_cast<u32>(widget->count()); ++i)
        model.setSelected(i, widget->item(static_cast<int>(i))->isSelected());
}

} // namespace Tavo::Kestrom
