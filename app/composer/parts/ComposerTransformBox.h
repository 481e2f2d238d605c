#pragma once

#include "composer/models/KvElementComposer.h"
#include "composer/models/modelsDesign/LineItem.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <array>

struct PageFit;
class ComposerPageDrawing;
class QGraphicsItem;
class QGraphicsObject;

// The transformable box round the selected free element of the page: its
// settings on the canvas, each step of a gesture written back into the
// element (and the multi-selected photos moving with it), the guide lines,
// the arrow keys' moves, and the end of a gesture, which repaints once and
// takes one undo snapshot, so one drag is one step to undo.
class ComposerTransformBox : public QObject {
    Q_OBJECT
public:
    // The page drawing (with its canvas) and the current page's fit.
    struct Deps {
        ComposerPageDrawing &drawing;
        const PageFit &pageFit;
    };

    explicit ComposerTransformBox(Deps deps, QObject *parent = nullptr);

    // Shows the box round the selected free element, or hides it.
    void getTrasformableBox();
    // The box takes the element's own rectangle (a selection made elsewhere).
    void prepareTransformBox(const KvElementComposerPtr &element);
    // The selection was cleared: the next selection brings its own box.
    void forgetElement() { m_boxElement.reset(); }
    QRectF transformRect() const { return m_transformRect; }
    const std::array<LineItem, 4> &guideLines() const { return m_guideLines; }
    // One step of the box (its rectangle and angle), and the end of a gesture.
    void onTransformChanged(const QRectF &rect, double angle);
    void onTransformEnd();
    // An arrow key's move of the selected free element by (dx, dy), kept
    // inside the page.
    void moveByKeys(const KvElementComposerPtr &element, double dx, double dy);

Q_SIGNALS:
    // A gesture or a key's move ended: the undo history takes a snapshot.
    void undoSnapshotRequested();

private:
    Deps m_deps;
    QRectF m_transformRect;
    KvElementComposerPtr m_boxElement;
    QPointer<QGraphicsObject> m_boxContent;
    QHash<int, QGraphicsItem *> m_handleLooks;
    std::array<LineItem, 4> m_guideLines;
};
