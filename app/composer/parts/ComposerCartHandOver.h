#pragma once

#include "composer/ComposerArgs.h"
#include "composer/ComposerGeometry.h"
#include "utils/KvWritesInFlight.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ComposerPageDrawing;
class ComposerTasks;
class ModelItemPreOrder;
class QWidget;

// The hand-over of the open project to the cart: the app header's
// add-to-cart action (the texts checked, an unsaved project confirmed, then
// the editor's preview run), and, once the run has packed the previews, the
// cart line built from the project as it stands, its backgrounds checked and
// the cart opened with it.
class ComposerCartHandOver : public QObject {
    Q_OBJECT
public:
    // The editor's running work and page drawing, its arguments, sizes and
    // loading state as they stand, the project's name, the preview run that
    // ends in the cart, and the editor as a screen (dialogs open over it, the
    // cart opens on top of it).
    struct Deps {
        ComposerTasks &tasks;
        ComposerPageDrawing &drawing;
        const ComposerArgs &args;
        const FittedSizes &sizes;
        const bool &loading;
        std::function<QString()> projectName;
        std::function<QCoro::Task<>()> previewsToCart;
        QWidget *screen = nullptr;
    };

    explicit ComposerCartHandOver(Deps deps, QObject *parent = nullptr);

    // Nothing while loading or while a preview run is going on.
    void callBackAddCart();
    QCoro::Task<> addCartFlow();
    // After the preview run: the line `lineId` with its preview archive,
    // into the cart. Without an archive (its copy could not be made) no
    // line goes: the customer is told and stays in the editor.
    QCoro::Task<> callBackAddCartGo(QString archive, QString lineId);
    // The pre-order line of the open project as it stands.
    QCoro::Task<std::shared_ptr<ModelItemPreOrder>> buildCartLine(QString archive, QString lineId);
    // False (after showing the page to mend) when a background is faulty.
    bool _checkComposerData(const ModelItemPreOrder &line);
    // True when every text with content has its rendering; otherwise names
    // the first one that has none and offers to go to its page.
    bool checkText();

Q_SIGNALS:
    // The customer chose to go to the page of a text to check.
    void pageRequested(qint64 page);
    // The project went into its cart line, and the document is cleared next.
    void workHandedOn();

private:
    void tellCopyNotMade();

    Deps m_deps;
    // From the press of "Aggiungi al carrello" until its road ends: the
    // customer's work on its way into a cart line, which closing the window
    // waits for. Held by the part, so a road that never ends lets go with it.
    std::unique_ptr<KvWritesInFlight::Hold> m_towardTheCart;
};
