#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

class ComposerScreen;

// The automatic composition of the open product ("Autocomposizione"): asked
// for by the toolbar, or at once when the editor opens in automatic mode;
// it places the photos not used yet into the design's page layouts.
class ComposerAutoComposition : public QObject {
    Q_OBJECT
public:
    explicit ComposerAutoComposition(ComposerScreen &editor);

    // Asks first; says so when every photo is already used.
    QCoro::Task<> callBackSelfComposition();
    QCoro::Task<> GoSelfComposition();

private:
    ComposerScreen &m_editor;
};
