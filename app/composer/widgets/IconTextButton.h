#pragma once

#include "theme/AppColors.h"

#include <QAbstractButton>
#include <QColor>
#include <QIcon>

#include <functional>
#include <optional>

class QLabel;

struct IconTextButtonOptions {
    QString text;
    QIcon iconData;
    QString asset;
    bool inVertical = true;
    QColor fontColor = Qt::white;
    double fontSize = 12;
    double icoWidth = 22;
    double spaceIconText = 2;
    QString toolTip;
    // Without an action the button neither reacts to the pointer nor
    // outlines itself on hover.
    std::function<void()> onTap;
    int minWidth = 24;
    int maxWidth = QWIDGETSIZE_MAX;
    int minHeight = 24;
    int maxHeight = QWIDGETSIZE_MAX;
};

// An icon (or image asset) with an optional label, in a column or a row,
// inside a box whose outline turns orange under the pointer.
class IconTextButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QRgb kHoverColor = AppColors::accent;

    explicit IconTextButton(IconTextButtonOptions options = {}, QWidget *parent = nullptr);

    const IconTextButtonOptions &options() const { return m_options; }
    QColor borderColor() const { return m_border; }
    bool isTappable() const { return bool(m_options.onTap); }
    QLabel *iconView() const { return m_icon; }
    QLabel *textView() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    IconTextButtonOptions m_options;
    QColor m_border = Qt::transparent;
    QLabel *m_icon = nullptr;
    QLabel *m_label = nullptr;
};
