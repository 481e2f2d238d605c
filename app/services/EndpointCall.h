#pragma once

#include "composer/models/ProjectComposerModel.h"
#include "composer/models/modelsDesign/ItemsMasterDesign.h"
#include "screens/Home/MessageData.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "services/models/AppSetupModel.h"
#include "services/models/AuthModel.h"
#include "services/models/CategoryModel.h"
#include "services/models/CompatibleProductsModel.h"
#include "services/models/FashionItem.h"
#include "services/models/MuncipaltyDataModel.h"
#include "services/models/NationModel.h"
#include "services/models/OrderDetailsModel.h"
#include "services/models/OrderListModel.h"
#include "services/models/OrderQuatationDTO.h"
#include "services/models/OrderQuotationModel.h"
#include "services/models/ProductDetailsModel.h"
#include "services/models/PromotionModel.h"
#include "services/models/UserModel.h"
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
    // The whole reply goes to `changeUser` when another customer with saved
    // work was logged in; then none is returned and nothing is stored.
    using ChangeUser = std::function<void(const Json &reply)>;
    static QCoro::Task<std::optional<UserModel>> doLogin(ChangeUser changeUser, QString email, QString loginType,
                                                         QString name, QString password, QString appleUserId);
    static QCoro::Task<std::optional<Json>> doCheckAccountExists(QString email, QString loginType, QString password);
    static QCoro::Task<bool> doGoogleAuth(QString googleCode);
    static QCoro::Task<> setGoogleToken(AuthModel auth);
    static QCoro::Task<QString> doPollingLogin(QString appleSub);
    static QCoro::Task<bool> doCreateNewProfile(QString email, qint64 mailingList, QString password);
    static QCoro::Task<bool> doResendMail(QString email);
    static QCoro::Task<bool> doForgotPassword(QString email);
    static QCoro::Task<> doResetEmail(QString email);
    static QCoro::Task<std::optional<QString>> doDeleteProfile(QString email);
    static QCoro::Task<> doEditProfile(UserModel user);
    static QCoro::Task<> doLogout();
    static QCoro::Task<std::vector<NationModel>> doGetNationList();
    static QCoro::Task<std::vector<MuncipaltyDataModel>> doGetMuncipalties(QString city, QString zipCode);
    // The municipalities whose postcode begins with `zipCode` (at least 3
    // characters, else none without a request).
    static QCoro::Task<std::vector<MuncipaltyDataModel>> doGetMuncipaltiesByZip(QString zipCode);

    // --- setup, catalogue and design
    static QCoro::Task<AppSetupModel> doGetAppSetup();
    static QCoro::Task<std::vector<CategoryModel>> doGetCategoryList(qint64 id);
    static QCoro::Task<std::vector<CategoryModel>> doGetProductList(qint64 id);
    static QCoro::Task<ProductDetailsModel> doGetProductDetails(qint64 id, QString type);
    static QCoro::Task<std::optional<Json>>
    doGetProductDesign(qint64 id, std::optional<std::vector<FashionItem>> selectedFashionOptions = std::nullopt);
    static QCoro::Task<ItemMasterList> doGetItemsDesign(qint64 designType);
    static QCoro::Task<ItemMasterList> _doGetItemsDetails(qint64 designType, QString url);
    static QCoro::Task<std::optional<std::vector<MessageData>>> doGetClientMessage();
    static QCoro::Task<std::vector<CompatibleProductsModel>>
    doGetCompatibleProducts(qint64 productType, qint64 idProduct, QString aspectRatio);

    // --- orders, promotions, cart
    static QCoro::Task<std::optional<OrderQuotationModel>> doGetOrderQuatation(OrderQuatationDTO dto, bool writeLog);
    static QCoro::Task<std::vector<OrderListModel>> doGetMyOrderList();
    static QCoro::Task<std::optional<OrderDetailsModel>> doGetOrderDetails(QString id);
    // The same two calls read record by record: what cannot be read is
    // named, and the rest still shows.
    static QCoro::Task<OrderListRead> doGetMyOrderListEach();
    static QCoro::Task<std::optional<OrderDetailsModel::Read>> doGetOrderDetailsEach(QString id);
    static QCoro::Task<std::vector<PromotionModel>> doGetCustomPromotions();
    static QCoro::Task<std::optional<QString>> doSetCustomPromotion(QString code);
    static QCoro::Task<std::optional<Json>> doInsertInToCart(std::vector<ModelItemPreOrderPtr> lines);
    static QCoro::Task<std::optional<Json>> doConvertJsonToWxml(ProjectComposerModel project);

    // --- upload: the server's id of the file (code 200), another code, or none
    static QCoro::Task<std::optional<qint64>> doUploadImage(NetworkCallUtils::Progress progress, QString path,
                                                            bool withFile, qint64 typeSend);

    // The two ways a request carries "token_user": as the stored customer
    // record holds it ("" without a customer, null when it has none), or the
    // customer's token with "" in place of none.
    static QCoro::Task<Json> userTokenWayA();
    static QCoro::Task<Json> userTokenWayB();

    static inline const QString clientVersion = QStringLiteral("15");
};
