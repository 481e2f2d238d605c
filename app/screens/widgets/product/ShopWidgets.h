#pragma once

#include <QColor>
#include <QFont>
#include <QPushButton>

#include <functional>

class QLabel;
class QToolButton;

// Small views the shop screens share.
namespace ShopWidgets {

QLabel *label(const QString &text, double size, QFont::Weight weight, QWidget *parent, const QColor &color = Qt::black);
// A round back arrow.
QToolButton *backArrow(QWidget *parent, std::function<void()> onTap);
// A back arrow that closes `screen` (pops it off its navigator).
QToolButton *popArrow(QWidget *screen, QWidget *parent);

} // namespace ShopWidgets

// The rounded call-to-action button: orange while it can be pressed, light
// grey and inert otherwise; a trailing arrow when asked.
class ShopPillButton : public QPushButton {
    Q_OBJECT
public:
    ShopPillButton(const QString &text, int width, int height, double fontSize, bool arrow, QWidget *parent = nullptr);
    // Colours for buttons that are never disabled (the white ones).
    void setColours(const QColor &ground, const QColor &text, const QColor &border);
    void setRadius(int radius);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyStyle();
    QColor m_ground;
    QColor m_text = Qt::white;
    QColor m_border = Qt::transparent;
    int m_radius;
};
