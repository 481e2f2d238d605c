#pragma once

#include "composer/models/KvElementComposer.h"

#include <QObject>

#include <memory>

class CallBackComposer;
class ComposerPageDrawing;
class ComposerTasks;
class QKeyEvent;
class QMenu;
class QPoint;
class QWidget;

// What the customer's keys and secondary clicks do in the editor. The keys:
// arrows move the selection (one point, ten while a key repeats), Delete and
// Backspace delete it, Command+C and Command+V copy and paste; they are
// listened to over the whole window while the editor is the screen in
// front, and never taken from an input the customer types in. The clicks:
// the element and page context menus of the page canvas.
class ComposerInput : public QObject {
    Q_OBJECT
public:
    // The editor's running work and page drawing, its state and callback
    // record as they stand, and the editor as a screen (its window, its place
    // among the screens, the menus' parent).
    struct Deps {
        ComposerTasks &tasks;
        ComposerPageDrawing &drawing;
        const bool &initialised;
        const bool &loading;
        const std::shared_ptr<CallBackComposer> &callBacks;
        QWidget *screen = nullptr;
    };

    explicit ComposerInput(Deps deps, QObject *parent = nullptr);

    // Starts listening to the application's keys (once).
    void installKeyboard();
    // Whether the editor is the screen the customer is working in: shown on
    // top and loaded.
    bool isTopScreen() const;
    // The editor's keys; true when the event was the editor's.
    bool handleEditorKey(QKeyEvent *event);
    // True while the customer types in an input: keys are not commands then.
    // `receiver` is the widget a key went to, when there is one.
    static bool typingGuard(const QWidget *receiver = nullptr);
    // Pastes the copy buffers into the current page and shows them.
    void pasteCopies();
    // The context menus, as shown for a secondary click (none: no menu).
    QMenu *elementMenu(const KvElementComposerPtr &element, bool commandHeld);
    QMenu *pageMenu();
    void showContextMenu(const KvElementComposerPtr &element, bool overElement, const QPoint &globalPos,
                         bool commandHeld);

Q_SIGNALS:
    // An arrow key moves the selected free element by (dx, dy).
    void keyMoveRequested(const KvElementComposerPtr &element, double dx, double dy);
    // Delete or Backspace with an element selected.
    void deleteKeyPressed();
    // A pasted copy goes into the current page.
    void addElementRequested(const KvElementComposerPtr &element, bool repaint);

private:
    Deps m_deps;
    QObject *m_keyFilter = nullptr;
};
