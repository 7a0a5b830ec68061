#pragma once
// Shows a page list model in a list widget and takes its selection back.

#include "App/core/PageListModel.h"

class QListWidget;

namespace Tavo::Kestrom {

// A list that allows several selected entries, each click toggling one.
QListWidget* makeMultiSelectList();
// Refills the widget from the model, keeping the model's order and selection.
void showList(QListWidget* widget, const PageListModel& model);
// Copies the widget's selection into the model.
void takeSelection(const QListWidget* widget, PageListModel& model);

} // namespace Tavo::Kestrom
