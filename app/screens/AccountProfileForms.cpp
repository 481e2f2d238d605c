// The account screen's two forms (profile, e-mail) and the requests its
// view starts (password reset, account deletion).

#include "screens/AccountProfileScreen.h"

#include "config/ConstantsKv.h"
#include "screens/widgets/account/ProfileValidator.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppInput.h"
#include "screens/widgets/common/AppInputDropDown.h"
#include "screens/widgets/common/AppInputTypeHead.h"
#include "screens/widgets/common/KvTextController.h"
#include "services/EndpointCall.h"
#include "theme/AppColors.h"
#include "theme/KvGlyphs.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"
#include "utils/KvError.h"
#include "utils/SimpleModal.h"
#include "utils/StaticClass.h"
#include "widgets/KvWindowMetrics.h"

#include <QCheckBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The label gets no parent here; the layout it is added to passes it on to that layout's widget,
// which then owns it.
QLabel *formTitle(const QString &text)
{
    auto *l = new QLabel(text);
    QFont f = l->font();
    f.setPixelSize(24);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Puts the content into a white rounded frame that becomes its parent. The style rule is bound to
// the object name, so the border stays on this frame and does not spread to frames inside the
// content.
QFrame *bordered(QWidget *content, int radius)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("fieldFrame"));
    frame->setStyleSheet(QStringLiteral("#fieldFrame { background: white; border: 1px solid %1; border-radius: %2px; }")
                             .arg(AppColors::css(AppColors::frame))
                             .arg(radius));
    auto *l = new QVBoxLayout(frame);
    // These 2 pixels on either side are the 4 that callers subtract from the frame's width when
    // they size the content.
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(content);
    return frame;
}

// Takes 40 percent of the window's width but never less than 480: a window of 1000 gives 480,
// because 400 is too narrow, and one of 1600 gives 640. The form boxes turn the result into a
// fixed size when they are built.
int formWidth(const QWidget *context)
{
    return qMax(480, qRound(KvWindowMetrics::windowSize(context).width() * 0.4));
}

// One line of a suggestion row: the city in bold 16, the postcode in plain 13. Plain text format
// keeps a name that holds markup characters from being read as rich text.
QWidget *suggestionLine(const QString &text, bool bold)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(bold ? 16 : 13);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

} // namespace

// --- profile form -----------------------------------------------------------

QWidget *AccountProfileScreen::plainField(Field which, const QString &hint, int width)
{
    // The input edits the controller of its field, so getProfile fills it and profileFromForm
    // reads it without touching the widget. The controllers therefore have to exist before the
    // form is built.
    AppInputOptions o;
    o.controller = m_controllers[which];
    o.placeholder = hint;
    o.width = width - 4;
    o.borderRadius = 5;
    // The field is captured by value because the callback runs long after this method has
    // returned.
    o.onFieldSubmitted = [this, which] { submitProfileField(which); };
    m_fields[which] = new AppInput(o);
    QFrame *frame = bordered(m_fields[which], 5);
    frame->setFixedWidth(width);
    return frame;
}

// Runs once, from the constructor, and leaves behind the widgets that refresh() uses without a
// null check: the suggestion fields, the lower form and the mailing box. It has to be finished
// before the first refresh().
QWidget *AccountProfileScreen::buildProfileForm()
{
    QPointer<AccountProfileScreen> self(this);
    const int w = formWidth(this);
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    m_profileBox = new QFrame(page);
    m_profileBox->setObjectName(QStringLiteral("profileForm"));
    m_profileBox->setStyleSheet(QStringLiteral("#profileForm { background: white; border: 1px solid %1; }")
                                    .arg(AppColors::css(AppColors::frame)));
    m_profileBox->setFixedSize(w, 580);
    auto *c = new QVBoxLayout(m_profileBox);
    c->setSpacing(6);
    c->addWidget(formTitle(QStringLiteral("Modifica i dati utenti")));
    c->addWidget(plainField(Name, QStringLiteral("cognome e nome"), w - 30), 0, Qt::AlignHCenter);

    auto *addressRow = new QHBoxLayout;
    addressRow->setSpacing(6);
    addressRow->addStretch();
    // The two widths and the gap add up to the w - 30 of the single fields, so the edges line up:
    // with w = 640 that is 520 + 6 + 84 = 610.
    addressRow->addWidget(plainField(Address, QStringLiteral("via, viale, piazza "), w - 120));
    addressRow->addWidget(plainField(Civic, QStringLiteral("Civico"), 84));
    addressRow->addStretch();
    c->addLayout(addressRow);
    c->addWidget(plainField(Near, QStringLiteral("Azienda, C/o, Scala, interno, etc"), w - 30), 0, Qt::AlignHCenter);

    // City, province and postcode: the city and postcode suggest
    // municipalities (refresh hands them their lists); choosing one fills
    // all three.
    m_cityField = new AppInputTypeHead(
        m_controllers[City], QStringLiteral("Città"), {},
        [self](const QString &text) {
            // The search is started without waiting for it, so several can be under way while the
            // user types; getMuncipalData sorts out the late answers. The last argument tells
            // which of the two lists the answer belongs to.
            if (self)
                kvLaunch(self->getMuncipalData(text, QString(), true), "AccountProfileScreen::getMuncipalData");
        },
        {}, {}, 0);
    m_zipField = new AppInputTypeHead(
        m_controllers[ZipCode], QStringLiteral("Cap"), {},
        [self](const QString &text) {
            if (self)
                kvLaunch(self->getMuncipalData(QString(), text, false), "AccountProfileScreen::getMuncipalData");
        },
        {}, {}, 0);
    // The inputs inside the suggestion fields are entered here as well, so code that looks a field
    // up in m_fields finds the city and the postcode like the others.
    m_fields[City] = m_cityField->input();
    m_fields[ZipCode] = m_zipField->input();
    AppInputOptions po;
    po.controller = m_controllers[Province];
    po.placeholder = QStringLiteral("Prov");
    po.width = (w - 42) / 4 - 4;
    m_fields[Province] = new AppInput(po);
    // The row has four shares, two for the city and one each for province and postcode. The 42 are
    // the usual 30 plus two gaps of 6. With w = 480 a share is 438 / 4 = 109 after integer
    // division, giving frames of 218, 109 and 109.
    const int share = (w - 42) / 4;
    auto *placeRow = new QHBoxLayout;
    placeRow->setSpacing(6);
    placeRow->addStretch();
    for (const auto &[view, shares] :
         {std::pair<QWidget *, int>{m_cityField, 2}, {m_fields[Province], 1}, {m_zipField, 1}}) {
        QFrame *frame = bordered(view, 5);
        frame->setFixedWidth(share * shares);
        view->setFixedWidth(share * shares - 4);
        // A suggestion field holds an inner input that needs the width too. Whatever is not an
        // AppInput is cast to AppInputTypeHead without a check, so another kind of widget in this
        // row needs a branch of its own.
        if (auto *input = qobject_cast<AppInput *>(view); !input)
            static_cast<AppInputTypeHead *>(view)->input()->setFixedWidth(share * shares - 4);
        placeRow->addWidget(frame);
    }
    placeRow->addStretch();
    c->addLayout(placeRow);

    // The rest of the form makes room for the city suggestions.
    m_lowerForm = new QWidget(m_profileBox);
    // Everything below the place row lives in this one widget, so refresh() can hide and show it
    // in a single step.
    auto *lower = new QVBoxLayout(m_lowerForm);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->setSpacing(6);
    m_nationHolder = new QHBoxLayout;
    m_nationHolder->setContentsMargins(0, 0, 0, 0);
    lower->addLayout(m_nationHolder);
    // The holder has to be in place by now, since rebuildNationChoice returns at once without it.
    // This first drop-down is replaced when getNationList delivers the nations.
    rebuildNationChoice();
    lower->addWidget(plainField(Phone, QStringLiteral("Numero di tefono per la consegna"), w - 30), 0,
                     Qt::AlignHCenter);
    lower->addWidget(plainField(VatNumber, QStringLiteral("Partita iva"), w - 30), 0, Qt::AlignHCenter);
    lower->addWidget(plainField(FiscalCode, QStringLiteral("Codice fiscale"), w - 30), 0, Qt::AlignHCenter);
    auto *mailingRow = new QHBoxLayout;
    m_mailingBox = new QCheckBox(QStringLiteral("Voglio ricevere le mail con le vostre offerte "), m_lowerForm);
    QFont mf = m_mailingBox->font();
    mf.setPixelSize(20);
    m_mailingBox->setFont(mf);
    // Handles the user's click only: when refresh() sets the box from the state, it blocks the
    // signal that leads here.
    connect(m_mailingBox, &QCheckBox::toggled, this, [this](bool on) {
        m_state.isMailingList = on;
        refresh();
    });
    mailingRow->addSpacing(12);
    mailingRow->addWidget(m_mailingBox);
    mailingRow->addStretch();
    lower->addLayout(mailingRow);
    auto *buttons = new QHBoxLayout;
    // Leaving the form is a matter of the flag alone: mode() then yields another page and
    // refresh() shows it. Nothing is sent or stored.
    m_cancelProfileButton = getButton(lineIcon(Icon::Back), QStringLiteral("annulla"), 150, false, [self] {
        if (!self)
            return;
        self->m_state.isModDatiProfilo = false;
        self->refresh();
    });
    // The coroutine runs detached from the click; setProfile catches its own failures and shows
    // them, so nothing has to be handled here.
    m_saveButton = getButton(lineIcon(Icon::Save), QStringLiteral("conferma"), 150, true, [self] {
        if (self)
            kvLaunch(self->setProfile(), "AccountProfileScreen::setProfile");
    });
    buttons->addSpacing(12);
    buttons->addWidget(m_cancelProfileButton);
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    buttons->addSpacing(12);
    lower->addLayout(buttons);
    c->addWidget(m_lowerForm);
    c->addStretch();

    outer->addWidget(m_profileBox, 0, Qt::AlignHCenter | Qt::AlignTop);
    return page;
}

// Has to be called whenever the nation list or the selected nation changes, because refresh() does
// not touch the drop-down.
void AccountProfileScreen::rebuildNationChoice()
{
    if (!m_nationHolder)
        return;
    // The drop-down does not keep a choice: it is built anew over the list
    // and the chosen nation.
    if (m_nationChoice) {
        m_nationHolder->removeWidget(m_nationChoice);
        // A choice arrives here from the old drop-down's own callback, by way of chooseNation.
        // Deleting the widget at once could destroy it while its code is still running, so that is
        // left to the event loop.
        m_nationChoice->deleteLater();
    }
    AppInputDropDownOptions o;
    o.placeholder = QStringLiteral("Italia");
    o.menuWidth = formWidth(this) - 30;
    o.borderColor = AppColors::color(AppColors::frame);
    // A value is preselected only if there is both a list and a selection; otherwise the options
    // carry just the placeholder. The selection is handed over in its JSON form.
    if (!m_state.listNation.empty() && m_state.selectedNation)
        o.selectedValue = m_state.selectedNation->toJson();
    QPointer<AccountProfileScreen> self(this);
    m_nationChoice = AppInputDropDown::create<NationModel>(
        m_state.listNation,
        [self](const NationModel &n) {
            if (self)
                self->chooseNation(n);
        },
        QStringLiteral("nation"), o);
    m_nationChoice->setFixedWidth(formWidth(this) - 30);
    m_nationHolder->addWidget(m_nationChoice, 0, Qt::AlignHCenter);
}

// The selection is stored before the rebuild, which reads it from m_state and not from a
// parameter.
void AccountProfileScreen::chooseNation(const NationModel &nation)
{
    m_state.selectedNation = nation;
    rebuildNationChoice();
    refresh();
}

void AccountProfileScreen::submitProfileField(Field which)
{
    // Enter walks name, address, civic, near (then nowhere), and phone, tax
    // number, fiscal code, back to the name.
    std::optional<Field> next;
    switch (which) {
    case Name:
        next = Address;
        break;
    case Address:
        next = Civic;
        break;
    case Civic:
        next = Near;
        break;
    case Phone:
        next = VatNumber;
        break;
    case VatNumber:
        next = FiscalCode;
        break;
    case FiscalCode:
        next = Name;
        break;
    // Near lands here and leaves next empty, so the walk ends and the field merely loses the
    // focus. City, province and postcode do not call this method.
    default:
        break;
    }
    if (m_fields[which])
        m_fields[which]->lineEdit()->clearFocus();
    if (next && m_fields[*next])
        m_fields[*next]->lineEdit()->setFocus();
}

// Looks municipalities up by city or by postcode and puts the answer into the matching list. The
// texts are taken by value because the coroutine outlives the call that started it, and references
// could dangle after the wait.
QCoro::Task<> AccountProfileScreen::getMuncipalData(QString city, QString zipCode, bool byCity)
{
    // The screen may be destroyed while the request is under way. This pointer lives in the
    // coroutine, turns null in that case, and is tested before any member is used again.
    QPointer<AccountProfileScreen> self(this);
    // Gives the search the next number of its kind. If "Ro" started number 4 and "Rom" number 5, a
    // late answer to 4 no longer equals the counter and is dropped. City and postcode count
    // separately, so typing in one field does not discard the other's search.
    const quint64 search = byCity ? ++m_state.citySearch : ++m_state.zipSearch;
    try {
        std::vector<MuncipaltyDataModel> found;
        if (byCity) {
            QCoro::Task<std::vector<MuncipaltyDataModel>> request = EndpointCall::doGetMuncipalties(city, QString());
            found = co_await std::move(request);
        } else {
            QCoro::Task<std::vector<MuncipaltyDataModel>> request = EndpointCall::doGetMuncipaltiesByZip(zipCode);
            found = co_await std::move(request);
        }
        if (!self)
            co_return;
        // An answer to a search the user has typed past is dropped.
        if (search != (byCity ? m_state.citySearch : m_state.zipSearch))
            co_return;
        (byCity ? m_state.listMuncipalCity : m_state.listMuncipalZip) = std::move(found);
        // refresh() rebuilds the suggestion rows only when this number has changed; without the
        // step the new list would stay invisible.
        ++m_state.listsVersion;
        refresh();
    } catch (...) {
        // The lists stay as they were and no dialog appears. No member is used here, since the
        // screen may already be gone.
        qWarning().noquote() << "AccountProfileScreen: municipality search failed:" << kvCurrentErrorText();
    }
}

// Fills the three place fields from one municipality and withdraws both lists. The texts are read
// before the lists are cleared, in case the row refers to an element of them. The search numbers
// are raised last, so a search started before that point counts as outdated.
void AccountProfileScreen::chooseMunicipality(const MuncipaltyDataModel &municipality)
{
    m_controllers[City]->setText(municipality.city.value_or(QString()));
    m_controllers[ZipCode]->setText(municipality.zipCode.value_or(QString()));
    m_controllers[Province]->setText(municipality.province.value_or(QString()));
    m_state.listMuncipalCity.clear();
    m_state.listMuncipalZip.clear();
    ++m_state.listsVersion;
    // Searches still under way would bring the lists back.
    ++m_state.citySearch;
    ++m_state.zipSearch;
    // The suggestion field is still running its choice: its list is replaced
    // once that has returned.
    QPointer<AccountProfileScreen> self(this);
    // Until the queued call runs, the state is ahead of the widgets: the lists are already empty
    // while the old rows are still shown.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->refresh();
        },
        Qt::QueuedConnection);
}

// Builds the complete record that setProfile sends and then stores. What the form edits comes from
// the controllers, trimmed; the rest is copied from the loaded user. A field of UserModel that is
// forgotten here goes out with its default value, so new ones have to be added in one of the two
// groups.
UserModel AccountProfileScreen::profileFromForm() const
{
    const auto text = [this](Field which) { return m_controllers[which]->text().trimmed(); };
    const UserModel stored = m_state.userModel.value_or(UserModel{});
    UserModel user;
    user.name = text(Name);
    user.address = text(Address);
    user.civic = text(Civic);
    user.city = text(City);
    user.province = text(Province);
    user.zipCode = text(ZipCode);
    user.near = text(Near);
    user.phone = text(Phone);
    user.vatNumber = text(VatNumber);
    user.fiscalCode = text(FiscalCode);
    user.idNation = m_state.selectedNation ? m_state.selectedNation->idNation.value_or(0) : 0;
    const QString chosenName = m_state.selectedNation ? m_state.selectedNation->nation.value_or(QString()) : QString();
    // With no nation selected, or one that has no name, the stored name is kept instead of being
    // overwritten with an empty text.
    user.nation = chosenName.isEmpty() ? stored.nation : std::optional<QString>(chosenName);
    // The flag travels as a number; getProfile reads it back by comparing with 1.
    user.mailingList = m_state.isMailingList ? 1 : 0;
    user.gsm = stored.gsm;
    user.fax = stored.fax;
    user.email = stored.email;
    user.emailPec = stored.emailPec;
    user.uniqueCodeFe = stored.uniqueCodeFe;
    user.publicAdministration = stored.publicAdministration;
    // The token, the ids and the login type cannot be edited, but the same record is written to
    // the local storage, so they have to be carried along.
    user.accessToken = stored.accessToken;
    user.id = stored.id;
    user.tokenUser = stored.tokenUser;
    user.friendPass = stored.friendPass;
    user.loginType = stored.loginType;
    return user;
}

// Checks, sends, stores, reloads and closes the form, in that order. An exception at any step
// skips the rest, so the form stays open and the failure is shown at the end.
QCoro::Task<> AccountProfileScreen::setProfile()
{
    QPointer<AccountProfileScreen> self(this);
    QString failure;
    bool failed = false;
    try {
        const auto text = [this](Field which) { return m_controllers[which]->text().trimmed(); };
        ProfileValidator validator;
        // Only these six fields are handed to the validator. Phone, near, tax number and fiscal
        // code are sent without a check here.
        validator.fields = {{QStringLiteral("name"), text(Name)},        {QStringLiteral("address"), text(Address)},
                            {QStringLiteral("city"), text(City)},        {QStringLiteral("province"), text(Province)},
                            {QStringLiteral("zip_code"), text(ZipCode)}, {QStringLiteral("civic"), text(Civic)}};
        // No result is read, so a rejected field can stop the saving only by an exception.
        validator.validate();
        // The record is built once, before the first wait. The fields can change while the request
        // runs, and the backend and the local storage have to receive the same values.
        const UserModel user = profileFromForm();
        co_await EndpointCall::doEditProfile(user);
        // Comes after the backend's answer, so a refused change is not stored locally, and before
        // the test of self, so an accepted one is stored even if the screen was closed meanwhile.
        // Neither step uses a member.
        co_await AppLocalStorage::setUserModel(user);
        if (!self)
            co_return;
        // Reads the stored user back, which brings the view and the form's fields in line with
        // what was saved. It can wait as well, hence the second test of self.
        co_await getProfile();
        if (!self)
            co_return;
        m_state.isModDatiProfilo = false;
        refresh();
    } catch (...) {
        failed = true;
        // The text belongs to the exception being handled, so it is fetched inside the handler and
        // kept for the dialog.
        failure = kvCurrentErrorText();
    }
    if (failed && self)
        showSaveFailure(failure);
}

// Shows the failure over the form. The modal deletes itself when it is closed, so no pointer to it
// is kept.
void AccountProfileScreen::showSaveFailure(const QString &text)
{
    auto *body = new QLabel(StaticClass::kvFailureText(text));
    body->setObjectName(QStringLiteral("kvDialogBody"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    QFont f = body->font();
    f.setPixelSize(18);
    body->setFont(f);
    auto *modal = new SimpleModal(body, this);
    modal->setAttribute(Qt::WA_DeleteOnClose);
    modal->open();
}

// --- e-mail form --------------------------------------------------------------

QWidget *AccountProfileScreen::buildEmailForm()
{
    QPointer<AccountProfileScreen> self(this);
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    m_emailBox = new QFrame(page);
    m_emailBox->setObjectName(QStringLiteral("emailForm"));
    m_emailBox->setStyleSheet(QStringLiteral("#emailForm { background: white; border: 1px solid %1; }")
                                  .arg(AppColors::css(AppColors::frame)));
    m_emailBox->setFixedSize(formWidth(this), 300);
    auto *c = new QVBoxLayout(m_emailBox);
    c->addWidget(formTitle(QStringLiteral("Modifica email")));
    c->addSpacing(20);
    // This helper runs only while the form is being built and may refer to local variables. The
    // two callbacks stored in the options live on, so they copy isNew.
    const auto emailField = [&](const QString &hint, bool isNew) {
        AppInputOptions o;
        o.bordered = true;
        o.placeholder = hint;
        o.width = 250;
        // Each change is copied into the state; submitEmailForm and resetMailProfilo read the
        // addresses there and not from the inputs.
        o.onChanged = [this, isNew](const QString &text) { (isNew ? m_state.newEmail : m_state.confirmEmail) = text; };
        o.onFieldSubmitted = [this, isNew] { submitEmailForm(isNew); };
        auto *input = new AppInput(o);
        c->addWidget(input, 0, Qt::AlignHCenter);
        c->addSpacing(10);
        return input;
    };
    m_newEmail = emailField(QStringLiteral("Nuova email"), true);
    m_confirmEmail = emailField(QStringLiteral("Conferma email"), false);
    auto *buttons = new QHBoxLayout;
    m_cancelEmailButton = getButton(lineIcon(Icon::Back), QStringLiteral("annulla"), 150, false, [self] {
        if (!self)
            return;
        self->m_state.isModDati = false;
        self->refresh();
    });
    m_sendEmailButton = getButton(lineIcon(Icon::Save), QStringLiteral("conferma"), 150, true, [self] {
        if (self)
            kvLaunch(self->resetMailProfilo(), "AccountProfileScreen::resetMailProfilo");
    });
    buttons->addSpacing(12);
    buttons->addWidget(m_cancelEmailButton);
    buttons->addStretch();
    buttons->addWidget(m_sendEmailButton);
    buttons->addSpacing(12);
    c->addLayout(buttons);
    c->addStretch();
    outer->addWidget(m_emailBox, 0, Qt::AlignHCenter | Qt::AlignTop);
    return page;
}

void AccountProfileScreen::submitEmailForm(bool fromNewEmail)
{
    (fromNewEmail ? m_confirmEmail : m_newEmail)->lineEdit()->setFocus();
    // Enter in one field moves to the other and sends once both have text. With the second still
    // empty, Enter in the first only moves the cursor; Enter in the second then starts the
    // request. Whether the two agree is tested by resetMailProfilo.
    if (!m_state.newEmail.isEmpty() && !m_state.confirmEmail.isEmpty())
        kvLaunch(resetMailProfilo(), "AccountProfileScreen::resetMailProfilo");
}

QCoro::Task<> AccountProfileScreen::resetMailProfilo()
{
    QPointer<AccountProfileScreen> self(this);
    // Copied before the wait, because the state can change while the request runs.
    const QString email = m_state.newEmail;
    // The comparison is exact: "abc" and "abc " count as different. Trimming serves only the test
    // for emptiness, so two equal texts of blanks are refused too.
    if (email != m_state.confirmEmail || email.trimmed().isEmpty()) {
        StaticClass::kvMessageDialog(this, emailMismatchTitle, emailMismatchText);
        co_return;
    }
    QString failure;
    bool failed = false;
    try {
        co_await EndpointCall::doResetEmail(email);
    } catch (...) {
        failed = true;
        failure = kvCurrentErrorText();
    }
    // Both outcomes only open a dialog. The form stays on screen and the loaded user keeps the old
    // address, as neither is changed here.
    if (!self)
        co_return;
    if (failed)
        StaticClass::kvFailureDialog(this, emailFailureTitle, failure);
    else
        StaticClass::kvMessageDialog(this, emailSentTitle, emailSentText);
}

// --- password reset and account deletion -----------------------------------------

void AccountProfileScreen::askThen(const QString &title, const QString &text,
                                   QCoro::Task<> (AccountProfileScreen::*action)(), const char *what)
{
    // Asks first and starts the given member coroutine from the dialog's callback, provided the
    // screen still exists by then. The pointer in what is kept without copying its text, so
    // callers have to pass a string that outlives the dialog, such as a literal.
    QPointer<AccountProfileScreen> self(this);
    KvMessageDialogOptions ask;
    ask.callBack = [self, action, what] {
        if (self)
            kvLaunch((self->*action)(), what);
    };
    StaticClass::kvMessageDialog(this, title, text, ask);
}

// The address in the question comes from storedEmail(), the same source modPassword uses for the
// request.
void AccountProfileScreen::askPasswordReset()
{
    askThen(
        passwordTitle,
        QStringLiteral("Vuoi cambiare la tua password?\r\nFai click su 'SI' e ti verrà inviata una mail con tutte le "
                       "istruzioni\r\nper effettuare il cambio a: ")
            + storedEmail(),
        &AccountProfileScreen::modPassword, "AccountProfileScreen::modPassword");
}

// Started by askThen after the question. Success and failure share one dialog title and differ
// only in the text.
QCoro::Task<> AccountProfileScreen::modPassword()
{
    QPointer<AccountProfileScreen> self(this);
    QString failure;
    bool failed = false;
    try {
        co_await EndpointCall::doForgotPassword(storedEmail());
    } catch (...) {
        failed = true;
        failure = kvCurrentErrorText();
    }
    if (self)
        StaticClass::kvMessageDialog(this, passwordTitle, failed ? StaticClass::kvFailureText(failure) : passwordSentText);
}

void AccountProfileScreen::askDeletion()
{
    askThen(
        deleteAskTitle,
        QStringLiteral("A breve ti verrà inviata una mail per concludere l'operazione,\r\nvuoi davvero richiedere la "
                       "cancellazione dell'account e relativi dati personali?"),
        &AccountProfileScreen::deleteProfilo, "AccountProfileScreen::deleteProfilo");
}

// Started by askThen after the question. A failure ends the method early, with a dialog if the
// screen is still there.
QCoro::Task<> AccountProfileScreen::deleteProfilo()
{
    QPointer<AccountProfileScreen> self(this);
    std::optional<QString> message;
    QString failure;
    bool failed = false;
    try {
        QCoro::Task<std::optional<QString>> request = EndpointCall::doDeleteProfile(storedEmail());
        message = co_await std::move(request);
    } catch (...) {
        failed = true;
        failure = kvCurrentErrorText();
    }
    if (failed) {
        if (self)
            StaticClass::kvFailureDialog(this, deleteFailureTitle, failure);
        co_return;
    }
    // Only a request: the deletion completes through the mail the lab sends,
    // so the customer stays logged in and stored, and the screen stays.
    if (!self)
        co_return;
    // The backend's own message is preferred; a missing or empty one gives way to the default
    // text.
    const QString text = message && !message->isEmpty() ? *message : deleteDefaultText;
    StaticClass::kvMessageDialog(this, deleteDoneTitle, text);
}

// --- refresh --------------------------------------------------------------------

void AccountProfileScreen::refresh()
{
    // Carries m_state over to the widgets and is called after changes to it. The mode's number
    // serves directly as the page index, so all three pages have to exist.
    m_modes->setCurrentIndex(mode());
    refreshView();
    // Only city suggestions hide the lower part; postcode suggestions leave it visible.
    m_lowerForm->setVisible(m_state.listMuncipalCity.empty());
    {
        // Without the blocker a changed check mark would fire toggled, whose handler calls
        // refresh() again from inside this one.
        const QSignalBlocker quiet(m_mailingBox);
        m_mailingBox->setChecked(m_state.isMailingList);
    }
    // Suggestion rows are rebuilt only for new lists.
    if (m_shownListsVersion == m_state.listsVersion)
        return;
    // From here on the code runs only when the lists have changed, so updates needed on each
    // refresh belong above the return.
    m_shownListsVersion = m_state.listsVersion;
    // Both fields get the same rows, city over postcode, and the same choice handler. An empty
    // list is passed on too, which is how chooseMunicipality takes the suggestions away.
    for (auto [field, list] :
         {std::pair{m_cityField, &m_state.listMuncipalCity}, {m_zipField, &m_state.listMuncipalZip}})
        field->setItems<MuncipaltyDataModel>(
            *list, [](const MuncipaltyDataModel &m) { return suggestionLine(m.city.value_or(QString()), true); },
            [](const MuncipaltyDataModel &m) { return suggestionLine(m.zipCode.value_or(QString()), false); },
            [this](const MuncipaltyDataModel &m) { chooseMunicipality(m); });
}
