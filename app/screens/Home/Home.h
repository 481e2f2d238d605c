#pragma once

#include "screens/Home/MessageData.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "services/models/CategoryModel.h"

#include <QCoro/QCoroTask>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class AppButton;
class AppTypographyWidget;
class Header;
class HomeMessageData;
class HomePoject;
class HomeStore;
class MainMenu;
class QStackedWidget;

// The first screen of the application, and the one many others return to:
// the header, the orange category bar, and under it either the recent
// projects with the offers, or the sub-categories of the chosen category.
// On each start it makes sure an application token exists and loads the
// offers; once per launch (every time while an update is mandatory) it
// offers a software update. A failed start shows the connection-error view.
//
// The shape every screen follows: an Args struct; children built once in the
// constructor and shown or hidden by refresh() from the State; loading in
// coroutines started with kvLaunch that check a QPointer after each await;
// one helper that shows a failure.
class Home : public QWidget {
    Q_OBJECT
public:
    // The home screen takes no arguments.
    struct Args { };

    static inline const QString errorTitle = QStringLiteral("Errore Avvio Software");
    static const QString connectionErrorText;
    static inline const QString retryText = QStringLiteral("Riprova");

    explicit Home(Args args = {}, QWidget *parent = nullptr);
    ~Home() override;

    // The loading on start (begun by the constructor, not awaited).
    QCoro::Task<> initHome();
    // The main menu's two callbacks: the sub-categories of a top-level
    // category, or back to the projects and offers.
    void SetHomeStore(std::vector<CategoryModel> categories);
    void SetHomeProject();
    // Loads the offers: 1, or -1 when this very fetch found the application
    // token expired (and renewed it) and brought no offer.
    QCoro::Task<int> SetHomeMessageData();
    // The update offer (after the first frame).
    QCoro::Task<> checkUpdateSoftware();
    static QCoro::Task<> GoUpdateSoftware(QString link);
    // The address the update offer opens: the link with "actv" and, on the
    // lab's own host only, the access token.
    static QUrl updateAddress(const QString &link, const QString &accessToken);

    // Shows what the state says; cheap and idempotent.
    void refresh();

    bool isLoading() const { return m_state.loading; }
    bool hasError() const { return m_state.error; }
    const std::vector<CategoryModel> &categories() const { return m_state.categories; }
    const std::vector<MessageData> &offers() const { return m_state.offers; }
    QString titleText() const;

    Header *header() const { return m_header; }
    MainMenu *mainMenu() const { return m_menu; }
    HomePoject *projects() const { return m_projects; }
    HomeStore *store() const { return m_store; }
    HomeMessageData *offersStrip() const { return m_offers; }
    QWidget *errorView() const { return m_errorView; }
    AppButton *retryButton() const { return m_retryButton; }
    QWidget *loadingRow() const { return m_loadingRow; }

Q_SIGNALS:
    // The start's loading ended (content or error view showing).
    void loadingFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct State {
        bool loading = true;
        bool error = false;
        std::vector<CategoryModel> categories;
        std::vector<MessageData> offers;
        std::vector<std::shared_ptr<ModelItemPreOrder>> cart;
    };

    void build();
    QWidget *buildErrorView();
    // The views that show once the start's loading has ended.
    void buildContent();

    // The start ended with `failureShown` when it showed a failure of its
    // own; a failed settings check held till then is shown only if not.
    void startEnded(bool failureShown);
    // Shows a held settings failure once the start has ended without a
    // message of its own: one failure of the start gives one message.
    void sayHeldSetupFailure();

    State m_state;
    bool m_updateScheduled = false;
    bool m_startEnded = false;
    bool m_startFailureShown = false;
    std::optional<QString> m_heldSetupFailure;

    QStackedWidget *m_pages = nullptr;
    QWidget *m_column = nullptr;
    Header *m_header = nullptr;
    QWidget *m_menuSpace = nullptr;
    MainMenu *m_menu = nullptr;
    QWidget *m_titleBlock = nullptr;
    AppTypographyWidget *m_titleProjects = nullptr;
    AppTypographyWidget *m_titleProducts = nullptr;
    QWidget *m_loadingGap = nullptr;
    HomePoject *m_projects = nullptr;
    HomeStore *m_store = nullptr;
    QWidget *m_loadingRow = nullptr;
    HomeMessageData *m_offers = nullptr;
    QWidget *m_errorView = nullptr;
    AppButton *m_retryButton = nullptr;
};
