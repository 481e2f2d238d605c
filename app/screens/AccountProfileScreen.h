/*
 * Declares a QWidget page that gathers what is known about the account in one State struct and
 * presents it in three modes: the view, the profile form and the e-mail form. Work that has to
 * wait is declared as a QCoro coroutine, while plain methods open and close the forms, ask for a
 * confirmation or take a choice from a list. The const accessors read the same State and widget
 * pointers those methods work on, so what they return changes as the screen does.
 */
#pragma once

#include "services/models/MuncipaltyDataModel.h"
#include "services/models/NationModel.h"
#include "services/models/UserModel.h"
#include "widgets/KvNavigate.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

// The declarations below use these types as pointers, references or a declared return type, for
// which an incomplete type is enough. Code that calls into one of the returned widgets has to
// include that widget's own header.
class AppButton;
class AppInput;
class AppInputDropDown;
class AppInputTypeHead;
class Header;
class KvTextController;
class QCheckBox;
class QHBoxLayout;
class QIcon;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

// The logged-in customer's account: the profile as stored on this computer,
// the prepaid credit the lab reports, and the forms and requests that change
// the account (profile, e-mail, password, deletion).
class AccountProfileScreen : public QWidget {
    Q_OBJECT
public:
    // Empty: the screen takes nothing from its caller but the parent widget, and the constructor's
    // default lets even the braces be left out.
    struct Args { };
    enum Mode { View = 0, ProfileForm = 1, EmailForm = 2 };

    // The profile form's fields, in the order Enter walks through them.
    enum Field { Name, Address, Civic, Near, City, Province, ZipCode, Phone, VatNumber, FiscalCode, FieldCount };

    // Inline statics have one definition however many files include this header, so the screen and
    // whoever checks its dialogs compare against the same text.
    static inline const QString saveFailureTitle = QStringLiteral("Attenzione");
    static inline const QString emailSentTitle = QStringLiteral("Conferma");
    static inline const QString emailSentText =
        QStringLiteral("Ti verrà inviata subito una email con tutte le info per effettuare questa operazione.");
    static inline const QString emailFailureTitle = QStringLiteral("Modifica email");
    static inline const QString emailMismatchTitle = QStringLiteral("Ops!!");
    static inline const QString emailMismatchText = QStringLiteral("Verifica i dati inseriti.");
    static inline const QString passwordTitle = QStringLiteral("Modifica password");
    static inline const QString passwordSentText = QStringLiteral("Mail inviata con successo ");
    static inline const QString deleteAskTitle = QStringLiteral("Elimina accout");
    static inline const QString deleteDoneTitle = QStringLiteral("Elimina profilo");
    static inline const QString deleteDefaultText = QStringLiteral("Verica la tua mail e segui le istruzioni inviate");
    static inline const QString deleteFailureTitle = QStringLiteral("Errore elimina profilo");

    explicit AccountProfileScreen(Args args = {}, QWidget *parent = nullptr);
    ~AccountProfileScreen() override;

    void refresh();

    // Loading.
    QCoro::Task<> getProfile();
    QCoro::Task<> getNationList();
    QCoro::Task<> getAppSetup();

    // The view's buttons.
    void openProfileForm();
    void openEmailForm();
    void closeForms();
    void askPasswordReset();
    void askDeletion();

    // The forms and the requests behind them.
    QCoro::Task<> setProfile();
    // The strings are taken by value because a coroutine keeps its parameters in its own frame: a
    // reference could outlive the caller's string once the search is suspended. The two choose
    // methods below are plain functions and can take references.
    QCoro::Task<> getMuncipalData(QString city, QString zipCode, bool byCity);
    QCoro::Task<> resetMailProfilo();
    QCoro::Task<> modPassword();
    // Has no parameters, like setProfile, resetMailProfilo and modPassword: askThen takes a
    // pointer to a member of exactly this shape, so a method that gains a parameter can no longer
    // be passed to it.
    QCoro::Task<> deleteProfilo();
    void chooseMunicipality(const MuncipaltyDataModel &municipality);
    void chooseNation(const NationModel &nation);
    void submitEmailForm(bool fromNewEmail);

    // What the screen shows, for tests and for whoever looks.
    Mode mode() const;
    // Empty as long as the state holds no profile, so test it before reading. The reference points
    // into m_state: it follows later changes and must not be kept beyond the life of the screen.
    const std::optional<UserModel> &userModel() const { return m_state.userModel; }
    const std::vector<NationModel> &nations() const { return m_state.listNation; }
    const std::optional<NationModel> &selectedNation() const { return m_state.selectedNation; }
    const std::vector<MuncipaltyDataModel> &cityMatches() const { return m_state.listMuncipalCity; }
    const std::vector<MuncipaltyDataModel> &zipMatches() const { return m_state.listMuncipalZip; }
    // Reads the copy in the state and not mailingBox(), so code that changes one of the two has to
    // keep the other in step.
    bool mailingListTicked() const { return m_state.isMailingList; }
    // The value shown in the view's row with this label (the first such row
    // for repeated empty labels: use rowValues for all).
    QStringList rowValues() const;
    QString creditLine() const;
    // The argument must be a real field, below FieldCount, which is the size of the arrays and not
    // an index into them. City and ZipCode have type-head widgets as well, reached through
    // cityField() and zipField().
    AppInput *field(Field which) const;
    AppInputTypeHead *cityField() const { return m_cityField; }
    AppInputTypeHead *zipField() const { return m_zipField; }
    AppInputDropDown *nationChoice() const { return m_nationChoice; }
    QWidget *lowerForm() const { return m_lowerForm; }
    QCheckBox *mailingBox() const { return m_mailingBox; }
    AppInput *newEmailField() const { return m_newEmail; }
    AppInput *confirmEmailField() const { return m_confirmEmail; }
    AppButton *editButton() const { return m_editButton; }
    AppButton *emailButton() const { return m_emailButton; }
    AppButton *passwordButton() const { return m_passwordButton; }
    AppButton *deleteButton() const { return m_deleteButton; }
    AppButton *saveButton() const { return m_saveButton; }
    AppButton *cancelProfileButton() const { return m_cancelProfileButton; }
    AppButton *sendEmailButton() const { return m_sendEmailButton; }
    AppButton *cancelEmailButton() const { return m_cancelEmailButton; }

private:
    // Data kept apart from the widgets. The defaults describe a screen that has received nothing
    // yet: empty lists, no profile, no nation chosen and every flag off.
    struct State {
        QString prepaidCredit;
        QString prepaidExpiry;
        std::vector<NationModel> listNation;
        std::vector<MuncipaltyDataModel> listMuncipalCity;
        std::vector<MuncipaltyDataModel> listMuncipalZip;
        std::optional<UserModel> userModel;
        std::optional<NationModel> selectedNation;
        QString newEmail;
        QString confirmEmail;
        bool isModDati = false;
        bool isModDatiProfilo = false;
        bool isMailingList = false;
        // Only the answer to the latest search of each field is shown.
        quint64 citySearch = 0;
        // Counted apart from citySearch, so that a new search in one field does not make a pending
        // answer for the other one look outdated.
        quint64 zipSearch = 0;
        // Bumped whenever a suggestion list changes.
        quint64 listsVersion = 0;
    };

    // Scoped, unlike Mode and Field, whose names land directly in the class: short names such as
    // Save and Back stay behind Icon:: and cannot clash with members.
    enum class Icon { Pencil, Key, Bin, Save, Back };
    // The buttons' line icons, drawn in black (the button tints them).
    static QIcon lineIcon(Icon icon);
    // The screen's buttons: orange outline, or filled orange.
    static AppButton *getButton(const QIcon &icon, const QString &label, int width, bool filled,
                                std::function<void()> action);
    QWidget *buildView();
    QWidget *buildProfileForm();
    QWidget *buildEmailForm();
    QWidget *plainField(Field which, const QString &hint, int width);
    void submitProfileField(Field which);
    void rebuildNationChoice();
    void refreshView();
    // Asks with "NO"/"SI"; "SI" starts `action`.
    void askThen(const QString &title, const QString &text, QCoro::Task<> (AccountProfileScreen::*action)(),
                 const char *what);
    void showSaveFailure(const QString &text);
    QString storedEmail() const;
    // Returns a model of its own and, being const, leaves m_state alone, so reading the form does
    // not by itself change the stored profile.
    UserModel profileFromForm() const;

    State m_state;
    // Starts at the largest quint64 while listsVersion starts at 0, so the two differ before any
    // suggestion list has been shown.
    quint64 m_shownListsVersion = ~quint64(0);
    Header *m_header = nullptr;
    QStackedWidget *m_modes = nullptr;
    // The view.
    QWidget *m_creditRow = nullptr;
    QLabel *m_credit = nullptr;
    QLabel *m_expiry = nullptr;
    QList<QLabel *> m_rowValues;
    AppButton *m_editButton = nullptr;
    AppButton *m_emailButton = nullptr;
    AppButton *m_passwordButton = nullptr;
    AppButton *m_deleteButton = nullptr;
    // The profile form.
    QWidget *m_profileBox = nullptr;
    // Indexed by Field, like m_fields below. FieldCount comes last in the enum and so equals the
    // number of names before it, here 10; a new field has to be inserted ahead of it for both
    // arrays to grow.
    KvTextController *m_controllers[FieldCount] = {};
    AppInput *m_fields[FieldCount] = {};
    AppInputTypeHead *m_cityField = nullptr;
    AppInputTypeHead *m_zipField = nullptr;
    QWidget *m_lowerForm = nullptr;
    QHBoxLayout *m_nationHolder = nullptr;
    AppInputDropDown *m_nationChoice = nullptr;
    QCheckBox *m_mailingBox = nullptr;
    AppButton *m_saveButton = nullptr;
    AppButton *m_cancelProfileButton = nullptr;
    // The e-mail form.
    QWidget *m_emailBox = nullptr;
    AppInput *m_newEmail = nullptr;
    AppInput *m_confirmEmail = nullptr;
    AppButton *m_sendEmailButton = nullptr;
    AppButton *m_cancelEmailButton = nullptr;
};
