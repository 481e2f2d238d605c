/*
 * Draws the bar at the top of a screen and leads from it to home, projects, login, account,
 * orders, cart and the message to the support. The constructor creates the widgets once, whatever
 * the mode; afterwards refresh() alone decides what shows, from the fixed visibility flags, the
 * arguments and process-wide state such as ConstantsKv::userIsLogged. Changes in that state arrive
 * through KvChanges, so several headers can follow the same login or logout. Navigation and
 * storage are awaited in coroutines, which check a guarded pointer before they touch the header
 * again.
 */
#include "widgets/Header/Header.h"

#include "catalogs/KvStaticCatalogs.h"
#include "composer/widgets/IconTextButton.h"
#include "config/ConstantsKv.h"
#include "resources/TextStrings.h"
#include "screens/KvOpen.h"
#include "screens/widgets/common/AppButton.h"
#include "theme/AppColors.h"
#include "theme/KvAssets.h"
#include "theme/KvFonts.h"
#include "theme/KvGlyphs.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/KvSession.h"
#include "utils/StaticClass.h"
#include "widgets/Header/ContactMessageDialog.h"
#include "widgets/Header/HeaderProductsMenu.h"
#include "widgets/KvNavigate.h"
#include "widgets/Navigator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace {
constexpr QRgb kBarColor = AppColors::barFill;
constexpr QRgb kOutline = AppColors::outline;
} // namespace

// --- logo -------------------------------------------------------------------

HeaderLogo::HeaderLogo(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("headerLogo"));
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_single = new QTimer(this);
    m_single->setSingleShot(true);
    connect(m_single, &QTimer::timeout, this, &HeaderLogo::tapped);
}

void HeaderLogo::setLogoHeight(int height)
{
    // Called on every refresh of the header, so an unchanged height returns before the image is
    // loaded and scaled again. Zero and negative heights are ignored.
    if (height <= 0 || height == m_height)
        return;
    m_height = height;
    const QPixmap pm = KvAssets::pixmap(QStringLiteral("assets/images/kelvora_logo.png"));
    if (pm.isNull())
        return;
    // Scaled to twice the height and marked with a pixel ratio of 2, which keeps the logo sharp on
    // dense screens. For a height of 56 the pixmap has 112 rows but takes up 56 in the layout.
    QPixmap scaled = pm.scaledToHeight(height * 2, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(2);
    setPixmap(scaled);
    // The label takes the logical size of the pixmap; its raw size would make it twice as large.
    setFixedSize(scaled.deviceIndependentSize().toSize());
}

void HeaderLogo::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the logo before the release does not count as a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_single->start(QApplication::doubleClickInterval());
    QLabel::mouseReleaseEvent(event);
}

void HeaderLogo::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_single->stop();
        Q_EMIT doubleTapped();
    }
    QLabel::mouseDoubleClickEvent(event);
}

// --- header -----------------------------------------------------------------

Header::Visibility Header::visibilityFor(HeaderMode mode)
{
    // The values are given by position, so their order has to follow the fields of Visibility: a
    // field inserted in the middle would shift the meaning of each row. Full leaves the switch and
    // takes the last return, which also serves a value outside the enum.
    switch (mode) {
    case HeaderMode::LogoAndContact:
        return {false, false, false, false, false, false};
    case HeaderMode::Editor:
        return {false, false, false, true, false, true};
    case HeaderMode::Cart:
        return {true, true, true, false, false, true};
    case HeaderMode::Full:
        break;
    }
    return {true, true, true, false, true, true};
}

// Names of up to 26 characters stay whole and longer ones are cut to 24, so 26 stays 26 but 27
// becomes 24. No ellipsis is added.
QString Header::displayName(const QString &name)
{
    return name.size() > 26 ? name.left(24) : name;
}

Header::Header(Args args, QWidget *parent) : QWidget(parent), m_args(args)
{
    setObjectName(QStringLiteral("kvHeader"));
    // Worked out once from the mode; refresh() combines these flags with the arguments and the
    // login state.
    m_visibility = visibilityFor(m_args.mode);
    build();
    initDropMenu();
    // Logins, logouts, the end of the start sequence and a catalogue that
    // arrives late change what shows.
    connect(&KvChanges::instance(), &KvChanges::changed, this, [this](KvChanges::Areas areas) {
        // Only redraws from the state already known. Calling checkUserLogged() here would never
        // end, since that marks User as changed itself.
        if (areas.testFlag(KvChanges::User) || areas.testFlag(KvChanges::Catalogue))
            refresh();
    });
    // Must come after build(), because checkUserLogged() calls refresh(), which uses the widgets
    // without testing them for null.
    kvLaunch(checkUserLogged(), "Header::checkUserLogged");
    refresh();
}

Header::~Header() = default;

// Creates the widgets of all modes, also those this mode never shows, so that refresh() can switch
// each one without asking whether it exists. The order of the calls is the order on screen from
// left to right.
void Header::build()
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 0, 0);
    row->setSpacing(0);

    m_logo = new HeaderLogo(this);
    connect(m_logo, &HeaderLogo::tapped, this, &Header::onLogoTap);
    connect(m_logo, &HeaderLogo::doubleTapped, this, &Header::onLogoDoubleTap);
    row->addWidget(m_logo, 0, Qt::AlignVCenter);
    row->addSpacing(30);
    // The extra widgets are optional. Giving them a new parent hands them to the header, which
    // deletes them with itself.
    if (m_args.extraLeft) {
        m_args.extraLeft->setParent(this);
        row->addWidget(m_args.extraLeft, 0, Qt::AlignVCenter);
    }

    m_products = new HeaderProductsMenu(this);
    row->addWidget(m_products, 0, Qt::AlignVCenter);
    row->addSpacing(30);

    IconTextButtonOptions projects;
    projects.inVertical = false;
    projects.fontColor = Qt::black;
    projects.text = QStringLiteral("I miei progetti");
    projects.fontSize = 16;
    projects.asset = QStringLiteral("assets/icons/header/progetti_ico_header.png");
    projects.icoWidth = 30;
    projects.spaceIconText = 8;
    // Capturing the bare pointer is enough here: the button is a child of the header and cannot
    // outlive it.
    projects.onTap = [this] { openProjects(); };
    m_projects = new IconTextButton(projects, this);
    m_projects->setObjectName(QStringLiteral("headerProjects"));
    row->addWidget(m_projects, 0, Qt::AlignVCenter);

    // The contact button keeps 50 of space on its left.
    row->addSpacing(50);
    auto *contact = new QToolButton(this);
    contact->setObjectName(QStringLiteral("headerContact"));
    contact->setToolTip(ContactMessageDialog::title);
    contact->setIcon(KvGlyphs::icon(KvGlyphs::Glyph::Mail, 30, AppColors::color(AppColors::accent)));
    contact->setIconSize(QSize(30, 30));
    contact->setFixedSize(60, 50);
    contact->setCursor(Qt::PointingHandCursor);
    contact->setStyleSheet(
        QStringLiteral(
            "QToolButton#headerContact { border: 1px solid %1; border-radius: 10px; background: transparent; }")
            .arg(AppColors::css(AppColors::color(kOutline))));
    connect(contact, &QToolButton::clicked, this,
            [this] { kvLaunch(openDialogSendMessage(), "Header::openDialogSendMessage"); });
    m_contact = contact;
    row->addWidget(contact, 0, Qt::AlignVCenter);
    row->addStretch(1);

    // One container for the right side, so that refresh() can hide the account, the cart and the
    // extra widget together during the first start.
    m_right = new QWidget(this);
    m_right->setObjectName(QStringLiteral("headerRight"));
    auto *right = new QHBoxLayout(m_right);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);

    // Stands in for the account widgets when the area is wanted but the account itself is not, so
    // the spacing remains.
    m_accountGap = new QWidget(m_right);
    m_accountGap->setFixedWidth(30);
    right->addWidget(m_accountGap);

    IconTextButtonOptions account;
    account.inVertical = false;
    account.fontColor = Qt::black;
    account.asset = QStringLiteral("assets/icons/header/account_ico_header.png");
    account.icoWidth = 30;
    account.toolTip = QStringLiteral("Accedi");
    account.onTap = [this] { openAccountButton(); };
    m_accountButton = new IconTextButton(account, m_right);
    m_accountButton->setObjectName(QStringLiteral("headerAccountButton"));
    right->addWidget(m_accountButton, 0, Qt::AlignVCenter);

    m_accountMenuBox = buildAccountMenu();
    right->addWidget(m_accountMenuBox, 0, Qt::AlignVCenter);

    if (m_args.extraRight) {
        m_args.extraRight->setParent(m_right);
        right->addWidget(m_args.extraRight, 0, Qt::AlignVCenter);
    }
    right->addSpacing(20);

    AppButtonOptions add;
    add.iconData = KvGlyphs::icon(KvGlyphs::Glyph::CartOutline, 22, AppColors::color(AppColors::accent));
    add.iconSize = 22;
    add.iconColor = AppColors::color(AppColors::accent);
    add.bgColor = AppColors::color(AppColors::transparent);
    add.textColor = AppColors::color(AppColors::accent);
    add.borderColor = AppColors::color(AppColors::accent);
    add.borderWidth = 1;
    add.fontSize = 16;
    add.width = 240;
    add.height = 35;
    // The header does not add anything to the cart: it only emits the signal, and the screen that
    // owns the product has to handle it.
    m_addToCart =
        new AppButton([this] { Q_EMIT addToCartRequested(); }, QStringLiteral("Aggiungi al carrello"), add, m_right);
    m_addToCart->setObjectName(QStringLiteral("headerAddToCart"));
    right->addWidget(m_addToCart, 0, Qt::AlignVCenter);

    IconTextButtonOptions cart;
    cart.inVertical = false;
    cart.asset = QStringLiteral("assets/icons/header/carrello_ico_header.png");
    cart.icoWidth = 30;
    cart.toolTip = QStringLiteral("Carrello");
    cart.onTap = [this] { openCart(); };
    m_cart = new IconTextButton(cart, m_right);
    m_cart->setObjectName(QStringLiteral("headerCart"));
    right->addWidget(m_cart, 0, Qt::AlignVCenter);

    row->addWidget(m_right, 0, Qt::AlignVCenter);
    row->addSpacing(40);
}

// Shown in place of the login button once a customer is logged in. It relies on m_right, so
// build() creates that container first.
QWidget *Header::buildAccountMenu()
{
    auto *box = new QWidget(m_right);
    box->setObjectName(QStringLiteral("headerAccountMenu"));
    // The fixed width, with a stretch at both ends of the row, keeps icon, name and arrow centred
    // and stops the neighbours from moving with the length of the name.
    box->setFixedWidth(265);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch(1);
    auto *icon = new QLabel(box);
    icon->setPixmap(KvGlyphs::pixmap(KvGlyphs::Glyph::AccountCircle, 28, AppColors::color(AppColors::accent)));
    row->addWidget(icon);
    m_accountName = new QLabel(box);
    m_accountName->setObjectName(QStringLiteral("headerUserName"));
    // The name is customer data; as plain text, characters such as "<b>" are shown as typed
    // instead of being read as markup.
    m_accountName->setTextFormat(Qt::PlainText);
    m_accountName->setFont(KvFonts::font(KvFonts::fallbackFamily(), 15, QFont::DemiBold));
    row->addWidget(m_accountName);

    m_accountArrow = new QToolButton(box);
    m_accountArrow->setObjectName(QStringLiteral("headerAccountArrow"));
    m_accountArrow->setIcon(KvGlyphs::icon(KvGlyphs::Glyph::ChevronDown, 24, Qt::black));
    m_accountArrow->setIconSize(QSize(24, 24));
    m_accountArrow->setAutoRaise(true);
    m_accountArrow->setCursor(Qt::PointingHandCursor);
    m_accountArrow->setPopupMode(QToolButton::InstantPopup);
    // The icon already is an arrow, so Qt's own menu indicator is hidden to avoid a second one.
    m_accountArrow->setStyleSheet(
        QStringLiteral("QToolButton { border: none; } QToolButton::menu-indicator { image: none; }"));
    m_accountMenu = new QMenu(m_accountArrow);
    m_accountMenu->setStyleSheet(QStringLiteral("QMenu { background: white; border: 1px solid %1; padding: 4px 0; }"
                                                "QMenu::item { color: black; padding: 14px 28px 14px 10px; }"
                                                "QMenu::item:selected { background: %3; color: %2; }")
                                     .arg(AppColors::css(AppColors::color(kBarColor)),
                                          AppColors::css(AppColors::color(AppColors::accent)),
                                          AppColors::css(AppColors::accentTint)));
    m_accountMenu->setFont(KvFonts::font(KvFonts::fallbackFamily(), 15, QFont::Normal));
    for (int i = 0; i < accountEntries.size(); ++i) {
        // The last entry gets the exit icon, whereas chooseAccountEntry() goes by fixed positions
        // with the logout at 3. Reordering or extending accountEntries therefore means changing
        // that switch too.
        const bool exit = i == accountEntries.size() - 1;
        QAction *action = m_accountMenu->addAction(exit ? KvGlyphs::icon(KvGlyphs::Glyph::Exit, 16, Qt::black)
                                                        : KvGlyphs::icon(KvGlyphs::Glyph::ArrowForward, 12, Qt::black),
                                                   accountEntries.at(i));
        // The index is captured by value, since the loop variable is gone when an entry is chosen.
        connect(action, &QAction::triggered, this, [this, i] { chooseAccountEntry(i); });
    }
    m_accountArrow->setMenu(m_accountMenu);
    row->addWidget(m_accountArrow);
    row->addStretch(1);
    return box;
}

// Numbers the reasons from 0 in the order of their texts. The list is kept in the header and
// handed to each message dialog that is opened.
void Header::initDropMenu()
{
    for (int i = 0; i < contactReasonTexts.size(); ++i)
        m_state.contactReasons.emplace_back(i, contactReasonTexts.at(i));
}

// Sets each widget from the current state rather than switching it over, so it can be called at
// any time and any number of times. New state that affects the bar has to be read here and
// followed by a call.
void Header::refresh()
{
    // Never below 1, so a window that gives no height yet still leaves a valid bar. The logo takes
    // 0.9 times 0.62 of it: a bar of 100 gives 55.8, rounded to 56.
    const int barHeight = qMax(1, qRound(StaticClass::getHeightHeaderKV(this)));
    setFixedHeight(barHeight);
    m_logo->setLogoHeight(qRound(barHeight * 0.9 * 0.62));

    m_products->setVisible(m_visibility.productsMenu);
    m_projects->setVisible(m_visibility.projectsButton && m_args.showProjects);
    m_right->setVisible(!ConstantsKv::isFirstStart);

    const bool area = m_visibility.accountArea;
    // At most one of these three shows: the gap when the account is not wanted, the menu when it
    // is and the customer is logged in, the button when nobody is.
    m_accountGap->setVisible(area && !m_args.showAccount);
    m_accountMenuBox->setVisible(area && m_args.showAccount && ConstantsKv::userIsLogged);
    m_accountButton->setVisible(area && m_args.showAccount && !ConstantsKv::userIsLogged);
    m_accountName->setText(displayName(m_state.userName));
    m_addToCart->setVisible(m_visibility.addToCartButton);
    m_cart->setVisible(m_visibility.cartButton);
    // The same conditions as in onLogoTap(), so the hand cursor appears just where a tap does
    // something. Change the two together.
    const bool reloads = m_args.logoReloadsHome && KvStaticCatalogs::KvCategories.empty();
    m_logo->setCursor(m_visibility.logoTap && (m_args.logoGoesHome || reloads) ? Qt::PointingHandCursor
                                                                               : Qt::ArrowCursor);
}

void Header::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window (and with it the bar's height) and the first-start flag
    // may have changed while the screen was hidden.
    refresh();
}

void Header::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppColors::color(kBarColor));
}

// Reads the stored customer and sets the process-wide login flag from it. The flag is false while
// the storage is read, so a header refreshed meanwhile shows the login button.
QCoro::Task<> Header::checkUserLogged()
{
    QPointer<Header> self(this);
    ConstantsKv::userIsLogged = false;
    refresh();
    const UserModel user = co_await AppLocalStorage::getUserModel();
    // An identifier alone is not enough: a customer with identifier 0, or with a missing or empty
    // token, counts as logged out.
    const bool logged = user.id && *user.id != 0 && user.tokenUser && !user.tokenUser->isEmpty();
    if (logged) {
        // Set even if this header has gone, because the flag belongs to the whole process; only
        // the name is kept per header.
        ConstantsKv::userIsLogged = true;
        const QString name = user.name && !user.name->isEmpty() ? *user.name : QStringLiteral("nome utente");
        if (self)
            self->m_state.userName = name;
    }
    if (self)
        self->refresh();
    // Sent whatever the result and even without this header, so the other headers redraw with the
    // new flag.
    KvChanges::markDirty(KvChanges::User);
}

void Header::onLogoTap()
{
    // Tested first, and without asking for logoGoesHome: with an empty catalogue a tap reloads the
    // home in place even where the logo would otherwise lead nowhere. Once there are categories,
    // only the ordinary way home is left.
    if (m_args.logoReloadsHome && m_visibility.logoTap && KvStaticCatalogs::KvCategories.empty()) {
        KvNavigate::goHome(this, KvNavigate::HomeWay::InPlace);
        return;
    }
    if (!m_args.logoGoesHome || !m_visibility.logoTap)
        return;
    KvNavigate::goHome(this);
}

// Looks at no visibility flag, so the version can be read in every mode, also where a single tap
// does nothing.
void Header::onLogoDoubleTap()
{
    StaticClass::kvMessageDialog(this, QStringLiteral("Versione software"), TextStrings::versionString());
}

void Header::openProjects()
{
    KvNavigate::pushRoute(this, KvRoutes::projectScreen);
}

void Header::openAccountButton()
{
    QPointer<Header> self(this);
    // The lambda captures nothing and gets the pointer as a parameter. Parameters are copied into
    // the coroutine's frame, while captures live in the temporary lambda, which is destroyed
    // before the coroutine resumes.
    kvLaunch(
        [](QPointer<Header> self) -> QCoro::Task<> {
            if (!self)
                co_return;
            // Resumes when the login screen gives its result. The stored customer is then read
            // again, whatever that result was.
            co_await KvNavigate::pushRouteForResult(self, KvRoutes::loginScreen);
            // The customer may have logged in meanwhile.
            if (self)
                co_await self->checkUserLogged();
        }(self),
        "Header::openAccountButton");
}

void Header::openCart()
{
    KvNavigate::pushRoute(this, KvRoutes::preorderScreen);
}

// The index is the position in accountEntries. The first three open a screen by name, 3 asks
// before logging out, and other values are ignored.
void Header::chooseAccountEntry(int index)
{
    switch (index) {
    case 0:
        KvNavigate::pushRoute(this, KvRoutes::accountProfile);
        return;
    case 1:
        KvNavigate::pushRoute(this, KvRoutes::myOrdersList);
        return;
    case 2:
        KvNavigate::pushRoute(this, KvRoutes::activePromotions);
        return;
    case 3: {
        QPointer<Header> self(this);
        KvMessageDialogOptions ask;
        // The home replaces the screens beneath, an editor among them: the
        // editor goes first, so its unsaved work is asked about before the
        // customer is logged out.
        ask.callBack = [self] {
            if (!self)
                return;
            // The way home is the navigator's: this header may go with the
            // editor it stands over (the page overview's).
            const QPointer<Navigator> nav = Navigator::of(self);
            // Only the navigator is captured for the last step, since self may be null by the time
            // the callback runs.
            KvOpen::freeDocument(self, [nav] {
                if (nav)
                    kvLaunch(logoutAndGoHome(nav), "Header::logout");
            });
        };
        StaticClass::kvMessageDialog(this, QStringLiteral("Log out"),
                                     QStringLiteral("Vuoi disconnetere il tuo utente?"), ask);
        return;
    }
    default:
        return;
    }
}

// Uses no header at all, only the navigator, so it can finish after the header that started it has
// been destroyed.
QCoro::Task<> Header::logoutAndGoHome(QPointer<Navigator> nav)
{
    // Awaited before the change is announced: headers redraw from the login state, so an earlier
    // notice would show the old one.
    co_await KvSession::logout();
    // The headers left show the customer logged out on the change.
    KvChanges::markDirty(KvChanges::User);
    // The navigator may have gone while the logout was running; the logout itself counts all the
    // same.
    if (nav)
        KvNavigate::goHome(nav, KvNavigate::HomeWay::InPlace);
}

QCoro::Task<> Header::openDialogSendMessage()
{
    QPointer<Header> self(this);
    const UserModel user = co_await AppLocalStorage::getUserModel();
    // Reading the customer takes time, and the screen may have been left or covered since. Without
    // the visibility test the dialog would open over another screen.
    if (!self || !self->isVisible())
        co_return;
    // The first reason is preset once; afterwards the last choice is kept, so the next dialog
    // opens with it. Without any reasons an empty SortOptions is passed.
    if (!m_state.selectedReason && !m_state.contactReasons.empty())
        m_state.selectedReason = m_state.contactReasons.front();
    // An empty address tells the dialog to let the customer type one; a stored one is shown
    // read-only.
    const QString email = user.email && !user.email->isEmpty() ? *user.email : QString();
    auto *dialog =
        new ContactMessageDialog(this, m_state.contactReasons, m_state.selectedReason.value_or(SortOptions{}), email);
    // Remembered at the moment of choosing, so the reason stays selected next time even if the
    // dialog is cancelled.
    connect(dialog, &ContactMessageDialog::reasonChosen, this,
            [this](const SortOptions &reason) { m_state.selectedReason = reason; });
    dialog->open();
}
