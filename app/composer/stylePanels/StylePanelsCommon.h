#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QSlider;
class QWidget;

// Small shared pieces of the styling panels: how their inputs read numbers
// and colours, and the few views every panel repeats.
namespace stylepanels {

// The text as a finite number (blanks around it allowed); none for anything
// else, "nan" and "inf" included, so no input can carry a non-finite value
// into an element.
std::optional<double> readNumber(const QString &text);

// A colour as eight upper-case hexadecimal digits, alpha first, no "#".
QString argbHex(const QColor &color);

// The tolerant reader of stored text colours: "#", blanks and "0x" are
// dropped, three digits are doubled, the text is padded with "0" to six
// digits and then with "F" to eight (a six-digit colour is opaque), and the
// last eight digits are read as ARGB. Empty, unreadable or longer than 200
// characters: none.
std::optional<QColor> readColorText(const QString &text);

// WCAG relative luminance of the colour's sRGB components (alpha ignored).
double relativeLuminance(const QColor &color);

// Rounds halves away from zero; 0 for a value that is not finite or does not
// fit an int, so a display never shows garbage.
int roundedInt(double value);
// Truncates toward zero, with the same guard.
int truncatedInt(double value);

// --- views -------------------------------------------------------------------

QLabel *caption(const QString &text, int pixelSize = 13, int weight = 600, QWidget *parent = nullptr);
// A thin grey line across the panel.
QWidget *separator(QWidget *parent = nullptr);
// A small bordered input of at most `maxChars` characters (0: no limit) that
// does not take the focus by itself.
QLineEdit *smallInput(int maxChars, QWidget *parent = nullptr);
// A horizontal slider over [min, max] in hundredths, so it moves without steps.
QSlider *continuousSlider(double min, double max, QWidget *parent = nullptr);
double sliderValue(const QSlider *slider);
// Shows `value` on the slider without emitting; values outside its range
// show at the nearest end (the value itself is not touched).
void showOnSlider(QSlider *slider, double value);
// Replaces an input's text without emitting textEdited, keeping the cursor
// where it was when the text did not change.
void setInputText(QLineEdit *input, const QString &text);
void fillBackground(QWidget *widget, const QColor &color);

} // namespace stylepanels
