#pragma once

#include <QWidget>

class IconTextButton;

// The narrow bar right of the page: empty the page, change its layout, and
// shadow or white border on every photo of the page. The two switches show
// what a press would do, from the current page at every refresh.
class RightCommandPanel : public QWidget {
    Q_OBJECT
public:
    explicit RightCommandPanel(int width, QWidget *parent = nullptr);

    // The icon name and tooltip of the two switches: removing ones when every
    // photo of the page already has it (also on a page without photos).
    struct Switch {
        QString icon;
        QString toolTip;
    };
    static Switch shadowSwitch(bool everyPhotoHasShadow);
    static Switch borderSwitch(bool everyPhotoHasBorder);

    // Reads the current page of the working document.
    void refresh();

    IconTextButton *shadowButton() const { return m_shadow; }
    IconTextButton *borderButton() const { return m_border; }

Q_SIGNALS:
    void clearPageRequested();
    void changeLayoutRequested();
    void shadowAllRequested();
    void borderAllRequested();

private:
    IconTextButton *button(const QString &icon, const QString &tip, void (RightCommandPanel::*signal)(),
                           const QString &name);
    void place(IconTextButton *&slot, IconTextButton *fresh, int index);

    IconTextButton *m_shadow = nullptr;
    IconTextButton *m_border = nullptr;
    int m_shownState = -1;
};
