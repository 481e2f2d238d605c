#pragma once

#include "composer/models/modelsDesign/SortOptions.h"
#include "widgets/Header/HeaderMode.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class AppButton;
class HeaderLogo;
class HeaderProductsMenu;
class IconTextButton;
class QHBoxLayout;
class QLabel;
class QMenu;
class QStackedWidget;
class Navigator;
class QToolButton;

// The grey bar at the top of nearly every screen: logo, products menu, "I
// miei progetti", contact message, and on the right the account area, the
// screen's own view, "Aggiungi al carrello" and the cart. A screen builds it
// with its flags and mode and places it at its top:
//
//     layout->addWidget(new Header({.logoGoesHome = true, .mode = HeaderMode::Cart}, this));
//
// Every new header works out the process-wide logged-in flag again.
class Header : public QWidget {
    Q_OBJECT
public:
    struct Args {
        bool logoGoesHome = true;
        bool showProjects = true;
        bool showAccount = true;
        HeaderMode mode = HeaderMode::Full;
        // Placed right after the logo, and in the right area after the
        // account area; the header takes them over.
        QWidget *extraLeft = nullptr;
        QWidget *extraRight = nullptr;
        // On the home screen, while the run holds no catalogue (its start
        // could not load it), the logo loads the home again.
        bool logoReloadsHome = false;
    };

    // Which optional areas a mode shows; set once, when the header is made.
    struct Visibility {
        bool productsMenu = true;
        bool projectsButton = true;
        bool accountArea = true;
        bool addToCartButton = false;
        bool cartButton = true;
        bool logoTap = true;
        bool operator==(const Visibility &) const = default;
    };
    static Visibility visibilityFor(HeaderMode mode);

    static inline const QStringList contactReasonTexts = {QStringLiteral("Segnalazione errori"),
                                                          QStringLiteral("Richiesta informazioni"),
                                                          QStringLiteral("Suggerimenti"), QStringLiteral("Altro")};

    explicit Header(Args args, QWidget *parent = nullptr);
    ~Header() override;

    const Args &args() const { return m_args; }
    const Visibility &visibility() const { return m_visibility; }

    // Shows what the state and the process-wide flags say; cheap, idempotent.
    void refresh();
    // Reads the stored customer: sets or clears the logged-in flag and the
    // name shown in the account menu.
    QCoro::Task<> checkUserLogged();

    // The actions behind the controls (tests and shortcuts call them).
    void onLogoTap();
    void onLogoDoubleTap();
    void openProjects();
    void openAccountButton();
    void openCart();
    void chooseAccountEntry(int index);
    // Logs the customer out, then goes home in place of the top screen of
    // `nav`, whatever screen asked for it.
    static QCoro::Task<> logoutAndGoHome(QPointer<Navigator> nav);
    QCoro::Task<> openDialogSendMessage();

    QString userName() const { return m_state.userName; }
    const std::vector<SortOptions> &contactReasons() const { return m_state.contactReasons; }
    std::optional<SortOptions> selectedReason() const { return m_state.selectedReason; }
    void setSelectedReason(const SortOptions &reason) { m_state.selectedReason = reason; }

    // The pieces, for the screens' tests.
    HeaderLogo *logo() const { return m_logo; }
    HeaderProductsMenu *productsMenu() const { return m_products; }
    IconTextButton *projectsButton() const { return m_projects; }
    QWidget *contactButton() const { return m_contact; }
    QWidget *rightArea() const { return m_right; }
    IconTextButton *accountButton() const { return m_accountButton; }
    QWidget *accountMenuBox() const { return m_accountMenuBox; }
    QWidget *accountGap() const { return m_accountGap; }
    QMenu *accountMenu() const { return m_accountMenu; }
    AppButton *addToCartButton() const { return m_addToCart; }
    IconTextButton *cartButton() const { return m_cart; }

    // The account menu's entries, in order.
    static inline const QStringList accountEntries = {QStringLiteral("I tuoi dati"), QStringLiteral("I miei ordini"),
                                                      QStringLiteral("Promozioni"), QStringLiteral("Esci")};
    // A name longer than 26 characters shows its first 24.
    static QString displayName(const QString &name);

Q_SIGNALS:
    // "Aggiungi al carrello" was pressed (the editor's bar).
    void addToCartRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct State {
        QString userName;
        std::vector<SortOptions> contactReasons;
        std::optional<SortOptions> selectedReason;
    };

    void build();
    QWidget *buildAccountMenu();
    void initDropMenu();

    Args m_args;
    Visibility m_visibility;
    State m_state;

    HeaderLogo *m_logo = nullptr;
    HeaderProductsMenu *m_products = nullptr;
    IconTextButton *m_projects = nullptr;
    QWidget *m_contact = nullptr;
    QWidget *m_right = nullptr;
    QWidget *m_accountGap = nullptr;
    IconTextButton *m_accountButton = nullptr;
    QWidget *m_accountMenuBox = nullptr;
    QLabel *m_accountName = nullptr;
    QToolButton *m_accountArrow = nullptr;
    QMenu *m_accountMenu = nullptr;
    AppButton *m_addToCart = nullptr;
    IconTextButton *m_cart = nullptr;
};

// The logo: a tap and a double tap are told apart by the platform's
// double-click interval.
class HeaderLogo : public QLabel {
    Q_OBJECT
public:
    explicit HeaderLogo(QWidget *parent = nullptr);
    void setLogoHeight(int height);

Q_SIGNALS:
    void tapped();
    void doubleTapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    class QTimer *m_single = nullptr;
    int m_height = 0;
};
