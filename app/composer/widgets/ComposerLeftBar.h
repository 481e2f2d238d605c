#pragma once

#include "composer/ComposerPanel.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class QBoxLayout;

// The dark bar left of the panels: one tool per content panel the current
// page offers, the one on show in orange. A tap asks for its panel.
class ComposerLeftBar : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QString caption;
        ComposerPanel panel;
        // The page's graphic layout may refuse this panel.
        bool fixedLayoutCheck;
    };

    // What decides which tools the current page offers.
    struct Offer {
        bool firstPage = false;
        qint64 photoType = 0;
        qint64 variantCover = 0;
        bool coverLayouts = false;
        bool pageLayouts = false;
        bool coverBackgrounds = false;
        size_t subThemes = 0;
        bool themes = false;
        bool quotes = false;
        bool designs = false;
    };
    // The tools in order.
    static std::vector<Entry> entriesFor(const Offer &offer);

    ComposerLeftBar(int width, int height, QWidget *parent = nullptr);

    // The tools are made again only when the offer or the panel on show
    // changed; while previews are rendered they are hidden.
    void refresh(const std::vector<Entry> &entries, ComposerPanel shown, bool preview);

Q_SIGNALS:
    void toolTapped(ComposerPanel panel, bool fixedLayoutCheck);

private:
    QBoxLayout *m_layout = nullptr;
    QStringList m_shown;
    QList<QWidget *> m_buttons;
};
