#pragma once

#include "composer/panels/ElementsPanelController.h"

#include "composer/panels/PanelCommon.h"

#include <QWidget>

class QScrollArea;

// The editor's catalogues of quotations, designs, shapes and frames: the
// categories with one open and its items as tiles. A double tap asks the
// editor to place the item (or to put it on the selected photo); a drag
// carries it to the page.
class ElementsPanel : public QWidget {
    Q_OBJECT
public:
    using Args = PanelArgs;

    explicit ElementsPanel(Args args, QWidget *parent = nullptr);

    // Shows the catalogue of `panel`; `tint` greys the tiles (shapes, frames);
    // `selected` decides the removal button of shapes and frames.
    void refresh(ComposerPanel panel, bool tint, const ItemMasterList &catalogue, const KvElementComposerPtr &selected);

    ElementsPanelController &controller() { return m_controller; }

Q_SIGNALS:
    void itemChosen(const ItemsDetailDesign &item);
    // "Elimina forma" / "Elimina cornice" on the photo selected at the build.
    void removeRequested(ComposerPanel panel, const KvElementComposerPtr &photo);

private:
    void rebuild();

    Args m_args;
    ElementsPanelController m_controller;
    bool m_tint = false;
    ItemMasterList m_catalogue;
    KvElementComposerPtr m_selected;
    QWidget *m_top = nullptr;
    QScrollArea *m_scroll = nullptr;
    QString m_shownKey;
};
