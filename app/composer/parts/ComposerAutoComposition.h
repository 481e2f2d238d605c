#pragma once

#include "composer/ComposerArgs.h"
#include "composer/ComposerDesign.h"

#include <QCoro/QCoroTask>
#include <QObject>

class ComposerPageDrawing;
class ComposerTasks;
class QWidget;

// The automatic composition of the open product ("Autocomposizione"): asked
// for by the toolbar, or at once when the editor opens in automatic mode;
// it places the photos not used yet into the design's page layouts.
class ComposerAutoComposition : public QObject {
    Q_OBJECT
public:
    // The editor's running work and page drawing, its arguments and product
    // design as they stand, and the window the questions open over.
    struct Deps {
        ComposerTasks &tasks;
        ComposerPageDrawing &drawing;
        const ComposerArgs &args;
        const ComposerDesign &design;
        QWidget *dialogParent = nullptr;
    };

    explicit ComposerAutoComposition(Deps deps, QObject *parent = nullptr);

    // Asks first; says so when every photo is already used.
    QCoro::Task<> callBackSelfComposition();
    QCoro::Task<> GoSelfComposition();

Q_SIGNALS:
    // The photos were placed: the editor's loading ends.
    void composed();

private:
    Deps m_deps;
};
