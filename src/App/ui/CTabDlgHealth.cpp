/*
 * Paints the Health Check page: a fixed grid of a row-number column and four event columns, one
 * row per HealthPageModel row, each cell's text and colour taken from the model, with a legend to
 * its right. Painting goes to an off-screen pixmap first. The grey for headers and labels is
 * chosen at paint time so it keeps a 4.5:1 contrast against the window colour. Each shown status
 * restarts a single-shot two-second timer whose timeout calls the host's setHealthTick.
 */
#include "App/ui/CTabDlgHealth.h"

#include "App/ui/QtText.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Tavo {

using namespace Kestrom;

namespace {

// Grid geometry in pixels: from the column edges the number column is 35 wide and each event
// column 55; the header runs from 45 to 75 and rows are 25 high down to 475.
constexpr int kLeft = 10;
constexpr int kRight = 265;
constexpr int kTop = 45;
constexpr int kHeaderBottom = 75;
constexpr int kRowHeight = 25;
constexpr int kBottom = 475;
constexpr int kColumnEdges[] = {10, 45, 100, 155, 210, 265};

constexpr double kReadableContrast = 4.5;

double relativeLuminance(const QColor& colour)
{
    // Undoes the sRGB transfer curve for one channel in 0..1 before the channels are weighted.
    auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
        + 0.0722 * linear(colour.blueF());
}

} // namespace

double CTabDlgHealth::contrastRatio(const QColor& a, const QColor& b)
{
    const double x = relativeLuminance(a), y = relativeLuminance(b);
    // The 0.05 offsets keep the ratio finite: black on white gives (1 + 0.05) / (0 + 0.05) = 21,
    // and equal colours give 1.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QColor CTabDlgHealth::mutedTextColour(const QPalette& palette)
{
    const QColor background = palette.color(QPalette::Window);
    const QColor grey = palette.color(QPalette::Disabled, QPalette::Text);
    const QColor text = palette.color(QPalette::WindowText);
    // Tries 21 mixes from pure grey (t = 0) to pure text colour (t = 1) in steps of 0.05 and
    // returns the first that reaches the target, so a grey that already reads is kept as it is.
    for (int step = 0; step <= 20; ++step) {
        const double t = step / 20.0;
        const QColor mixed = QColor::fromRgbF(static_cast<float>(grey.redF() * (1 - t) + text.redF() * t),
            static_cast<float>(grey.greenF() * (1 - t) + text.greenF() * t),
            static_cast<float>(grey.blueF() * (1 - t) + text.blueF() * t));
        if (contrastRatio(mixed, background) >= kReadableContrast)
            return mixed;
    }
    // Falls back to the text colour when no mix reaches the target.
    return text;
}

CTabDlgHealth::CTabDlgHealth(KestromPageHost& host, QWidget* parent)
    : QWidget(parent)
    , _host(host)
{
    setMinimumSize(640, 500);
    // Single-shot and restarted by each status, so setHealthTick fires two seconds after the last
    // status rather than every two seconds.
    _tickTimer.setSingleShot(true);
    _tickTimer.setInterval(2000);
    connect(&_tickTimer, &QTimer::timeout, this, [this] { _host.setHealthTick(); });
}

void CTabDlgHealth::showSiteStatus(
    const SiteState& site, std::shared_ptr<const ZelRemoteStatus> status, i32 channels)
{
    _model.showSiteStatus(
        site, std::dynamic_pointer_cast<const ZelRemoteStatus_VideoServer>(status), channels);
    update();
    _tickTimer.start();
}

void CTabDlgHealth::paintEvent(QPaintEvent*)
{
    // Drawn off screen and shown in one step.
    QPixmap buffer(size() * devicePixelRatioF());
    buffer.setDevicePixelRatio(devicePixelRatioF());
    {
        // The painter is scoped so it finishes on the buffer before the buffer is copied to the
        // widget.
        QPainter painter(&buffer);
        drawGrid(painter);
    }
    QPainter(this).drawPixmap(0, 0, buffer);
}

void CTabDlgHealth::drawGrid(QPainter& painter)
{
    const QPalette& colours = palette();
    const QColor face = colours.color(QPalette::Window);
    const QColor lines = colours.color(QPalette::Disabled, QPalette::Text);
    const QColor grey = mutedTextColour(colours);
    const QColor text = colours.color(QPalette::WindowText);
    // Fills the whole page first, since a new pixmap's contents are undefined.
    painter.fillRect(rect(), face);
    painter.setPen(QPen(lines, 1));

    painter.drawLine(kLeft, kTop, kRight, kTop);
    // Lines every 25 pixels from 75 to 475 give 17 lines bounding 16 rows.
    for (int y = kHeaderBottom; y <= kBottom; y += kRowHeight)
        painter.drawLine(kLeft, y, kRight, y);
    // Inner column lines only; the outer edges are drawn just after.
    for (int i = 1; i < 5; ++i)
        painter.drawLine(kColumnEdges[i], kTop, kColumnEdges[i], kBottom);
    painter.drawLine(kLeft, kTop, kLeft, kBottom);
    painter.drawLine(kRight, kTop, kRight, kBottom);
    painter.drawLine(kLeft, kBottom, kRight, kBottom);

    auto cell = [](int column, int top) {
        return QRect(kColumnEdges[column], top, kColumnEdges[column + 1] - kColumnEdges[column], kRowHeight);
    };
    painter.setPen(grey);
    const char* headers[] = {"No.", "A-In", "Mo", "VLoss", "VBlind"};
    for (int c = 0; c < 5; ++c)
        painter.drawText(
            QRect(kColumnEdges[c], kTop, kColumnEdges[c + 1] - kColumnEdges[c], kHeaderBottom - kTop),
            Qt::AlignCenter | Qt::TextSingleLine, QString::fromLatin1(headers[c]));

    for (int row = 1; row <= HealthPageModel::kRows; ++row) {
        // Row r, counted from 1, starts at 75 + 25 * (r - 1), so row 1 spans 75 to 100.
        const int top = kHeaderBottom + kRowHeight * (row - 1);
        painter.setPen(grey);
        painter.drawText(cell(0, top), Qt::AlignCenter | Qt::TextSingleLine, QString::number(row));
        for (int column = 1; column <= HealthPageModel::kColumns; ++column) {
            // The model is indexed from 1 in both row and column.
            const i32 value = _model.cellValue(row, column);
            if (value == HealthCellEmpty)
                continue;
            // On is red, Off uses the normal text colour and any other value the muted grey; empty
            // cells were skipped above.
            painter.setPen(value == HealthCellOn ? QColor(255, 0, 0) : value == HealthCellOff ? text : grey);
            painter.drawText(cell(column, top), Qt::AlignCenter | Qt::TextSingleLine,
                QString::fromUtf16(HealthPageModel::cellText(value)));
        }
    }

    painter.setPen(grey);
    const QFontMetrics metrics(painter.font());
    // Texts are placed by their top edge.
    auto textAt = [&](int x, int y, const QString& s) { painter.drawText(x, y + metrics.ascent(), s); };
    textAt(10, 20, toQt(_model.siteText()));
    // Legend lines sit at x 285, right of the grid's edge at 265.
    const std::pair<int, const char*> legend[] = {{57, "A-In : Alarm In"}, {87, "Mo : Motion Detection"},
        {117, "VLoss : Video Signal Loss"}, {147, "VBlind : Video Blind"}, {267, "On : Event Occured"},
        {297, "Off : Event Not Occured"}, {327, "x : Event Not Configured"}};
    for (const auto& [y, line] : legend)
        textAt(285, y, QString::fromLatin1(line));
}

} // namespace Tavo
