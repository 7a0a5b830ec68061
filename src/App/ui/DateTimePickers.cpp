#include "App/ui/DateTimePickers.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <utility>

namespace Tavo::Kestrom {

namespace {

// The edit steps to its next section through focusNextPrevChild when a separator is typed, and
// leaves through the same call on Tab: only a typed key other than Tab stays inside.
// A section filled to its width moves on by itself, so the separator typed next is taken as
// already passed rather than as a step over the following section. A click selects the section
// under it, so typing replaces that section instead of going in beside its digits.
template <typename Edit> class TabLeavingEdit : public Edit {
public:
    template <typename... Args>
    explicit TabLeavingEdit(Args&&... args)
        : Edit(std::forward<Args>(args)...)
    {
        this->lineEdit()->installEventFilter(this);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Shift pressed for a ":" is no key of its own.
        if (isModifier(event->key())) {
            Edit::keyPressEvent(event);
            return;
        }
        const int section = this->currentSectionIndex();
        if (section == _movedOnTo && isSeparator(event->text())) {
            _movedOnTo = -1;
            event->accept();
            return;
        }
        const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
        _typing = !tab;
        Edit::keyPressEvent(event);
        _typing = false;
        const bool digit = event->text().size() == 1 && event->text().front().isDigit();
        _movedOnTo = digit && this->currentSectionIndex() != section ? this->currentSectionIndex() : -1;
    }

    bool focusNextPrevChild(bool next) override
    {
        return _typing ? Edit::focusNextPrevChild(next) : QWidget::focusNextPrevChild(next);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        _movedOnTo = -1;
        Edit::focusInEvent(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == this->lineEdit() && event->type() == QEvent::MouseButtonRelease) {
            _movedOnTo = -1;
            if (!this->lineEdit()->hasSelectedText() && this->currentSection() != QDateTimeEdit::NoSection)
                this->setSelectedSection(this->currentSection());
        }
        return Edit::eventFilter(watched, event);
    }

private:
    static bool isModifier(int key)
    {
        return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr
            || key == Qt::Key_Meta || key == Qt::Key_CapsLock;
    }

    bool isSeparator(const QString& text) const
    {
        return text.size() == 1 && !text.front().isLetterOrNumber() && !text.front().isSpace()
            && this->displayFormat().contains(text.front());
    }

    bool _typing = false;
    // The section a filled one moved on to; -1 when the last key did not move on.
    int _movedOnTo = -1;
};

} // namespace

QDateEdit* makeDatePicker(QDate date)
{
    auto* picker = new TabLeavingEdit<QDateEdit>(date);
    picker->setDisplayFormat(QStringLiteral("MM-dd-yyyy"));
    picker->setCalendarPopup(true);
    return picker;
}

QTimeEdit* makeTimePicker(QTime time)
{
    auto* picker = new TabLeavingEdit<QTimeEdit>(QTime(time.hour(), time.minute(), time.second()));
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return picker;
}

std::time_t dateTimePickersToTime(const QDateEdit* date, const QTimeEdit* time)
{
    const QDate d = date->date();
    const QTime t = time->time();
    std::tm parts {};
    parts.tm_year = d.year() - 1900;
    parts.tm_mon = d.month() - 1;
    parts.tm_mday = d.day();
    parts.tm_hour = t.hour();
    parts.tm_min = t.minute();
    parts.tm_sec = t.second();
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

} // namespace Tavo::Kestrom
