#pragma once

#include <QColor>
#include <QWidget>

class AppTypographyWidget;

// A translucent grey panel with a message, standing in for content that is
// still loading or rendering.
class WaitingPanel : public QWidget {
    Q_OBJECT
public:
    WaitingPanel(double marginTop, double width, double height, const QString &text, double fontSize,
                 const QColor &textColor, QWidget *parent = nullptr);
    AppTypographyWidget *message() const { return m_message; }
    QWidget *box() const { return m_box; }

private:
    QWidget *m_box = nullptr;
    AppTypographyWidget *m_message = nullptr;
};
