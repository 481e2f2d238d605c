#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

class ComposerScreen;
class ModelItemPreOrder;

// The hand-over of the open project to the cart: the app header's
// add-to-cart action (the texts checked, an unsaved project confirmed, then
// the editor's preview run), and, once the run has packed the previews, the
// cart line built from the project as it stands, its backgrounds checked and
// the cart opened with it.
class ComposerCartHandOver : public QObject {
    Q_OBJECT
public:
    explicit ComposerCartHandOver(ComposerScreen &editor);

    // Nothing while loading or while a preview run is going on.
    void callBackAddCart();
    QCoro::Task<> addCartFlow();
    // After the preview run: the line with the preview archive, into the cart.
    QCoro::Task<> callBackAddCartGo(QString archive);
    // The pre-order line of the open project as it stands.
    QCoro::Task<std::shared_ptr<ModelItemPreOrder>> buildCartLine(QString archive);
    // False (after showing the page to mend) when a background is faulty.
    bool _checkComposerData(const ModelItemPreOrder &line);
    // True when every text with content has its rendering; otherwise names
    // the first one that has none and offers to go to its page.
    bool checkText();

private:
    ComposerScreen &m_editor;
};
