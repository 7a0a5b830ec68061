#pragma once
// The General settings page.

#include "App/core/SettingsPageModel.h"
#include "App/ui/KestromPageHost.h"
#include "App/ui/SetupPageIface.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace Tavo {

class CTabDlgSettings : public QWidget, public Kestrom::SetupPageIface {
    Q_OBJECT
public:
    CTabDlgSettings(Kestrom::KestromPageHost& host, QWidget* parent);

    void enable(bool enable) override;
    void save(Kestrom::Configuration& config) override;
    void load(const Kestrom::Configuration& config) override;
    ZelString setupFilePath() const;

    void OnBrowseSetupFile();
    void OnChangeTarnisInfo();
    void OnBrowseBackupFolder();
    // The up-down control of the retry count.
    void stepRetry(bool up);

    QLineEdit* timeoutEdit() const { return _timeout; }
    QLineEdit* retryEdit() const { return _retry; }
    QLineEdit* setupFileEdit() const { return _setupFile; }
    QLineEdit* hostEdit() const { return _host; }
    QLineEdit* portEdit() const { return _port; }
    QLineEdit* backupFolderEdit() const { return _backupFolder; }
    QCheckBox* autoStartBox() const { return _autoStart; }
    QCheckBox* autoCheckBox() const { return _autoCheck; }
    QCheckBox* backupBox() const { return _backup; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void changed() { _pageHost.sendMessage(Kestrom::AppMessage::SettingsChanged, 4); }
    // A typed change counts only while the page is shown (load changes the texts too).
    void textChanged()
    {
        if (isVisible())
            changed();
    }
    Kestrom::SettingsPageModel modelFromControls() const;
    // A time-out left empty or 0 is not saved; the kept value comes back into the edit.
    void showKeptTimeout();

    Kestrom::KestromPageHost& _pageHost;
    QLineEdit* _setupFile;
    QPushButton* _browseSetup;
    QPushButton* _reload;
    QCheckBox* _autoStart;
    QLineEdit* _timeout;
    QLineEdit* _retry;
    QToolButton* _retryUp;
    QToolButton* _retryDown;
    QCheckBox* _autoCheck;
    QLineEdit* _host;
    QLineEdit* _port;
    QPushButton* _changeTarnis;
    QCheckBox* _backup;
    QLineEdit* _backupFolder;
    QPushButton* _browseBackup;
    // The time-out the configuration holds, shown again in place of an empty or zero one.
    i32 _keptTimeout;
};

} // namespace Tavo
