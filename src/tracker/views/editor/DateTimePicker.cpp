/*
 * Lets a date be changed one part at a time through text buttons with pop-up menus, while the
 * model holds the selection and decides which options exist. Opening a menu fills it in fillMenu;
 * a picked entry goes through choose into the model, and written then refreshes the button texts
 * and emits dateChanged if the bound date moved. The constructor has to create the buttons before
 * showSelection reads them. The first show also passes through the model and can change the date.
 */
#include "tracker/views/editor/DateTimePicker.h"

#include "widgets/style/AppStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace quorvel {

namespace {

// Pads with a leading zero: 7 becomes "07", while 12 stays "12".
QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// The standalone form is the one for a month named by itself, which differs in languages that
// inflect the name next to a day.
QString monthName(int month) { return QLocale().standaloneMonthName(month, QLocale::LongFormat); }

QFont menuFont()
{
    // A temporary widget supplies the default widget font, so this can run only once the
    // application object exists.
    QFont font = QWidget().font();
    font.setWeight(QFont::Medium);
    return font;
}

// The tinted rounded plate behind the date and the time menus.
class PickerGroup : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(path, AppStyle::accent(0.05));
    }
};

} // namespace

DateTimePicker::DateTimePicker(const QDateTime &date, bool showTime, QWidget *parent, DateTimePickerModel::Clock now,
                               QTimeZone timeZone)
    : QWidget(parent), m_model(date, std::move(now), std::move(timeZone))
{
    setObjectName(QStringLiteral("dateTimePicker"));
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(16);
    m_day = menuButton(QStringLiteral("dayMenu"));
    m_month = menuButton(QStringLiteral("monthMenu"));
    m_year = menuButton(QStringLiteral("yearMenu"));
    root->addWidget(group({m_day, m_month, m_year}));
    // Without a time, m_hour and m_minute stay null, and so do hourButton() and minuteButton().
    if (showTime) {
        m_hour = menuButton(QStringLiteral("hourMenu"));
        m_minute = menuButton(QStringLiteral("minuteMenu"));
        auto *colon = new QLabel(QStringLiteral(":"));
        colon->setFont(menuFont());
        colon->setContentsMargins(4, 0, 4, 0);
        root->addWidget(group({m_hour, colon, m_minute}));
    }
    root->addStretch(1);
    showSelection();
}

// The button starts without a parent and gets one when group() puts it into a layout; its menu
// belongs to the button from the start.
QToolButton *DateTimePicker::menuButton(const QString &name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFont(menuFont());
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // No menu arrow: the value itself is the button.
    button->setStyleSheet(QStringLiteral("QToolButton { padding: 8px; } QToolButton::menu-indicator { image: none; width: 0px; }"));
    auto *menu = new QMenu(button);
    menu->setObjectName(name + QStringLiteral("Items"));
    button->setMenu(menu);
    // The entries are built at each opening, so they match the model's state at that moment
    // instead of the one at construction.
    connect(menu, &QMenu::aboutToShow, this, [this, button] { fillMenu(button); });
    return button;
}

// The plate's layout takes over the items as children of the plate; the plate itself gets its
// parent when the caller adds it to the root layout.
QWidget *DateTimePicker::group(const QList<QWidget *> &items)
{
    auto *plate = new PickerGroup;
    auto *row = new QHBoxLayout(plate);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(0);
    for (QWidget *item : items)
        row->addWidget(item, 0, Qt::AlignVCenter);
    return plate;
}

void DateTimePicker::fillMenu(QToolButton *button)
{
    QMenu *menu = button->menu();
    // Clearing deletes the actions the menu owns, and with them the connections made at the
    // previous opening.
    menu->clear();
    QList<int> options;
    // Only the label differs between the menus; the action carries the plain number, so choose
    // never has to parse a text back.
    std::function<QString(int)> text = [](int v) { return QString::number(v); };
    if (button == m_day) {
        options = m_model.dayOptions();
    } else if (button == m_month) {
        options = m_model.monthOptions();
        text = monthName;
    } else if (button == m_year) {
        options = m_model.yearOptions();
    } else if (button == m_hour) {
        options = m_model.hourOptions();
        text = twoDigits;
    } else {
        options = m_model.minuteOptions();
        text = twoDigits;
    }
    for (int value : options) {
        QAction *action = menu->addAction(text(value));
        action->setFont(menuFont());
        connect(action, &QAction::triggered, this, [this, button, value] { choose(button, value); });
    }
}

void DateTimePicker::choose(QToolButton *button, int value)
{
    // The date is taken before the model changes, because written can tell a real change only by
    // comparing.
    const QDateTime before = m_model.boundDate();
    if (button == m_day)
        m_model.chooseDay(value);
    else if (button == m_month)
        m_model.chooseMonth(value);
    else if (button == m_year)
        m_model.chooseYear(value);
    else if (button == m_hour)
        m_model.chooseHour(value);
    else
        m_model.chooseMinute(value);
    written(before);
}

void DateTimePicker::showSelection()
{
    m_day->setText(QString::number(m_model.selectedDay()));
    m_month->setText(monthName(m_model.selectedMonth()));
    m_year->setText(QString::number(m_model.selectedYear()));
    // Hour and minute are created together, so testing one covers both.
    if (m_hour) {
        m_hour->setText(twoDigits(m_model.selectedHour()));
        m_minute->setText(twoDigits(m_model.selectedMinute()));
    }
}

void DateTimePicker::written(const QDateTime &before)
{
    // The texts are refreshed even if the bound date stays equal; only the signal depends on a
    // difference.
    showSelection();
    if (m_model.boundDate() != before)
        emit dateChanged(m_model.boundDate());
}

void DateTimePicker::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show calls appear(). The bound date may change there, so a listener has to be
    // connected before the widget is shown to hear of it.
    if (!m_appeared) {
        m_appeared = true;
        const QDateTime before = m_model.boundDate();
        m_model.appear();
        written(before);
    }
}

} // namespace quorvel
