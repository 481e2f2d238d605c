#pragma once

#include <QObject>
#include <QPointF>

class ComposerScreen;
class QMimeData;

// The page as the target of the panels' drags: the drop point, the
// background's drop area (left half, whole page, right half) and its
// highlight while a background is dragged over the page, and the drop
// itself, routed to the innermost target under the pointer and carried out
// by the rules of `composerdrops`.
class ComposerPageDrops : public QObject {
    Q_OBJECT
public:
    explicit ComposerPageDrops(ComposerScreen &editor);

    // A payload of the panels over the page, leaving it, released on it.
    void onPayloadMoved(const QMimeData &mime, const QPointF &scenePos);
    void onPayloadLeft();
    void onPayloadDropped(const QMimeData &mime, const QPointF &scenePos);
    // The background drop area highlighted now (0: none).
    int valueSelectedBG() const { return m_valueSelected_BG; }

private:
    ComposerScreen &m_editor;
    double m_dropTop = 0;
    double m_dropLeft = 0;
    int m_valueSelected_BG = 0;
};
