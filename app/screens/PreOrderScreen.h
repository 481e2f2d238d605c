#pragma once

#include "composer/ComposerArgs.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class AppButton;
class AppLoader;
class ItemPreOrder;
class KvCartQuotation;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QToolButton;

// The cart: it merges the line another screen has just built into the
// stored cart, lists the lines with their prices and warnings, shows the
// provisional total, and leads back to the shop or on to the login and the
// upload of the photos. Every change goes through KvCartService; the screen
// only shows what the service holds.
class PreOrderScreen : public QWidget {
    Q_OBJECT
public:
    struct Args {
        // The new or edited line to add; none to show the cart as stored.
        std::shared_ptr<ModelItemPreOrder> line;
    };

    static const QString deleteTitle;
    static const QString deleteText;
    static const QString emptyText;
    static const QString uploadTitle;
    static const QString uploadText;

    explicit PreOrderScreen(Args args, QWidget *parent = nullptr);
    ~PreOrderScreen() override;

    // Shows what the cart service and the quotation hold; idempotent.
    void refresh();

    // The set-up's merge, then its quotation (tests await it).
    QCoro::Task<> addItemPreOrder();
    bool isMerged() const { return m_merged; }
    KvCartQuotation *quotation() const { return m_quotation; }

    // The actions behind the controls.
    void goHome();
    void continueShopping();
    void proceed();
    void askDelete(const QString &lineId);
    QCoro::Task<> deleteLine(QString lineId);
    void changeCopies(const QString &lineId, qint64 copies);
    void requote();
    void editLine(const QString &lineId);
    void openRelated(const QString &lineId);
    // What "Modifica" opens the editor with for a line with a project: a copy
    // of the line's project, which the editor's door makes the working
    // document.
    static ComposerArgs editorArgs(const ModelItemPreOrder &line);

    // For tests and screenshots.
    QLabel *countLabel() const { return m_count; }
    QWidget *emptyPanel() const { return m_emptyPanel; }
    QScrollArea *listArea() const { return m_scroll; }
    QLabel *totalCaption() const { return m_totalCaption; }
    QLabel *struckTotalLabel() const { return m_struckTotal; }
    QLabel *totalLabel() const { return m_total; }
    AppButton *continueButton() const { return m_continue; }
    AppButton *proceedButton() const { return m_proceed; }
    QStackedWidget *titleStack() const { return m_titleStack; }
    QStackedWidget *bottomStack() const { return m_bottomStack; }
    QList<ItemPreOrder *> cards() const;

Q_SIGNALS:
    // The set-up's merge has ended (its quotation may still run).
    void merged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void refreshCards();
    void showMessages(const QStringList &messages);
    // Where the cart leads on; the screens that follow join here.
    void leaveForUpload(std::vector<ModelItemPreOrderPtr> flatLines);
    void leaveForLogin();
    ModelItemPreOrderConstPtr findLine(const QString &lineId) const;

    Args m_args;
    bool m_merged = false;
    KvCartQuotation *m_quotation = nullptr;

    QVBoxLayout *m_root = nullptr;
    QWidget *m_content = nullptr;
    QStackedWidget *m_titleStack = nullptr;
    QToolButton *m_homeButton = nullptr;
    QLabel *m_count = nullptr;
    QStackedWidget *m_bodyStack = nullptr;
    QWidget *m_emptyPanel = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_cardsLayout = nullptr;
    QStackedWidget *m_bottomStack = nullptr;
    QLabel *m_totalCaption = nullptr;
    QLabel *m_struckTotal = nullptr;
    QLabel *m_total = nullptr;
    AppButton *m_continue = nullptr;
    AppButton *m_proceed = nullptr;
    QHash<QString, QPointer<ItemPreOrder>> m_cards;
};
