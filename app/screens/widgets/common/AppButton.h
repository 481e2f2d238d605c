#pragma once

#include "theme/AppColors.h"

#include <QAbstractButton>
#include <QFont>
#include <QIcon>

#include <functional>
#include <optional>

class AppTypographyWidget;
class QLabel;

struct AppButtonOptions {
    QString asset;
    QColor bgColor = AppColors::color(AppColors::accent);
    QColor borderColor = AppColors::color(AppColors::transparent);
    double borderRadius = 50;
    double borderWidth = 0;
    double fontSize = 18;
    QFont::Weight fontWeight = QFont::DemiBold;
    double height = 0; // 0: natural height
    std::optional<QColor> iconColor;
    QIcon iconData;
    double iconSize = 16;
    std::optional<QColor> overlayColor;
    QColor textColor = AppColors::color(AppColors::white);
    double width = 0; // 0: the whole width of the window

    // The outlined look: white, with a ring and a text of their own colours.
    static AppButtonOptions outlined(const QColor &text, const QColor &ring, double ringWidth = 1)
    {
        AppButtonOptions o;
        o.bgColor = Qt::white;
        o.textColor = text;
        o.borderColor = ring;
        o.borderWidth = ringWidth;
        return o;
    }
};

// The text button of the application: one style in every state, an optional
// leading icon or image asset, always enabled.
class AppButton : public QAbstractButton {
    Q_OBJECT
public:
    AppButton(std::function<void()> onPressed, const QString &label, AppButtonOptions options = {},
              QWidget *parent = nullptr);

    const AppButtonOptions &options() const { return m_options; }
    AppTypographyWidget *labelView() const { return m_label; }
    // The leading icon or asset; null when there is none.
    QLabel *leadingView() const { return m_leading; }
    int gap() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyWidth();

    std::function<void()> m_onPressed;
    AppButtonOptions m_options;
    AppTypographyWidget *m_label = nullptr;
    QLabel *m_leading = nullptr;
};
