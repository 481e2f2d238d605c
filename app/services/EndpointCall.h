#pragma once

#include "services/models/AppSetupModel.h"
#include "services/models/AuthModel.h"
#include "services/models/CompatibleProductsModel.h"
#include "services/models/OrderListModel.h"
#include "utils/KvJson.h"
#include "utils/NetworkCallUtils.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The single entry to the backend: one operation per endpoint. Each builds
// its JSON body (keys in the backend's order), reads the stored tokens itself
// and turns the reply into records.
class EndpointCall {
public:
    EndpointCall() = delete;

    // --- authentication and account
    static QCoro::Task<AuthModel> doAuthenticate();
    static QCoro::Task<std::optional<Json>> doCheckAccountExists(QString email, QString loginType, QString password);
    static QCoro::Task<bool> doGoogleAuth(QString googleCode);
    static QCoro::Task<> setGoogleToken(AuthModel auth);
    static QCoro::Task<QString> doPollingLogin(QString appleSub);
    static QCoro::Task<bool> doCreateNewProfile(QString email, qint64 mailingList, QString password);
    static QCoro::Task<bool> doResendMail(QString email);
    static QCoro::Task<bool> doForgotPassword(QString email);
    static QCoro::Task<> doResetEmail(QString email);
    static QCoro::Task<std::optional<QString>> doDeleteProfile(QString email);
    static QCoro::Task<> doLogout();

    // --- setup, catalogue and design
    static QCoro::Task<AppSetupModel> doGetAppSetup();
    static QCoro::Task<std::vector<CompatibleProductsModel>> doGetCompatibleProducts(qint64 productType, qint64 idProduct,
                                                                                     QString aspectRatio);

    // --- orders, promotions, cart
    static QCoro::Task<std::vector<OrderListModel>> doGetMyOrderList();
    static QCoro::Task<std::optional<QString>> doSetCustomPromotion(QString code);

    // --- upload: the server's id of the file (code 200), another code, or none
    static QCoro::Task<std::optional<qint64>> doUploadImage(NetworkCallUtils::Progress progress, QString path, bool withFile,
                                                            qint64 typeSend);

    // The two ways a request carries "token_user": as the stored customer
    // record holds it ("" without a customer, null when it has none), or the
    // customer's token with "" in place of none.
    static QCoro::Task<Json> userTokenWayA();
    static QCoro::Task<Json> userTokenWayB();

    static inline const QString clientVersion = QStringLiteral("15");
};
