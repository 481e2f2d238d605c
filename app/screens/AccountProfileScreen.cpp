/*
 * Shows the customer's account as one of three stacked pages: a read-only view, a profile form and
 * an e-mail form. The constructor builds all pages and then starts loading the stored user, the
 * nations and the prepaid credit, which arrive in their own time. Loaders and buttons write to
 * m_state and call refresh(), which picks the page and fills the widgets. As the screen can be
 * closed during a request, its coroutines hold a QPointer and test it after a wait before they use
 * members again.
 */
#include "screens/AccountProfileScreen.h"

#include "config/ConstantsKv.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppInput.h"
#include "screens/widgets/common/AppTypographyWidget.h"
#include "screens/widgets/common/KvTextController.h"
#include "services/EndpointCall.h"
#include "theme/AppColors.h"
#include "theme/KvGlyphs.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/KvError.h"
#include "widgets/BreadCrumpKv.h"
#include "widgets/Header/Header.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used for fixed captions and for customer data alike; plain text format makes a name with markup
// characters appear as typed.
QLabel *textLabel(const QString &text, int pixelSize, bool bold, const QColor &color = Qt::black)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

// The orange house of the home button.
QIcon houseIcon(int size)
{
    // The pixmap has twice the pixels and a ratio of 2, so drawing uses logical units: size 32
    // gives 64 by 64 pixels, with the tip of the roof at (16, 3.2).
    QPixmap pm(size * 2, size * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::color(AppColors::accent));
    const double s = size;
    const QPointF roof[] = {{s * 0.5, s * 0.1}, {s * 0.95, s * 0.5}, {s * 0.05, s * 0.5}};
    p.drawPolygon(roof, 3);
    // The wall begins at 0.48, just above the roof's lower edge at 0.5, so that no gap shows
    // between them. The white door is painted last, on top of it.
    p.drawRect(QRectF(s * 0.2, s * 0.48, s * 0.6, s * 0.42));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(s * 0.42, s * 0.64, s * 0.16, s * 0.26));
    return QIcon(pm);
}

// Treats a missing value as an empty text, so labels and inputs need no case of their own for it.
QString valueOf(const std::optional<QString> &v)
{
    return v.value_or(QString());
}

} // namespace

AccountProfileScreen::AccountProfileScreen(Args, QWidget *parent) : QWidget(parent)
{
    // The controllers come first because buildProfileForm hands them to its inputs. As children of
    // the screen they are deleted with it.
    for (auto &controller : m_controllers)
        controller = new KvTextController(QString(), this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header =
        new Header({.logoGoesHome = true, .showProjects = true, .showAccount = true, .mode = HeaderMode::Full}, this);
    column->addWidget(m_header);
    column->addSpacing(10);

    m_modes = new QStackedWidget(this);
    // refresh() uses the value of mode() as the page index, so the pages have to be added in the
    // order of the Mode values: view, profile form, e-mail form.
    m_modes->addWidget(buildView());
    m_modes->addWidget(buildProfileForm());
    m_modes->addWidget(buildEmailForm());
    column->addWidget(m_modes, 1);

    // Changes in other areas are ignored. Passing the screen as context ends the connection when
    // it is destroyed.
    connect(&KvChanges::instance(), &KvChanges::changed, this, [this](KvChanges::Areas areas) {
        if (areas.testFlag(KvChanges::User))
            refresh();
    });

    // The two loaders do not wait for each other and may finish in either order. They start after
    // the pages are built, since each of them calls refresh(), and the call below draws the screen
    // before the data is there.
    kvLaunch(getProfile(), "AccountProfileScreen::getProfile");
    kvLaunch(getAppSetup(), "AccountProfileScreen::getAppSetup");
    refresh();
}

AccountProfileScreen::~AccountProfileScreen() = default;

// Draws on a grid of 36 by 36, twice the 18 that getButton sets as icon size. The lines are black;
// getButton passes the wanted colour separately.
QIcon AccountProfileScreen::lineIcon(Icon icon)
{
    const int size = 36;
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // There is no default branch: an Icon value without a case of its own gives a fully
    // transparent icon.
    switch (icon) {
    case Icon::Pencil:
        p.drawLine(QPointF(8, 28), QPointF(26, 10));
        p.drawLine(QPointF(22, 6), QPointF(30, 14));
        p.drawLine(QPointF(6, 30), QPointF(10, 26));
        break;
    case Icon::Key:
        p.drawEllipse(QPointF(11, 18), 6, 6);
        p.drawLine(QPointF(17, 18), QPointF(31, 18));
        p.drawLine(QPointF(27, 18), QPointF(27, 24));
        p.drawLine(QPointF(31, 18), QPointF(31, 23));
        break;
    case Icon::Bin:
        p.drawLine(QPointF(6, 9), QPointF(30, 9));
        p.drawLine(QPointF(14, 9), QPointF(15, 5));
        p.drawLine(QPointF(22, 9), QPointF(21, 5));
        p.drawRoundedRect(QRectF(9, 9, 18, 22), 2, 2);
        p.drawLine(QPointF(15, 14), QPointF(15, 26));
        p.drawLine(QPointF(21, 14), QPointF(21, 26));
        break;
    case Icon::Save:
        p.drawRoundedRect(QRectF(6, 6, 24, 24), 3, 3);
        p.drawRect(QRectF(12, 6, 12, 8));
        p.drawRect(QRectF(11, 19, 14, 11));
        break;
    case Icon::Back:
        p.drawLine(QPointF(6, 18), QPointF(14, 10));
        p.drawLine(QPointF(6, 18), QPointF(14, 26));
        p.drawLine(QPointF(6, 18), QPointF(30, 18));
        break;
    }
    return QIcon(pm);
}

// The filled variant is orange with white text and marks the confirming buttons; the other is
// white with orange text. The button has no parent until the caller puts it into a layout.
AppButton *AccountProfileScreen::getButton(const QIcon &icon, const QString &label, int width, bool filled,
                                           std::function<void()> action)
{
    const QColor orange = AppColors::color(AppColors::accent);
    AppButtonOptions o;
    o.width = width;
    o.height = 40;
    o.bgColor = filled ? orange : QColor(Qt::white);
    o.textColor = filled ? QColor(Qt::white) : orange;
    o.borderColor = orange;
    o.borderWidth = 1;
    o.borderRadius = 8;
    o.fontSize = 14;
    o.fontWeight = QFont::Normal;
    o.iconData = icon;
    o.iconColor = o.textColor;
    o.iconSize = 18;
    return new AppButton(std::move(action), label, o);
}

// Lays the page out once with empty value labels; refreshView supplies the texts. The buttons'
// callbacks test the QPointer before they use the screen.
QWidget *AccountProfileScreen::buildView()
{
    QPointer<AccountProfileScreen> self(this);
    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);

    auto *home = new QToolButton(page);
    home->setObjectName(QStringLiteral("accountHomeButton"));
    home->setIcon(houseIcon(32));
    home->setIconSize({32, 32});
    home->setAutoRaise(true);
    home->setToolTip(QStringLiteral("Home"));
    home->setCursor(Qt::PointingHandCursor);
    connect(home, &QToolButton::clicked, this, [this] {
        KvNavigate::goHome(this, KvNavigate::HomeWay::OnTop, &StaticBreadCrumpManager::SetInizialRoute);
    });
    row->addWidget(home, 0, Qt::AlignTop);

    auto *box = new QFrame(page);
    box->setObjectName(QStringLiteral("accountView"));
    box->setFixedSize(580, 560);
    box->setStyleSheet(QStringLiteral("#accountView { background: white; border: 1px solid %1; }")
                           .arg(AppColors::css(AppColors::frame)));
    auto *c = new QVBoxLayout(box);
    c->setSpacing(6);
    c->addStretch();

    // The credit line is a widget and not a bare layout, so that it can be hidden as a whole.
    m_creditRow = new QWidget(box);
    auto *credit = new QHBoxLayout(m_creditRow);
    credit->setContentsMargins(0, 0, 0, 20);
    credit->addStretch();
    credit->addWidget(textLabel(QStringLiteral("Prepagato"), 14, true));
    credit->addSpacing(5);
    m_credit = textLabel(QString(), 14, false);
    credit->addWidget(m_credit);
    credit->addSpacing(30);
    credit->addWidget(textLabel(QStringLiteral("Scadenza"), 14, true));
    credit->addSpacing(5);
    m_expiry = textLabel(QString(), 14, false);
    credit->addWidget(m_expiry);
    credit->addStretch();
    c->addWidget(m_creditRow);

    const auto heading = [&](const QString &text) {
        auto *l = textLabel(text, 24, true);
        l->setAlignment(Qt::AlignCenter);
        c->addWidget(l);
    };
    // Adds a caption and an empty value label. The value labels are collected in call order and
    // filled by position, so adding or moving a row requires the same change in the list in
    // refreshView.
    const auto rowItem = [&](const QString &label) {
        auto *r = new QHBoxLayout;
        r->addStretch();
        auto *l = textLabel(label, 18, false);
        l->setFixedWidth(200);
        r->addWidget(l);
        auto *v = textLabel(QString(), 18, true);
        v->setFixedWidth(360);
        r->addWidget(v);
        r->addStretch();
        c->addLayout(r);
        m_rowValues << v;
    };

    heading(QStringLiteral("Dati utente"));
    // These are the first six rows: name, near, street with number, city line, nation and mailing
    // list. The blank captions continue the address over several lines.
    for (const QString &label : {QStringLiteral("nome:"), QStringLiteral("indirizzo: "), QStringLiteral(" "), QString(),
                                 QString(), QStringLiteral("mailing list attivata: ")})
        rowItem(label);
    m_editButton = getButton(lineIcon(Icon::Pencil), QStringLiteral("modifica dati"), 150, false, [self] {
        if (self)
            self->openProfileForm();
    });
    c->addWidget(m_editButton, 0, Qt::AlignHCenter);
    heading(QStringLiteral("Dati Accesso"));
    // Rows seven and eight; refreshView fills both with the e-mail address.
    rowItem(QStringLiteral("user id:"));
    rowItem(QStringLiteral("email: "));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_emailButton = getButton(KvGlyphs::icon(KvGlyphs::Glyph::Mail, 18, AppColors::color(AppColors::accent)),
                              QStringLiteral("modifica email"), 160, false, [self] {
                                  if (self)
                                      self->openEmailForm();
                              });
    m_passwordButton = getButton(lineIcon(Icon::Key), QStringLiteral("modifica password"), 190, false, [self] {
        if (self)
            self->askPasswordReset();
    });
    m_deleteButton = getButton(lineIcon(Icon::Bin), QStringLiteral("elimina account"), 160, false, [self] {
        if (self)
            self->askDeletion();
    });
    for (AppButton *b : {m_emailButton, m_passwordButton, m_deleteButton})
        buttons->addWidget(b);
    buttons->addStretch();
    c->addLayout(buttons);
    c->addStretch();

    row->addStretch();
    row->addWidget(box, 0, Qt::AlignCenter);
    row->addStretch();
    return page;
}

// The e-mail form wins if both flags are set; with neither set the view is shown.
AccountProfileScreen::Mode AccountProfileScreen::mode() const
{
    if (m_state.isModDati)
        return EmailForm;
    return m_state.isModDatiProfilo ? ProfileForm : View;
}

// Reads the labels and not the state, so the result is what the page shows, in row order.
QStringList AccountProfileScreen::rowValues() const
{
    QStringList out;
    for (const QLabel *v : m_rowValues)
        out << v->text();
    return out;
}

QString AccountProfileScreen::creditLine() const
{
    // isHidden() asks only whether the row itself was hidden. isVisible() would also be false
    // while the page or the window around it is not shown.
    if (m_creditRow->isHidden())
        return {};
    // Both texts are inserted in one pass, so a percent sign in the first cannot be taken for a
    // placeholder of the second.
    return QStringLiteral("Prepagato %1 Scadenza %2").arg(m_credit->text(), m_expiry->text());
}

void AccountProfileScreen::refreshView()
{
    // Before a user is loaded an empty one stands in, so the same code serves both cases.
    const UserModel user = m_state.userModel.value_or(UserModel{});
    // The order has to follow the rowItem calls in buildView. Street "Via Roma" and number "5"
    // become "Via Roma, 5"; city "Roma", province "RM" and postcode "00100" become "Roma (RM)
    // 00100".
    const QStringList values = {
        valueOf(user.name),
        valueOf(user.near),
        valueOf(user.address) + QStringLiteral(", ") + valueOf(user.civic),
        valueOf(user.city) + QStringLiteral(" (") + valueOf(user.province) + QStringLiteral(") ")
            + valueOf(user.zipCode),
        valueOf(user.nation),
        user.mailingList == 1 ? QStringLiteral("SI") : QStringLiteral("NO"),
        valueOf(user.email),
        valueOf(user.email),
    };
    // The loop stops at the shorter of the two lists, so a mismatch does not read past the end.
    for (int i = 0; i < m_rowValues.size() && i < values.size(); ++i)
        m_rowValues[i]->setText(values[i]);
    // The credit alone decides whether the row shows; an expiry date without a credit stays
    // hidden.
    m_creditRow->setVisible(!m_state.prepaidCredit.isEmpty());
    m_credit->setText(m_state.prepaidCredit);
    m_expiry->setText(m_state.prepaidExpiry);
}

// Gives the address of the loaded user, not the one being typed in the e-mail form. It is empty
// until getProfile has read the user.
QString AccountProfileScreen::storedEmail() const
{
    return m_state.userModel ? valueOf(m_state.userModel->email) : QString();
}

// Loads the stored user, then the nations, then fills the form. It runs at the start and again
// after setProfile has saved.
QCoro::Task<> AccountProfileScreen::getProfile()
{
    QPointer<AccountProfileScreen> self(this);
    const UserModel user = co_await AppLocalStorage::getUserModel();
    if (!self)
        co_return;
    // Set before the nations are requested, so the refresh() in getNationList can already show the
    // user's data.
    m_state.userModel = user;
    // The nation can be matched only once the list is there. A failed request is caught inside, so
    // the rest still runs with the list as it was.
    co_await getNationList();
    if (!self)
        co_return;
    // Takes the first nation with the user's id; entries without an id are passed over, so two
    // missing ids do not count as a match.
    std::optional<NationModel> found;
    for (const NationModel &n : m_state.listNation)
        if (n.idNation && n.idNation == user.idNation) {
            found = n;
            break;
        }
    const std::pair<Field, std::optional<QString>> texts[] = {
        {Name, user.name},           {Address, user.address},       {ZipCode, user.zipCode}, {Civic, user.civic},
        {City, user.city},           {Phone, user.phone},           {Near, user.near},       {Province, user.province},
        {VatNumber, user.vatNumber}, {FiscalCode, user.fiscalCode},
    };
    // Replaces whatever the fields contain; a value the user does not have empties its field.
    for (const auto &[which, text] : texts)
        m_controllers[which]->setText(valueOf(text));
    m_state.isMailingList = user.mailingList == 1;
    // Without a match the earlier selection stays, and the drop-down needs no rebuild.
    if (found) {
        m_state.selectedNation = found;
        rebuildNationChoice();
    }
    refresh();
}

QCoro::Task<> AccountProfileScreen::getNationList()
{
    QPointer<AccountProfileScreen> self(this);
    try {
        QCoro::Task<std::vector<NationModel>> request = EndpointCall::doGetNationList();
        std::vector<NationModel> nations = co_await std::move(request);
        if (!self)
            co_return;
        // The list has to be in the state before the rebuild, which reads it from there. The
        // selection is not set here but in getProfile.
        m_state.listNation = std::move(nations);
        rebuildNationChoice();
        refresh();
    } catch (...) {
        // Without the list the form offers no nation; nothing to tell.
        qWarning().noquote() << "AccountProfileScreen: nation list not loaded:" << kvCurrentErrorText();
    }
}

QCoro::Task<> AccountProfileScreen::getAppSetup()
{
    QPointer<AccountProfileScreen> self(this);
    QCoro::Task<AppSetupModel> request = EndpointCall::doGetAppSetup();
    const AppSetupModel setup = co_await std::move(request);
    // Kept for the whole application, so it is stored even if the screen was closed during the
    // request. If the request throws, nothing is written and the credit row stays hidden.
    ConstantsKv::APPSetupModel = setup;
    if (!self)
        co_return;
    m_state.prepaidCredit = setup.creditPrepag.value_or(QString());
    m_state.prepaidExpiry = setup.expiredPrepag.value_or(QString());
    refresh();
}

// Nothing is loaded at this point: the fields hold what their controllers contain.
void AccountProfileScreen::openProfileForm()
{
    m_state.isModDatiProfilo = true;
    refresh();
}

void AccountProfileScreen::openEmailForm()
{
    // State and inputs are cleared separately because sending reads the state, while the user sees
    // the inputs.
    m_state.newEmail.clear();
    m_state.confirmEmail.clear();
    m_newEmail->setText(QString());
    m_confirmEmail->setText(QString());
    m_state.isModDati = true;
    refresh();
    // The focus is set last, after refresh() has brought the form's page to the front.
    m_newEmail->lineEdit()->setFocus();
}

// Clears both flags, since mode() returns to the view only when neither is set.
void AccountProfileScreen::closeForms()
{
    m_state.isModDati = false;
    m_state.isModDatiProfilo = false;
    refresh();
}

// An index outside the fields gives null instead of reading past the array, so callers have to be
// ready for null.
AppInput *AccountProfileScreen::field(Field which) const
{
    return which >= 0 && which < FieldCount ? m_fields[which] : nullptr;
}
