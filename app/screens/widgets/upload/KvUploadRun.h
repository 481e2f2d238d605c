#pragma once

#include "screens/widgets/preorder/KvCartService.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <memory>

#include <optional>
#include <vector>

// The upload results a run has handed to the cart, photo by photo, so that
// each hand-over carries only the marks that changed since the one before:
// its cost follows the photos that changed, not the length of the line.
class KvUploadMarks {
public:
    // Takes the marks `line` holds now as those the cart holds.
    void remember(const ModelItemPreOrder &line);
    // The marks of `line` that differ from those last handed over (all of
    // them for a line never remembered), taken as handed over from now on.
    KvCartService::UploadState changes(const ModelItemPreOrder &line);
    // The cart did not take the last hand-over: the next one carries every
    // mark of the line again.
    void forget(const ModelItemPreOrder &line);

private:
    struct Seen {
        std::shared_ptr<const KvPhoto> photo;
        KvCartService::UploadMark mark;
    };
    struct LineSeen {
        std::vector<Seen> photos;
        std::vector<Seen> tray;
        std::vector<Seen> elements;
        std::shared_ptr<const KvPhoto> converted;
    };
    static void scan(const ModelItemPreOrder &line, LineSeen &seen, KvCartService::UploadState *out);
    QHash<const ModelItemPreOrder *, LineSeen> m_lines;
};

// The upload of the cart's photos, line by line and photo by photo: each
// photo is prepared (HEIC copy, filter, brightness and contrast), skipped when
// the lab already holds that very file, else sent with its send type and up
// to three attempts; the server's identifier goes back into the cart through
// the cart service after every photo. When every line is done the cart is
// handed over to the web shop.
//
// The running flag is the only stop signal: each line and each photo looks
// at it when its turn comes. Only one run is ever active; a start asked for
// while one is still finishing its photo waits for it to end and then begins
// again at the first line.
class KvUploadRun : public QObject {
    Q_OBJECT
public:
    using Lines = std::vector<ModelItemPreOrderPtr>;

    // What stopped a run and what the user is offered.
    struct Failure {
        enum class Kind {
            MissingFile, // the photo's file is gone; OK leads to the cart
            Choices, // the error dialog: cancel, skip the photo, retry
            LoggedOut, // the lab no longer knows the user
            Conversion, // the project could not be converted
        };
        Kind kind = Kind::Choices;
        QString text;
        KvPhotoPtr photo;
        qint64 photoType = 0;
        // The choices of the error dialog.
        bool canIgnore = false;
        bool canRetry = false;
    };

    // How the hand-over to the web shop ended.
    enum class HandOver { NotStarted, Done, Failed };

    static const QString missingFileTitle;
    static const QString loginText;
    static const QString conversionTitle;
    static const QString conversionText;
    static const QString errorTitle;
    static const QString errorText;
    static const QString cartErrorTitle;
    static const QString cartErrorText;
    // The lab's answer named no web shop page this program may open: asking
    // again would bring the same answer.
    static const QString cartLinkRefusedText;
    static const QString cartReadyText;
    static const QString cartDoneText;

    explicit KvUploadRun(Lines flatLines, QObject *parent = nullptr);
    ~KvUploadRun() override;

    // --- state the screen shows
    const Lines &lines() const { return m_lines; }
    bool running() const { return m_running; }
    // A run is in progress (possibly finishing after a stop).
    bool active() const { return m_active; }
    int skipPauseMs() const { return m_skipPauseMs; }
    qint64 handledCount() const { return m_handled; }
    qint64 total() const { return m_total; }
    double fileProgress() const { return m_fileProgress; }
    QString description() const { return m_description; }
    KvPhotoListPtr gridPhotos() const { return m_gridPhotos; }
    bool cartPhase() const { return m_cartPhase; }
    bool cartDone() const { return m_cartDone; }
    QString cartMessage() const { return m_cartMessage; }
    // What the last failed hand-over tells the customer.
    QString cartFailureText() const { return m_cartFailureText; }

    // Counts the photos of every line (the total of the progress bar).
    void initProgressBar();
    // The current file's progress, from the bytes sent.
    void callBack_Progress(qint64 sent, qint64 total);

    // STOP: the photo in progress finishes, the rest is passed over.
    void stop();
    // PLAY, "Riprova": sets the running flag and starts again from the first
    // line (after the active run has ended).
    void play();
    // "Ignora questa foto": the photo is left out of the order, then PLAY.
    void ignorePhoto(const KvPhotoPtr &photo);
    // After the lab refused the user: logs out and forgets the stored user.
    void logOut();

    // One run over the whole cart (awaited by tests; the screen uses play()).
    QCoro::Task<> sendPhoto();
    // The hand-over: the lines with their uploaded photos go to the web
    // shop, its link opens in the browser, and only then the cart is emptied.
    QCoro::Task<HandOver> createCart();

    // Text of the last failure for the user, from an error's text.
    static QString lastErrorFor(const QString &errorText);

Q_SIGNALS:
    // Anything the screen shows changed (except the file progress).
    void changed();
    void progressChanged(double fraction);
    void failed(const KvUploadRun::Failure &failure);
    // The hand-over could not be done.
    void cartFailed();
    // A run ended (whatever the outcome).
    void finished();

private:
    struct LineInfo {
        QString description;
        qint64 productId = 0;
        qint64 photoType = 0;
    };
    QCoro::Task<> runLine(ModelItemPreOrderPtr line, quint64 generation);
    QCoro::Task<> runPhoto(ModelItemPreOrderPtr line, LineInfo info, KvPhotoPtr photo, quint64 generation);
    QCoro::Task<QString> prepare(KvPhoto photo);
    QCoro::Task<QString> fileToSend(ModelItemPreOrderPtr line, LineInfo info, KvPhotoPtr photo, QString prepared);
    QCoro::Task<KvPhoto> createWXML(ProjectComposerModel project);
    void fail(ModelItemPreOrderPtr line, LineInfo info, KvPhotoPtr photo, QString errorText, QString msg2);
    void errorSendPhoto(qint64 photoType, const KvPhotoPtr &photo, const QString &text, const QString &msg2 = {});
    void setPhotoErrorInModel(ModelItemPreOrder &line, const KvPhoto &photo);
    void copyIdToSamePicture(ModelItemPreOrder &line, const KvPhoto &uploaded, const QString &prepared);
    void checkFileExistsInProject(ModelItemPreOrderPtr line, const KvPhoto &photo);
    // The refusal of the first composed line whose archive is missing,
    // unreadable or not its own (another line's, another project's); none
    // when every such line may go.
    std::optional<Failure> archiveRefusal() const;
    // Stores the line's upload state in the cart (through the cart service).
    QCoro::Task<> store(ModelItemPreOrderPtr line);
    void removeTemporaries();
    bool live(quint64 generation) const { return m_running && generation == m_generation; }
    void startRun();

    Lines m_lines;
    bool m_running = true;
    bool m_active = false;
    bool m_restartPending = false;
    quint64 m_generation = 0;
    int m_skipPauseMs = 100;
    qint64 m_handled = 0;
    qint64 m_total = 0;
    double m_fileProgress = 0;
    QString m_description;
    KvPhotoListPtr m_gridPhotos = std::make_shared<KvPhotoList>();
    bool m_cartPhase = false;
    bool m_cartDone = false;
    QString m_cartMessage;
    QString m_cartFailureText;
    QStringList m_temporaries;
    KvUploadMarks m_marks;
};
