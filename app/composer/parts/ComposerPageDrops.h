#pragma once

#include "composer/models/KvElementComposer.h"

#include <QObject>
#include <QPointF>

struct PageFit;
struct ComposerDesign;
class ComposerPageDrawing;
class QMimeData;
class QWidget;

// The page as the target of the panels' drags: the drop point, the
// background's drop area (left half, whole page, right half) and its
// highlight while a background is dragged over the page, and the drop
// itself, routed to the innermost target under the pointer and carried out
// by the rules of `composerdrops`.
class ComposerPageDrops : public QObject {
    Q_OBJECT
public:
    // The page drawing (with its canvas), the product design and the current
    // page's fit as they stand, and the window a refusal opens over.
    struct Deps {
        ComposerPageDrawing &drawing;
        const ComposerDesign &design;
        const PageFit &pageFit;
        QWidget *dialogParent = nullptr;
    };

    explicit ComposerPageDrops(Deps deps, QObject *parent = nullptr);

    // A payload of the panels over the page, leaving it, released on it.
    void onPayloadMoved(const QMimeData &mime, const QPointF &scenePos);
    void onPayloadLeft();
    void onPayloadDropped(const QMimeData &mime, const QPointF &scenePos);
    // The background drop area highlighted now (0: none).
    int valueSelectedBG() const { return m_valueSelected_BG; }

Q_SIGNALS:
    // What a drop asks of the selection and the undo history.
    void addElementRequested(const KvElementComposerPtr &element);
    void layoutSetInPage(bool repaint);
    void selectRequested(const KvElementComposerPtr &element);
    void undoSnapshotRequested();

private:
    Deps m_deps;
    double m_dropTop = 0;
    double m_dropLeft = 0;
    int m_valueSelected_BG = 0;
};
