/*
 * Declares a page whose two coroutines, one loading the list and one activating a code, report
 * their end through signals, with const accessors onto the state and the widgets.
 */
#pragma once

#include "services/models/PromotionModel.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <vector>

class AppButton;
class AppLoader;
class Header;
class ItemActivePromotionScreen;
class PromotionsModel;
class QLineEdit;
class QListView;
class QStackedWidget;

// The customer's promotions ("Promozioni"): a field to activate a code, and
// the promotions the backend lists for the customer, each leading to the
// promoted product's sheet.
class ActivePromotionsListScreen : public QWidget {
    Q_OBJECT
public:
    // Nothing to pass in: the list comes from the backend, not from the caller.
    struct Args { };
    static inline const QString codeHint = QStringLiteral("  Inserisci il tuo codice promozione");

    explicit ActivePromotionsListScreen(Args args = {}, QWidget *parent = nullptr);

    QCoro::Task<> LoadActivePromotions();
    // "CONFERMA": activates the code typed, as typed.
    QCoro::Task<> confirmCode();
    void onTapItemPromotion(qint64 id);
    void refresh();

    bool isLoading() const { return m_state.loading; }
    const std::vector<PromotionModel> &promotions() const { return m_state.promotions; }
    int columns() const { return m_columns; }

    Header *header() const { return m_header; }
    QLineEdit *codeField() const { return m_code; }
    AppButton *confirmButton() const { return m_confirm; }
    QListView *grid() const { return m_grid; }
    PromotionsModel *model() const { return m_model; }
    ItemActivePromotionScreen *cardView() const { return m_delegate; }

Q_SIGNALS:
    // Says that a load attempt is over, not that it succeeded. After a failed first load
    // isLoading() is still true and promotions() is still empty.
    void loadFinished();
    void codeFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct State {
        // True from the start, so the waiting indicator is what the page shows before the first
        // answer.
        bool loading = true;
        std::vector<PromotionModel> promotions;
    };

    void applySizes();

    State m_state;
    // Holds 1 until applySizes() derives the real number from the window width, which the
    // constructor already triggers.
    int m_columns = 1;
    Header *m_header = nullptr;
    QLineEdit *m_code = nullptr;
    AppButton *m_confirm = nullptr;
    QStackedWidget *m_body = nullptr;
    AppLoader *m_loader = nullptr;
    QListView *m_grid = nullptr;
    PromotionsModel *m_model = nullptr;
    ItemActivePromotionScreen *m_delegate = nullptr;
};
