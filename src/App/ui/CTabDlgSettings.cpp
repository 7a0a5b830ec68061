/*
 * Runs the Settings page, which mirrors a SettingsPageModel: load() copies a configuration through
 * the model into the controls, and save() builds a model from the controls and writes it back. The
 * setup file, name-server host and port and the backup folder are disabled edits, filled from
 * code: by their browse or change dialogs, by load and at construction. Retry and timeout accept
 * digits only; retry is stepped by its arrow buttons or the Up and Down keys, and a timeout that
 * does not parse above zero is replaced, when editing ends, by the value last saved or loaded,
 * kept in _keptTimeout.
 */
#include "App/ui/CTabDlgSettings.h"

#include "App/core/TextHelpers.h"
#include "App/ui/QtText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace Tavo {

using namespace Kestrom;

namespace {

// The pattern also accepts the empty string, so the field can be cleared; the validator is a child
// of the edit and goes with it.
QLineEdit* digitsEdit()
{
    auto* edit = new QLineEdit;
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

} // namespace

CTabDlgSettings::CTabDlgSettings(KestromPageHost& host, QWidget* parent)
    : QWidget(parent)
    , _pageHost(host)
    , _setupFile(new QLineEdit)
    , _browseSetup(new QPushButton(QStringLiteral("Browse...")))
    , _reload(new QPushButton(QStringLiteral("Reload")))
    , _autoStart(new QCheckBox(QStringLiteral("Start automatically when Windows starts up (not supported)")))
    , _timeout(digitsEdit())
    , _retry(digitsEdit())
    , _retryUp(new QToolButton)
    , _retryDown(new QToolButton)
    , _autoCheck(new QCheckBox(QStringLiteral("Start remote health check when program starts up")))
    , _host(new QLineEdit)
    , _port(new QLineEdit)
    , _changeTarnis(new QPushButton(QStringLiteral("Change Tarnis Info.")))
    , _backup(new QCheckBox(QStringLiteral("Archive received logs to backup database files")))
    , _backupFolder(new QLineEdit)
    , _browseBackup(new QPushButton(QStringLiteral("Browse...")))
{
    // These controls only display values; the buttons and load set their text.
    _setupFile->setEnabled(false);
    _autoStart->setEnabled(false);
    _host->setEnabled(false);
    _port->setEnabled(false);
    _backupFolder->setEnabled(false);
    _retryUp->setArrowType(Qt::UpArrow);
    _retryDown->setArrowType(Qt::DownArrow);
    _retry->setMaximumWidth(40);
    _timeout->setMaximumWidth(60);
    // Routes the retry edit's key presses through eventFilter so the arrow keys step the value.
    _retry->installEventFilter(this);
    for (QPushButton* b : {_browseSetup, _reload, _changeTarnis, _browseBackup})
        b->setAutoDefault(false);

    auto* general = new QGroupBox(QStringLiteral("General"));
    auto* g = new QGridLayout(general);
    g->addWidget(new QLabel(QStringLiteral("Marlix Setup File Location : ")), 0, 0);
    g->addWidget(_setupFile, 0, 1);
    g->addWidget(_browseSetup, 0, 2);
    g->addWidget(_reload, 0, 3);
    g->addWidget(_autoStart, 1, 0, 1, 4);
    auto* timeoutRow = new QHBoxLayout;
    timeoutRow->addWidget(_timeout);
    timeoutRow->addWidget(new QLabel(QStringLiteral("seconds")));
    timeoutRow->addWidget(new QLabel(QStringLiteral("(Applied after restarting Kestrom)")));
    timeoutRow->addStretch();
    g->addWidget(new QLabel(QStringLiteral("Timeout for Unreachable Node : ")), 2, 0);
    g->addLayout(timeoutRow, 2, 1, 1, 3);

    auto* fetch = new QGroupBox(QStringLiteral("Log Fetch"));
    auto* f = new QHBoxLayout(fetch);
    f->addWidget(new QLabel(QStringLiteral("Retry for")));
    f->addWidget(_retry);
    auto* steps = new QVBoxLayout;
    steps->setSpacing(0);
    steps->addWidget(_retryUp);
    steps->addWidget(_retryDown);
    f->addLayout(steps);
    f->addWidget(new QLabel(QStringLiteral("times when fails to get log data")));
    f->addStretch();

    auto* health = new QGroupBox(QStringLiteral("Health Check"));
    (new QVBoxLayout(health))->addWidget(_autoCheck);

    auto* network = new QGroupBox(QStringLiteral("Network"));
    auto* n = new QGridLayout(network);
    n->addWidget(new QLabel(QStringLiteral("TARNIS Server : ")), 0, 0);
    n->addWidget(_host, 0, 1);
    n->addWidget(new QLabel(QStringLiteral("TARNIS Port : ")), 1, 0);
    n->addWidget(_port, 1, 1);
    n->addWidget(_changeTarnis, 1, 2);

    auto* backup = new QGroupBox(QStringLiteral("Backup"));
    auto* b = new QGridLayout(backup);
    b->addWidget(_backup, 0, 0, 1, 3);
    b->addWidget(new QLabel(QStringLiteral("Backup Folder : ")), 1, 0);
    b->addWidget(_backupFolder, 1, 1);
    b->addWidget(_browseBackup, 1, 2);

    auto* layout = new QVBoxLayout(this);
    for (QGroupBox* group : {general, fetch, health, network, backup})
        layout->addWidget(group);
    layout->addStretch();

    // Initial texts come from a default model and are set before any connect, so they report no
    // change.
    const SettingsPageModel initial;
    _retry->setText(toQt(initial.retry));
    _timeout->setText(toQt(initial.timeout));
    // The timeout to restore starts as the default model's value.
    _keptTimeout = parseDecimal32(initial.timeout.text());
    _setupFile->setText(toQt(initial.setupFilePath));
    _host->setText(toQt(initial.nameServiceHost));
    _port->setText(toQt(initial.nameServicePort));

    connect(_timeout, &QLineEdit::textChanged, this, [this] { textChanged(); });
    connect(_timeout, &QLineEdit::editingFinished, this, [this] { showKeptTimeout(); });
    connect(_retry, &QLineEdit::textChanged, this, [this] { textChanged(); });
    connect(_retryUp, &QToolButton::clicked, this, [this] { stepRetry(true); });
    connect(_retryDown, &QToolButton::clicked, this, [this] { stepRetry(false); });
    connect(_browseSetup, &QPushButton::clicked, this, [this] { OnBrowseSetupFile(); });
    // Reload does no work here beyond reporting a change.
    connect(_reload, &QPushButton::clicked, this, [this] { changed(); });
    for (QCheckBox* box : {_autoStart, _backup, _autoCheck})
        connect(box, &QCheckBox::clicked, this, [this] { changed(); });
    connect(_changeTarnis, &QPushButton::clicked, this, [this] { OnChangeTarnisInfo(); });
    connect(_browseBackup, &QPushButton::clicked, this, [this] { OnBrowseBackupFolder(); });
}

bool CTabDlgSettings::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _retry && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true stops the event, so the edit itself never sees these two keys.
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepRetry(key == Qt::Key_Up);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CTabDlgSettings::stepRetry(bool up)
{
    // The model computes the next value from the current text; setText then fires textChanged just
    // as typing would.
    _retry->setText(toQt(SettingsPageModel::stepRetry(fromQt(_retry->text()), up)));
}

SettingsPageModel CTabDlgSettings::modelFromControls() const
{
    SettingsPageModel model;
    model.retry = fromQt(_retry->text());
    model.timeout = fromQt(_timeout->text());
    model.setupFilePath = fromQt(_setupFile->text());
    model.nameServiceHost = fromQt(_host->text());
    model.nameServicePort = fromQt(_port->text());
    model.backupFolder = fromQt(_backupFolder->text());
    model.autoStart = _autoStart->isChecked();
    model.autoCheckOnStart = _autoCheck->isChecked();
    model.backupEnabled = _backup->isChecked();
    return model;
}

void CTabDlgSettings::save(Configuration& config)
{
    modelFromControls().save(config);
    // Read back from the configuration after saving, so the kept timeout is the value actually
    // stored, not the raw text.
    _keptTimeout = config.connectionTimeout;
}

void CTabDlgSettings::showKeptTimeout()
{
    // Any positive value stays; otherwise, with the text 0 and 30 last saved, the field shows 30
    // again.
    if (parseDecimal32(_timeout->text().toStdU16String()) > 0)
        return;
    // The configuration already holds this value: showing it again is no change to save.
    const QSignalBlocker quiet(_timeout);
    _timeout->setText(QString::number(_keptTimeout));
}

void CTabDlgSettings::load(const Configuration& config)
{
    SettingsPageModel model;
    model.load(config);
    // These setText calls do fire textChanged, unlike the blocked one in showKeptTimeout.
    _retry->setText(toQt(model.retry));
    _timeout->setText(toQt(model.timeout));
    _keptTimeout = config.connectionTimeout;
    _setupFile->setText(toQt(model.setupFilePath));
    _host->setText(toQt(model.nameServiceHost));
    _port->setText(toQt(model.nameServicePort));
    _backupFolder->setText(toQt(model.backupFolder));
    _autoStart->setChecked(model.autoStart);
    _autoCheck->setChecked(model.autoCheckOnStart);
    _backup->setChecked(model.backupEnabled);
}

ZelString CTabDlgSettings::setupFilePath() const
{
    return fromQt(_setupFile->text());
}

void CTabDlgSettings::enable(bool enable)
{
    for (QWidget* w : std::initializer_list<QWidget*> {_browseSetup, _reload, _retry, _retryUp, _retryDown,
             _host, _port, _changeTarnis, _browseBackup, _backup})
        w->setEnabled(enable);
    // The auto-start box stays disabled whatever enable asks for.
    _autoStart->setEnabled(false);
}

void CTabDlgSettings::OnBrowseSetupFile()
{
    const QString path = _pageHost.dialogs().openFile(
        this, QStringLiteral("*.xml"), QStringLiteral("Marlix Setup Files (*.xml)"));
    // An empty result leaves the field and the change state as they were.
    if (path.isEmpty())
        return;
    _setupFile->setText(path);
    changed();
}

void CTabDlgSettings::OnChangeTarnisInfo()
{
    ZelString host = fromQt(_host->text());
    i32 port = parseDecimal32(_port->text().toStdU16String());
    // The dialog edits host and port in place; on false they are dropped and the fields keep their
    // text.
    if (!_pageHost.dialogs().editNameServer(this, host, port))
        return;
    _host->setText(toQt(host));
    // The port is written back from the parsed number, not from the typed text.
    _port->setText(QString::number(port));
    changed();
}

void CTabDlgSettings::OnBrowseBackupFolder()
{
    const QString folder
        = _pageHost.dialogs().chooseFolder(this, QStringLiteral("Select backup location : "));
    // An empty result leaves the folder and the change state as they were.
    if (folder.isEmpty())
        return;
    _backupFolder->setText(folder);
    changed();
}

} // namespace Tavo
