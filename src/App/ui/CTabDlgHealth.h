#pragma once
// The Health Check page: the last visited site's channel states, drawn as a grid.

#include "App/core/HealthPageModel.h"
#include "App/ui/KestromPageHost.h"
#include "App/ui/SetupPageIface.h"

#include <QTimer>
#include <QWidget>

namespace Tavo {

class CTabDlgHealth : public QWidget, public Kestrom::SetupPageIface {
    Q_OBJECT
public:
    CTabDlgHealth(Kestrom::KestromPageHost& host, QWidget* parent);

    // A status that is no video-server status shows as not configured.
    void showSiteStatus(
        const Kestrom::SiteState& site, std::shared_ptr<const ZelRemoteStatus> status, i32 channels);
    const Kestrom::HealthPageModel& model() const { return _model; }
    // Timer 1226: the pause after a status.
    QTimer& tickTimer() { return _tickTimer; }

    // The grey of the headers, row numbers, "x" cells and legend: the palette's disabled text,
    // darkened toward the window text until it reads at 4.5:1 against the page.
    static QColor mutedTextColour(const QPalette& palette);
    // The contrast of two colours as the accessibility guidelines define it, 1 to 21.
    static double contrastRatio(const QColor& a, const QColor& b);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawGrid(QPainter& painter);

    Kestrom::KestromPageHost& _host;
    Kestrom::HealthPageModel _model;
    QTimer _tickTimer;
};

} // namespace Tavo
