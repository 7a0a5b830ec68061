/*
 * Builds the View Logs page: filter controls for log type, site name and an optional time range, a
 * choice of database, a table bound to a LogViewModel through LogViewTableModel, and CSV export.
 * View disables the controls, starts a view in the model and sends ViewLogs to the host; the
 * model's done handler re-enables the controls and reports ViewLogsDone. readFilter and
 * chosenArchiver expose the filter and the database choice. Each model change that reorders or
 * refills rows is bracketed by the table model's beginChange and endChange.
 */
#include "App/ui/CTabDlgViewLogs.h"

#include "App/core/CsvArchiver.h"
#include "App/core/EventIdToString.h"
#include "App/ui/DateTimePickers.h"
#include "App/ui/InformationMessageBox.h"
#include "App/ui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace Tavo {

using namespace Kestrom;

CTabDlgViewLogs::CTabDlgViewLogs(KestromPageHost& host, QWidget* parent)
    : QWidget(parent)
    , _host(host)
    , _table(new LogViewTableModel(_model, this))
    , _list(new QTableView)
    , _database(new QLabel(QStringLiteral("Main DB")))
    , _choose(new QPushButton(QStringLiteral("Choose")))
    , _revert(new QPushButton(QStringLiteral("Revert")))
    , _type(new QComboBox)
    , _site(new QLineEdit)
    , _range(new QCheckBox(QStringLiteral("Specify Time Range : ")))
    , _fromDate(makeDatePicker(QDate::currentDate().addDays(-1)))
    , _fromTime(makeTimePicker(QTime::currentTime()))
    , _toDate(makeDatePicker(QDate::currentDate()))
    , _toTime(makeTimePicker(QTime::currentTime()))
    , _view(new QPushButton(QStringLiteral("View")))
    , _exportAll(new QPushButton(QStringLiteral("Export All to CSV")))
    , _exportSelected(new QPushButton(QStringLiteral("Export Selected to CSV")))
    , _printAll(new QPushButton(QStringLiteral("Print All")))
    , _printSelected(new QPushButton(QStringLiteral("Print Selected")))
{
    _list->setModel(_table);
    _list->setShowGrid(true);
    _list->setSelectionBehavior(QAbstractItemView::SelectRows);
    _list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    _list->verticalHeader()->hide();
    _list->verticalHeader()->setDefaultSectionSize(20);
    _list->horizontalHeader()->setSectionsClickable(true);
    _list->horizontalHeader()->setSortIndicatorShown(false);
    _list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The widths are a minimum: a load widens a column to its content, and the last column
    // takes the width left over.
    _list->horizontalHeader()->setStretchLastSection(true);
    _list->horizontalHeader()->setResizeContentsPrecision(kFitRows);
    fitColumns();

    // The first three entries are group choices carrying AnyLogId, AllSystemLogs and AllEventLogs,
    // followed by one entry per event id. readFilter sends the current entry's data as logId.
    _type->addItem(QStringLiteral("=== All Log Types ==="), AnyLogId);
    _type->addItem(QStringLiteral("=== All System Logs ==="), AllSystemLogs);
    _type->addItem(QStringLiteral("=== All Event Logs ==="), AllEventLogs);
    for (const auto& [id, name] : EventIdToString::instance())
        _type->addItem(toQt(name), id);
    _type->setCurrentIndex(0);
    _type->setFixedWidth(200);
    // The box starts checked, which agrees with the pickers starting enabled.
    _range->setChecked(true);
    for (QPushButton* b : {_choose, _revert, _view, _exportAll, _exportSelected, _printAll, _printSelected})
        b->setAutoDefault(false);
    // The print buttons are hidden, and OnPrint only runs the export check.
    _printAll->hide();
    _printSelected->hide();

    auto* db = new QHBoxLayout;
    db->addWidget(new QLabel(QStringLiteral("Current DB : ")));
    db->addWidget(_database, 1);
    db->addWidget(_choose);
    db->addWidget(_revert);
    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Log Type : ")), 0, 0);
    filters->addWidget(_type, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("Sitename : ")), 0, 2);
    filters->addWidget(_site, 0, 3);
    auto* range = new QHBoxLayout;
    range->addWidget(_range);
    range->addWidget(_fromDate);
    range->addWidget(_fromTime);
    range->addWidget(new QLabel(QStringLiteral("~")));
    range->addWidget(_toDate);
    range->addWidget(_toTime);
    range->addStretch();
    range->addWidget(_view);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(_exportAll);
    buttons->addWidget(_exportSelected);
    buttons->addWidget(_printAll);
    buttons->addWidget(_printSelected);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(db);
    layout->addLayout(filters);
    layout->addLayout(range);
    layout->addWidget(_list, 1);
    layout->addLayout(buttons);

    connect(_view, &QPushButton::clicked, this, [this] { OnView(); });
    connect(_choose, &QPushButton::clicked, this, [this] { OnChooseDatabase(); });
    connect(_revert, &QPushButton::clicked, this, [this] { OnRevertDatabase(); });
    connect(_exportAll, &QPushButton::clicked, this, [this] { OnExport(false); });
    connect(_exportSelected, &QPushButton::clicked, this, [this] { OnExport(true); });
    connect(_printAll, &QPushButton::clicked, this, [this] { OnPrint(false); });
    connect(_printSelected, &QPushButton::clicked, this, [this] { OnPrint(true); });
    connect(_range, &QCheckBox::clicked, this, [this] { OnTimeRangeClicked(); });
    connect(
        _list->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { OnHeaderClick(c); });
    // The done handler undoes the disable done in OnView and passes the last row on to the host.
    _model.setDoneHandler([this](i32 lastRow) {
        enable(true);
        _host.sendMessage(AppMessage::ViewLogsDone, lastRow);
    });
}

CTabDlgViewLogs::~CTabDlgViewLogs()
{
    // The read-only archiver is closed before the unique_ptr deletes it.
    if (_chosenArchiver)
        _chosenArchiver->close();
}

void CTabDlgViewLogs::enable(bool enable)
{
    // Every control except the table is switched, including the hidden print buttons.
    for (QWidget* w : std::initializer_list<QWidget*> {_view, _type, _range, _fromDate, _fromTime, _toDate,
             _toTime, _site, _choose, _revert, _exportAll, _exportSelected, _printAll, _printSelected})
        w->setEnabled(enable);
}

void CTabDlgViewLogs::readFilter(LogQueryFilter& filter) const
{
    // With the box unchecked, fromTime and toTime are left as the caller set them.
    if (_range->isChecked()) {
        filter.fromTime = dateTimePickersToTime(_fromDate, _fromTime);
        filter.toTime = dateTimePickersToTime(_toDate, _toTime);
    }
    // This is either one of the three group codes or an event id, depending on the chosen entry.
    filter.logId = _type->currentData().toInt();
    filter.siteName = fromQt(_site->text());
}

void CTabDlgViewLogs::OnView()
{
    // The controls stay disabled until the model's done handler runs.
    enable(false);
    // The rows arrive during the call.
    _table->beginChange();
    _model.beginView();
    _host.sendMessage(AppMessage::ViewLogs, 0);
    _table->endChange();
    // The columns are fitted after endChange, so the widths are measured on the new rows.
    fitColumns();
}

void CTabDlgViewLogs::fitColumns()
{
    // Each column has a minimum width. For example, if column 1 measures 55 px it gets max(80, 55)
    // = 80, and if it measures 150 px it keeps 150.
    static constexpr int kMinimumWidths[] = {40, 80, 80, 80, 120, 80, 120};
    for (int c = 0; c < LogViewModel::kColumns; ++c) {
        // The measurement uses only kFitRows rows, as set by setResizeContentsPrecision.
        _list->resizeColumnToContents(c);
        _list->setColumnWidth(c, std::max(kMinimumWidths[c], _list->columnWidth(c)));
    }
}

void CTabDlgViewLogs::OnChooseDatabase()
{
    const QString path = _host.dialogs().openFile(
        this, QStringLiteral("*.db"), QStringLiteral("Sqlite database files(*.db)"));
    // An empty path means the dialog was cancelled, and the current database stays in use.
    if (path.isEmpty())
        return;
    // Any database chosen earlier is closed before it is replaced.
    if (_chosenArchiver)
        _chosenArchiver->close();
    // A file from elsewhere is only read.
    _chosenArchiver = std::make_unique<SqliteArchiver>(fromQt(path), SqliteArchiver::OpenMode::ReadOnly);
    _chosenArchiver->open();
    // The label shows only the file name, not the full path.
    _database->setText(QFileInfo(path).fileName());
}

void CTabDlgViewLogs::OnRevertDatabase()
{
    // With the main database in use there is nothing to revert.
    if (!_chosenArchiver)
        return;
    _chosenArchiver->close();
    _chosenArchiver.reset();
    _database->setText(QStringLiteral("Main DB"));
}

std::vector<u32> CTabDlgViewLogs::selectedRows() const
{
    // The set sorts the rows and keeps each row once. For example, a selection made bottom up as
    // 7, 2, 5 gives 2, 5, 7.
    std::set<u32> rows;
    for (const QModelIndex& index : _list->selectionModel()->selectedRows())
        rows.insert(static_cast<u32>(index.row()));
    return {rows.begin(), rows.end()};
}

void CTabDlgViewLogs::OnExport(bool selectedOnly)
{
    // For Export All the row list starts empty, and exportCheck decides with selectedOnly set to
    // false.
    std::vector<u32> rows = selectedOnly ? selectedRows() : std::vector<u32> {};
    // A message from exportCheck refuses the export; the message is shown and nothing is written.
    if (const auto message = _model.exportCheck(selectedOnly, rows)) {
        _host.dialogs().exclamation(this, toQt(*message));
        return;
    }
    if (!selectedOnly) {
        // Every row is exported in order. For example, a rowCount of 3 gives rows 0, 1, 2.
        rows.resize(static_cast<std::size_t>(_model.rowCount()));
        for (u32 i = 0; i < rows.size(); ++i)
            rows[i] = i;
    }
    // The archiver takes an empty first argument and gets its clock from the host.
    CsvArchiver csv({}, [this] { return _host.now(); });
    const bool opened = csv.open();
    // The program names the file: the operator learns where it went, or why it did not.
    const QString path = QFileInfo(QString::fromStdString(csv.filePath())).absoluteFilePath();
    if (opened) {
        // The progress popup stays up only while the rows are written.
        _host.popup().show(QStringLiteral("Save operation in progress..."), false, 0);
        _model.exportRows(csv, rows);
        _host.popup().hide();
        csv.close();
    }
    // An empty failure string means success; otherwise the failure text covers either a failed
    // open or a failed write.
    const std::string failure = csv.failure();
    if (failure.empty())
        _host.dialogs().information(this, QStringLiteral("The logs were exported to %1.").arg(path));
    else
        _host.dialogs().exclamation(this,
            QStringLiteral("The logs could not be exported to %1: %2.")
                .arg(path, QString::fromStdString(failure)));
}

void CTabDlgViewLogs::OnPrint(bool selectedOnly)
{
    const std::vector<u32> rows = selectedOnly ? selectedRows() : std::vector<u32> {};
    // Only the check runs, and nothing is printed.
    if (const auto message = _model.exportCheck(selectedOnly, rows))
        _host.dialogs().exclamation(this, toQt(*message));
}

void CTabDlgViewLogs::OnHeaderClick(int column)
{
    _table->beginChange();
    // The sort runs inside the change bracket so the view refreshes; the header's own sort
    // indicator is off.
    _model.sortByColumn(column);
    _table->endChange();
}

void CTabDlgViewLogs::OnTimeRangeClicked()
{
    // The clicked signal fires only on user clicks, not on setChecked, so the constructor's
    // checked state and the enabled pickers stay in step.
    const bool on = _range->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*> {_fromDate, _fromTime, _toDate, _toTime})
        w->setEnabled(on);
}

} // namespace Tavo
