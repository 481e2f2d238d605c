#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QLayout;
class QScrollArea;

// What every content panel is given: its size and the height of its top area.
struct PanelArgs {
    int width = 200;
    int height = 600;
    int topHeight = 50;
};

// A tappable line of a panel's list (a layout group, a catalogue category, a
// theme): its text, an arrow at the right, an optional rule below.
class PanelListRow : public QWidget {
public:
    struct Options {
        QString text;
        QString arrow; // a panelimages icon name
        int fontSize = 13;
        int height = 30;
        QColor rule; // invalid: no rule
        int leftMargin = 6;
    };
    PanelListRow(Options options, std::function<void()> onTap, int width, QWidget *parent);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Options m_options;
    std::function<void()> m_onTap;
};

namespace panelcommon {
// Deletes every item and widget of the layout.
void clear(QLayout *layout);
// A frameless vertical scroll area for a panel's list.
QScrollArea *scrollArea(QWidget *parent, bool alwaysShowBar);
// Runs `action` after the current event: actions that rebuild the panel must
// not delete the widget whose event is being handled.
void later(QObject *context, std::function<void()> action);
} // namespace panelcommon
