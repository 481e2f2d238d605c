/*
 * Gives the styling panels one way to read and show values, so that typed text, stored colours and
 * sliders behave alike. The readers return nothing on bad input and leave the fallback to the
 * caller. The functions that push a value into a slider or an input block its signals, so showing
 * a value is not mistaken for an edit.
 */
#include "composer/stylePanels/StylePanelsCommon.h"

#include "composer/ComposerScreenWidgets.h"
#include "theme/AppColors.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>
#include <limits>

namespace stylepanels {

std::optional<double> readNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The C locale makes the dot the decimal separator whatever the system language is.
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString argbHex(const QColor &color)
{
    // Zero padding keeps leading digits: opaque red gives "FFFF0000" and transparent black
    // "00000000".
    return QStringLiteral("%1").arg(quint32(color.rgba()), 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<QColor> readColorText(const QString &text)
{
    if (text.isEmpty() || text.size() > 200)
        return std::nullopt;
    QString t = text;
    t.remove(QLatin1Char('#'));
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    t.remove(QStringLiteral("0x"), Qt::CaseInsensitive);
    if (t.isEmpty())
        return std::nullopt;
    // The three steps build on each other: "#f00" becomes "ff0000", then "FFff0000", opaque red.
    // Shorter text is filled from the left, so "12" ends as "FF000012", and seven digits get a
    // single "F" in front.
    if (t.size() == 3) {
        QString doubled;
        for (const QChar c : std::as_const(t))
            doubled += QString(2, c);
        t = doubled;
    }
    if (t.size() < 6)
        t = QString(6 - t.size(), QLatin1Char('0')) + t;
    if (t.size() < 8)
        t = QString(8 - t.size(), QLatin1Char('F')) + t;
    t = t.right(8);
    bool ok = false;
    const uint argb = t.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgba(argb);
}

double relativeLuminance(const QColor &color)
{
    auto channel = [](int c) {
        // Undoes the sRGB curve before weighting, which puts black at 0 and white at 1.
        const double s = c / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) + 0.0722 * channel(color.blue());
}

int roundedInt(double value)
{
    // Converting an out-of-range double to int is undefined in C++, so the check must come before
    // the cast.
    if (!std::isfinite(value) || std::abs(value) > double(std::numeric_limits<int>::max()) - 1)
        return 0;
    return int(std::round(value));
}

int truncatedInt(double value)
{
    // Differs from roundedInt() in dropping the fraction: 2.7 gives 2 and -2.7 gives -2.
    if (!std::isfinite(value) || std::abs(value) > double(std::numeric_limits<int>::max()) - 1)
        return 0;
    return int(std::trunc(value));
}

QLabel *caption(const QString &text, int pixelSize, int weight, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, AppColors::color(AppColors::textStrong));
    l->setPalette(pal);
    return l;
}

QWidget *separator(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    fillBackground(line, AppColors::color(AppColors::border));
    return line;
}

QLineEdit *smallInput(int maxChars, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    if (maxChars > 0)
        e->setMaxLength(maxChars);
    e->setFixedWidth(maxChars > 0 ? 46 : 56);
    e->setAlignment(Qt::AlignCenter);
    e->setFocusPolicy(Qt::ClickFocus);
    e->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 4px; background: white; padding: 2px; }"
                       "QLineEdit:focus { border-color: %2; }")
            .arg(AppColors::css(AppColors::edge), AppColors::css(AppColors::accent)));
    return e;
}

QSlider *continuousSlider(double min, double max, QWidget *parent)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    // QSlider holds integers, so a range of 0 to 100 is stored as 0 to 10000. A single step of 100
    // is then one unit and a page step ten; sliderValue() divides by 100 again.
    s->setRange(int(std::lround(min * 100)), int(std::lround(max * 100)));
    s->setSingleStep(100);
    s->setPageStep(1000);
    s->setFocusPolicy(Qt::NoFocus);
    return s;
}

double sliderValue(const QSlider *slider)
{
    return slider->value() / 100.0;
}

void showOnSlider(QSlider *slider, double value)
{
    const QSignalBlocker block(slider);
    if (!std::isfinite(value))
        value = 0;
    // Clamping as a double comes before the rounding, so a huge value cannot overflow the int.
    const double clamped = std::clamp(value * 100, double(slider->minimum()), double(slider->maximum()));
    slider->setValue(int(std::lround(clamped)));
}

void setInputText(QLineEdit *input, const QString &text)
{
    // setText() moves the cursor to the end, which would disturb someone typing if it ran for
    // unchanged text.
    if (input->text() == text)
        return;
    const QSignalBlocker block(input);
    input->setText(text);
}

void fillBackground(QWidget *widget, const QColor &color)
{
    composerstyle::fill(widget, color);
}

} // namespace stylepanels
