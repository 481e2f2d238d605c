#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// The remote diagnostic log ("send_data_log") and the crash reporter's log
// lines. Sending a record never fails its caller; callers normally start it
// without waiting (kvLaunch).
class KvDataLog {
public:
    KvDataLog() = delete;

    static constexpr qint64 baseCodeLogError = -5000;
    static constexpr qint64 CodeLogError_SendPhoto = baseCodeLogError - 1;
    static constexpr qint64 CodeLogError_Product_Generic = baseCodeLogError - 53;
    static constexpr qint64 CodeLogError_CompatibleProducts = baseCodeLogError - 56;
    static constexpr qint64 CodeLogError_CreateFolderProject = baseCodeLogError - 58;
    static constexpr qint64 CodeLogError_ChangeProduct = baseCodeLogError - 59;
    static constexpr qint64 CodeLogError_ConvertImagePathToBase64 = baseCodeLogError - 60;
    static constexpr qint64 CodeLogError_ChoosePhotos = baseCodeLogError - 61;
    static constexpr qint64 CodeLogError_ChooseComposerType = baseCodeLogError - 62;
    static constexpr qint64 CodeLogError_CheckComposerData = baseCodeLogError - 63;
    static constexpr qint64 CodeLogError_ExportProject = baseCodeLogError - 64;
    static constexpr qint64 CodeLogError_ImportProject = baseCodeLogError - 65;
    static constexpr qint64 CodeLogError_CheckFileProject = baseCodeLogError - 66;
    static constexpr qint64 CodeLogError_RenderPagePreview = baseCodeLogError - 67;
    static constexpr qint64 CodeLogError_NotFileXpsExists = baseCodeLogError - 68;
    static constexpr qint64 CodeLogError_CheckCopPageValue = baseCodeLogError - 69;
    static constexpr qint64 CodeLogError_Database = baseCodeLogError - 100;
    static constexpr qint64 CodeLogError_Login = baseCodeLogError - 120;
    static constexpr qint64 CodeLogError_OrderUploadImagesPage = baseCodeLogError - 250;
    static constexpr qint64 CodeLogError_GenericCatch = baseCodeLogError - 666;
    static constexpr qint64 CodeLogInfo_StartAPP = 5001;
    static constexpr qint64 CodeLogInfo_ChangeProduct = 5008;
    static constexpr qint64 CodeLogInfo_SendPhoto = 5009;
    static constexpr qint64 CodeLogInfo_Composer = 5010;
    static constexpr qint64 CodeLogInfo_PreOrder = 5011;
    static constexpr qint64 CodeLogInfo_NoPhotosInUpload = 5013;
    static constexpr qint64 CodeLogInfo_ExportProject = 5064;
    static constexpr qint64 CodeLogInfo_ImportProject = 5065;
    static constexpr qint64 CodeLogInfo_FileXpsExists = 5068;
    static constexpr qint64 CodeLogInfo_DeleteProject = 5069;
    static constexpr qint64 CodeBKP_LogBkpProjectKO = -4;
    // Codes that keep their plain small numbers on the wire.
    static constexpr qint64 CodeBKP_LogBkpProjectOK = 4;
    static constexpr qint64 CodeLogError_ProjectItemUnreadable = -665;
    static constexpr qint64 CodeLogError_StoreUnreadable = -666;
    static constexpr qint64 CodeLogError_StartSequence = -668;

    // Posts one record; 0 when the backend answered with a numeric "code",
    // -1 on any failure. Never throws.
    static QCoro::Task<int> SendDataLog(qint64 code, QString message, QString sourceFile, QString operation);
    // Starts SendDataLog without waiting for it (or hands the record to the
    // test sink when one is set).
    static void start(qint64 code, QString message, QString sourceFile, QString operation);
    // Tests take the started records through this sink instead of the network.
    using Sink = std::function<void(qint64 code, const QString &message, const QString &operation)>;
    static void setSinkForTests(Sink sink);
    // The description of a record, exactly as it is sent.
    static QString description(const QString &message, const QString &sourceFile, const QString &operation);

    // One line in the crash reporter's log (only while crash reporting is on).
    static void SendCrashlyticsLog(const QString &sourceFile, const QString &operation, const QString &text);
    // The crash reporter's "ACTUAL_FUNCTION" key (only while crash reporting is on).
    static void SetKeyActualFunction(const QString &text);

    // The long version text that every record carries.
    static QString versionString();

    // Secrets never leave the process through a log: every value remembered
    // here (tokens as they are read or stored, the client secret) is masked
    // in records, crash-report lines and console lines.
    static void rememberSecret(const QString &secret);
    static QString redact(QString text);
    static void resetForTests();
};
