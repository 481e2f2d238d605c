#pragma once

#include "theme/AppColors.h"

#include <QAbstractButton>
#include <QIcon>

// A square toggle of the styling panels: a letter or an icon inside a border
// that is orange while the toggle is on and grey otherwise.
class StyleToggle : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QRgb kOnBorder = AppColors::accent;
    static constexpr QRgb kOffBorder = AppColors::edge;

    StyleToggle(const QString &letter, QWidget *parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return m_on; }
    QColor borderColor() const { return QColor::fromRgba(m_on ? kOnBorder : kOffBorder); }
    // Draws the letter in bold, italic or underlined.
    void setLetterStyle(bool bold, bool italic, bool underline);
    // 0, 1, 2: three lines aligned left, centred or right.
    void setAlignmentGlyph(int alignment);
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_on = false;
    QFont m_font;
    int m_alignGlyph = -1;
};
