#pragma once
// The modal windows a page opens: file and folder choosers, message boxes and the two small
// input dialogs. Tests replace them.

#include "App/core/SitePageModel.h"

#include <QString>
#include <optional>

class QWidget;

namespace Tavo::Kestrom {

class UiDialogs {
public:
    virtual ~UiDialogs() = default;
    // The chosen file, or empty when cancelled.
    virtual QString openFile(QWidget* parent, const QString& startName, const QString& filter) = 0;
    virtual QString saveFile(
        QWidget* parent, const QString& name, const QString& suffix, const QString& filter)
        = 0;
    virtual QString chooseFolder(QWidget* parent, const QString& title) = 0;
    // A message box with the exclamation icon.
    virtual void exclamation(QWidget* parent, const QString& text) = 0;
    // A message box with the information icon.
    virtual void information(QWidget* parent, const QString& text) = 0;
    virtual std::optional<CustomSiteInput> addCustomSite(QWidget* parent) = 0;
    // True on OK, with host and port replaced.
    virtual bool editNameServer(QWidget* parent, ZelString& host, i32& port) = 0;
    virtual void about(QWidget* parent) = 0;
};

// The real windows.
class QtUiDialogs : public UiDialogs {
public:
    QString openFile(QWidget* parent, const QString& startName, const QString& filter) override;
    QString saveFile(
        QWidget* parent, const QString& name, const QString& suffix, const QString& filter) override;
    QString chooseFolder(QWidget* parent, const QString& title) override;
    void exclamation(QWidget* parent, const QString& text) override;
    void information(QWidget* parent, const QString& text) override;
    std::optional<CustomSiteInput> addCustomSite(QWidget* parent) override;
    bool editNameServer(QWidget* parent, ZelString& host, i32& port) override;
    void about(QWidget* parent) override;
};

} // namespace Tavo::Kestrom
