#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

#include <functional>
#include <limits>

// The icon-and-text button of the editor's bars and panels: an icon (or an
// image asset) above or before a label, in a box with a margin and padding
// of 2 and a 1-pixel border that turns orange while the pointer is over a
// button that has an action. Without an action it reacts to nothing.
class IconTextButton : public QWidget {
    Q_OBJECT
public:
    struct Params {
        QString text;
        QIcon iconData;
        QString asset;
        bool inVertical = true;
        QColor font_color = QColor::fromRgba(0xFFFFFFFF);
        double font_size = 12;
        double ico_width = 22;
        double space_icon_text = 2;
        QString tool_tip;
        std::function<void()> on_Tap;
        double min_width = 24;
        double max_width = std::numeric_limits<double>::infinity();
        double min_height = 24;
        double max_height = std::numeric_limits<double>::infinity();
    };

    explicit IconTextButton(Params params, QWidget *parent = nullptr);

    const Params &params() const { return m_params; }
    QColor borderColor() const { return m_border; }
    static QColor hoverColor() { return QColor::fromRgba(0xFFFF6600); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QSizeF contentSize() const;

    Params m_params;
    QColor m_border = Qt::transparent;
};
