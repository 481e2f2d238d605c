/*
 * Builds a narrow column of four icon buttons, each of which emits one of the panel's signals and
 * leaves the work to whoever listens. The first two are made once in the constructor. The shadow
 * and border switches are rebuilt by refresh() when the page's state differs from the one last
 * shown, so refresh() has to be called after the page changes.
 */
#include "composer/panels/RightCommandPanel.h"

#include "composer/DragDropComposer.h"
#include "composer/panels/PanelCommon.h"
#include "composer/panels/PanelImages.h"
#include "composer/widgets/IconTextButton.h"
#include "theme/AppColors.h"
#include "theme/KvGlyphs.h"

#include <QVBoxLayout>

RightCommandPanel::RightCommandPanel(int width, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rightCommandPanel"));
    setFixedSize(width, 200);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 10, 0, 0);
    col->setSpacing(10);
    col->addWidget(button(QStringLiteral("clear-page"), QStringLiteral("Svuota pagina"),
                          &RightCommandPanel::clearPageRequested, QStringLiteral("rightClearPage")),
                   0, Qt::AlignHCenter);
    col->addWidget(button(QStringLiteral("change-layout"),
                          QStringLiteral("Fai click per cambiare il layout della pagina"),
                          &RightCommandPanel::changeLayoutRequested, QStringLiteral("rightChangeLayout")),
                   0, Qt::AlignHCenter);
    // The stretch sits at index 2 for now. refresh() inserts the switches at 2 and 3, which pushes
    // it below them and keeps the buttons packed at the top.
    col->addStretch();
    refresh();
}

RightCommandPanel::Switch RightCommandPanel::shadowSwitch(bool every)
{
    return every ? Switch{QStringLiteral("shadow-off"), QStringLiteral("Elimina ombra a tutte le foto")}
                 : Switch{QStringLiteral("shadow"), QStringLiteral("Applica ombra a tutte le foto")};
}

RightCommandPanel::Switch RightCommandPanel::borderSwitch(bool every)
{
    return every ? Switch{QStringLiteral("border-off"), QStringLiteral("Elimina bordo bianco a tutte le foto")}
                 : Switch{QStringLiteral("border"), QStringLiteral("Applica bordo bianco a tutte le foto")};
}

IconTextButton *RightCommandPanel::button(const QString &icon, const QString &tip, void (RightCommandPanel::*signal)(),
                                          const QString &name)
{
    IconTextButtonOptions o;
    o.iconData = KvGlyphs::panelIcon(icon);
    o.icoWidth = 20;
    // The icon takes the text colour (white by default, on a white bar).
    o.fontColor = AppColors::color(AppColors::iconInk);
    o.fontSize = 14;
    o.toolTip = tip;
    o.minWidth = 36;
    o.minHeight = 36;
    // After the press: the command may rebuild this bar.
    o.onTap = [this, signal] { panelcommon::later(this, [this, signal] { (this->*signal)(); }); };
    auto *b = new IconTextButton(std::move(o), this);
    b->setObjectName(name);
    b->setProperty("iconName", icon);
    return b;
}

void RightCommandPanel::place(IconTextButton *&slot, IconTextButton *fresh, int index)
{
    auto *col = static_cast<QVBoxLayout *>(layout());
    // Deleting the old button also takes it out of the layout, so the new one lands at the same
    // index. On the first call the slot is null and the delete does nothing.
    delete slot;
    slot = fresh;
    col->insertWidget(index, fresh, 0, Qt::AlignHCenter);
}

void RightCommandPanel::refresh()
{
    const bool shadow = DragDropComposer::hasShadowAllPhoto();
    const bool border = DragDropComposer::hasBorderAllPhoto();
    // Bit 0 is the shadow and bit 1 the border: no shadow with a border gives 0 | (1 << 1) = 2.
    // The result runs from 0 to 3, so the initial -1 matches none of them and the first call
    // builds both switches.
    const int state = int(shadow) | (int(border) << 1);
    if (state == m_shownState)
        return;
    m_shownState = state;
    const Switch s = shadowSwitch(shadow);
    const Switch b = borderSwitch(border);
    place(m_shadow, button(s.icon, s.toolTip, &RightCommandPanel::shadowAllRequested, QStringLiteral("rightShadowAll")),
          2);
    place(m_border, button(b.icon, b.toolTip, &RightCommandPanel::borderAllRequested, QStringLiteral("rightBorderAll")),
          3);
}
