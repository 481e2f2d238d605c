#pragma once

#include "theme/AppColors.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

// The text view through which labels, titles and messages are drawn.
// `textAlign` places the whole block inside the box; `selfAlign` aligns the
// lines within the block.
struct AppTypographyOptions {
    QColor color = AppColors::color(AppColors::text);
    std::optional<QString> fontFamilyGoogle;
    double fontSize = 12; // 0: the text shrinks to fit, never below 12
    bool lineThrough = false;
    int maxLine = 100;
    double paddingBottom = 0;
    double paddingLeft = 0;
    double paddingRight = 0;
    double paddingTop = 0;
    Qt::Alignment selfAlign = Qt::AlignLeft;
    Qt::Alignment textAlign = Qt::AlignCenter;
    QFont::Weight weight = QFont::Thin;
};

class AppTypographyWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinAutoSize = 12;

    explicit AppTypographyWidget(const QString &text, AppTypographyOptions options = {}, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    const AppTypographyOptions &options() const { return m_options; }
    // The font the text is drawn with right now (after auto-sizing).
    QFont textFont() const;
    QLabel *label() const { return m_label; }

    // A wrapped text asks for the height of all its lines at the width it
    // will really get, so no parent cuts it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyStyle();
    void fitAutoSize();
    QMargins padding() const;
    // The text block inside `width`: as wide as its longest line, at most
    // `width`, and as high as its wrapped lines (up to maxLine).
    QSize blockSize(int width) const;
    void placeLabel();

    QString m_text;
    AppTypographyOptions m_options;
    QLabel *m_label = nullptr;
    QFont m_font;
};
