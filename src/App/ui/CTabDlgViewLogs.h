/*
 * Declares the View Logs page. It owns the LogViewModel, an optional read-only SqliteArchiver for
 * a database file chosen by the operator, and the Qt controls, whose pointers are exposed through
 * accessors.
 */
#pragma once
// The View Logs page: stored logs by type, site and time, sorted and exported.

#include "App/core/LogViewModel.h"
#include "App/core/SqliteArchiver.h"
#include "App/ui/KestromPageHost.h"
#include "App/ui/LogViewTableModel.h"
#include "App/ui/SetupPageIface.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimeEdit;

namespace Tavo {

class CTabDlgViewLogs : public QWidget, public Kestrom::SetupPageIface {
    Q_OBJECT
public:
    CTabDlgViewLogs(Kestrom::KestromPageHost& host, QWidget* parent);
    ~CTabDlgViewLogs() override;

    void enable(bool enable) override;
    void readFilter(Kestrom::LogQueryFilter& filter) const;
    // The main database is in use exactly when no archiver was chosen; OnRevertDatabase sets the
    // pointer back to null.
    bool usingMainDatabase() const { return _chosenArchiver == nullptr; }
    // The chosen database; null while the main one is used.
    Kestrom::SqliteArchiver* chosenArchiver() const { return _chosenArchiver.get(); }
    Kestrom::LogViewModel& model() { return _model; }

    void OnView();
    void OnChooseDatabase();
    void OnRevertDatabase();
    void OnExport(bool selectedOnly);
    void OnPrint(bool selectedOnly);
    void OnHeaderClick(int column);
    void OnTimeRangeClicked();

    QTableView* list() const { return _list; }
    QLabel* databaseLabel() const { return _database; }
    QComboBox* typeList() const { return _type; }
    QLineEdit* siteEdit() const { return _site; }
    QCheckBox* rangeBox() const { return _range; }
    QDateEdit* fromDate() const { return _fromDate; }
    QTimeEdit* fromTime() const { return _fromTime; }
    QDateEdit* toDate() const { return _toDate; }
    QTimeEdit* toTime() const { return _toTime; }
    QPushButton* viewButton() const { return _view; }

private:
    // Rows measured when the columns fit their content: the first ones and those in view.
    static constexpr int kFitRows = 500;

    // Returns the selected row numbers in ascending order, each row once.
    std::vector<u32> selectedRows() const;
    void fitColumns();

    Kestrom::KestromPageHost& _host;
    Kestrom::LogViewModel _model;
    // The archiver is replaced on each choice, reset by revert and closed in the destructor.
    std::unique_ptr<Kestrom::SqliteArchiver> _chosenArchiver;
    // The page owns the table model as its Qt parent; this pointer does not own it.
    Kestrom::LogViewTableModel* _table;
    QTableView* _list;
    QLabel* _database;
    QPushButton* _choose;
    QPushButton* _revert;
    QComboBox* _type;
    QLineEdit* _site;
    QCheckBox* _range;
    QDateEdit* _fromDate;
    QTimeEdit* _fromTime;
    QDateEdit* _toDate;
    QTimeEdit* _toTime;
    QPushButton* _view;
    QPushButton* _exportAll;
    QPushButton* _exportSelected;
    QPushButton* _printAll;
    QPushButton* _printSelected;
};

} // namespace Tavo
